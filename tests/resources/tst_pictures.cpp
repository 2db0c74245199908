/*
 * Checks the built-in pictures both as files and as decoded images. ResourceBytes fetches the raw
 * file, whose header fields are read directly, while PaperTexture, GlyphStrip and ProgramIcon give
 * the pixels as the program gets them. The pixel tests measure properties such as mean colour,
 * centre of mass and number of colours instead of comparing with a stored copy. The tests share no
 * state, so they can run in any order.
 */
#include "IconSizes.h"
#include "resources/Pictures.h"

#include <QFile>
#include <QTest>
#include <QtEndian>
#include <cmath>

// Lets a Glyph travel through the test table's columns and QFETCH.
Q_DECLARE_METATYPE(Glyph)

namespace
{

// The background of the glyph strips, written as alpha, red, green, blue; image.pixel() gives
// opaque pixels in the same form, so the two compare directly.
constexpr QRgb Olive = 0xff808000;
constexpr QRgb Navy = 0xff000080;

// Returns empty bytes when the resource cannot be opened, which the callers' checks on the first
// bytes then catch.
QByteArray ResourceBytes(const QString& path)
{
    PaperTexture(); // makes the built-in pictures reachable by name
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The code is the byte after FF; the body leaves out the two length bytes.
struct Marker {
    uchar code;
    QByteArray body;
};

// The segments of a JPEG file up to its first scan.
QVector<Marker> HeaderMarkers(const QByteArray& bytes)
{
    QVector<Marker> markers;
    // The start marker FF D8 has no length, so reading begins behind it.
    int at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xff) {
        const uchar code = uchar(bytes[at + 1]);
        // The length counts its own two bytes but not the marker. A segment at offset 2 with
        // length 16 has a body of 14 bytes from offset 6, and the next marker is at 2 + 2 + 16 =
        // 20.
        const int length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
        markers.append({code, bytes.mid(at + 4, length - 2)});
        // Compressed data without segment lengths follows the scan header, so the walk cannot go
        // on past it.
        if (code == 0xda)
            break;
        at += 2 + length;
    }
    return markers;
}

// Olive counts as neutral because it is the background in both halves of a strip.
bool IsNeutral(QRgb pixel)
{
    return pixel == Olive || (qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
}

// Gives the mean position of the matching pixels, with y growing downwards, or (-1, -1) when none
// match; real positions are never negative, so a caller can tell the two apart.
QPointF Centroid(const QImage& image, const std::function<bool(QRgb)>& wanted)
{
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (wanted(image.pixel(x, y))) {
                sum += QPointF(x, y);
                ++count;
            }
    return count ? sum / count : QPointF(-1, -1);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void textureIsLightBeigeGrain();
    void textureFileIsBaselineJfifInThreeComponents();
    void glyphStripsHoldPictureAndGreyOnOlive_data();
    void glyphStripsHoldPictureAndGreyOnOlive();
    void handsPointTheirWay_data();
    void handsPointTheirWay();
    void iconComesInEveryDesktopSize_data();
    void iconComesInEveryDesktopSize();
    void iconAt32IsSixteenColours();
};

void TestPictures::textureIsLightBeigeGrain()
{
    const QImage paper = PaperTexture();
    QCOMPARE(paper.size(), QSize(64, 91));

    double red = 0, green = 0, blue = 0, light = 0, lightSquared = 0;
    const int pixels = paper.width() * paper.height();
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x) {
            const QRgb p = paper.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            light += qGray(p);
            lightSquared += qGray(p) * qGray(p);
        }
    red /= pixels;
    green /= pixels;
    blue /= pixels;
    // Standard deviation of the grey values: the mean of the squares less the square of the mean,
    // under a root. Half the pixels at 230 and half at 234 would give 2, which passes; one flat
    // colour gives 0.
    const double grain = std::sqrt(lightSquared / pixels - (light / pixels) * (light / pixels));
    // Beige: light, warm, red over green over blue; grain: not one flat colour.
    QVERIFY2(red > 215 && green > 205 && blue > 170,
             qPrintable(QStringLiteral("mean %1 %2 %3").arg(red).arg(green).arg(blue)));
    QVERIFY(red > green && green > blue && red - blue > 20);
    QVERIFY2(grain > 1.5, qPrintable(QStringLiteral("grain %1").arg(grain)));
}

void TestPictures::textureFileIsBaselineJfifInThreeComponents()
{
    const QByteArray bytes = ResourceBytes(QStringLiteral(":/pictures/paper.jpg"));
    QVERIFY(bytes.startsWith("\xff\xd8"));
    const QVector<Marker> markers = HeaderMarkers(bytes);
    QVERIFY(!markers.isEmpty());
    QCOMPARE(markers.first().code, uchar(0xe0));
    // The length is given so that the closing zero byte is compared too.
    QVERIFY(markers.first().body.startsWith(QByteArray("JFIF\0", 5)));

    int baselineFrames = 0;
    // Codes C0 to CF are frame headers except for a few, among them C4 and CC, which define coding
    // tables and are let through.
    for (const Marker& marker : markers) {
        // Progressive, lossless and arithmetic frames are all SOF2 and up.
        QVERIFY2(marker.code < 0xc1 || marker.code > 0xcf || marker.code == 0xc4 ||
                     marker.code == 0xcc,
                 qPrintable(QStringLiteral("frame marker %1").arg(marker.code, 0, 16)));
        if (marker.code != 0xc0)
            continue;
        ++baselineFrames;
        // The frame body holds precision in byte 0, height in bytes 1 and 2, width in bytes 3 and
        // 4 and the component count in byte 5, high byte first.
        QCOMPARE(qFromBigEndian<quint16>(marker.body.constData() + 1), quint16(91));
        QCOMPARE(qFromBigEndian<quint16>(marker.body.constData() + 3), quint16(64));
        QCOMPARE(int(marker.body[5]), 3);
    }
    QCOMPARE(baselineFrames, 1);
}

void TestPictures::glyphStripsHoldPictureAndGreyOnOlive_data()
{
    QTest::addColumn<Glyph>("glyph");
    QTest::addColumn<QString>("file");

    QTest::newRow("hand pointing left") << Glyph::PointLeft << ":/pictures/pointleft.bmp";
    QTest::newRow("hand pointing up") << Glyph::PointUp << ":/pictures/pointup.bmp";
    QTest::newRow("hand pointing right") << Glyph::PointRight << ":/pictures/pointright.bmp";
    QTest::newRow("question mark") << Glyph::Question << ":/pictures/question.bmp";
}

void TestPictures::glyphStripsHoldPictureAndGreyOnOlive()
{
    QFETCH(Glyph, glyph);
    QFETCH(QString, file);

    // A 16-colour bitmap: four bits a pixel in its header.
    const QByteArray bytes = ResourceBytes(file);
    QVERIFY(bytes.startsWith("BM"));
    // The bit count is 14 bytes into the info header, which follows a file header of 14 bytes,
    // hence offset 28.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(4));

    const QImage strip = GlyphStrip(glyph);
    QCOMPARE(strip.size(), QSize(32, 16));
    // The bottom left pixel of each half must be background.
    QCOMPARE(strip.pixel(0, 15), Olive);
    QCOMPARE(strip.pixel(16, 15), Olive);
    int coloured = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            coloured += !IsNeutral(strip.pixel(x, y));
            QVERIFY2(IsNeutral(strip.pixel(16 + x, y)),
                     qPrintable(QStringLiteral("grey half at (%1, %2)").arg(x).arg(y)));
        }
    // Without this, a strip that is grey in both halves would pass.
    QVERIFY(coloured > 0);
}

void TestPictures::handsPointTheirWay_data()
{
    QTest::addColumn<Glyph>("glyph");
    QTest::addColumn<QPoint>("direction");

    QTest::newRow("left") << Glyph::PointLeft << QPoint(-1, 0);
    QTest::newRow("up") << Glyph::PointUp << QPoint(0, -1);
    QTest::newRow("right") << Glyph::PointRight << QPoint(1, 0);
}

// The finger points away from the cuff, across the hand.
void TestPictures::handsPointTheirWay()
{
    QFETCH(Glyph, glyph);
    QFETCH(QPoint, direction);

    // Only the left half, the coloured picture, is measured.
    const QImage hand = GlyphStrip(glyph).copy(0, 0, 16, 16);
    const QPointF cuff = Centroid(hand, [](QRgb p) { return p == Navy; });
    const QPointF ink = Centroid(hand, [](QRgb p) { return p != Olive && p != Navy; });
    // Centroid gives -1 when there is no navy pixel, which would make the direction below
    // meaningless.
    QVERIFY(cuff.x() >= 0);
    const QPointF way = ink - cuff;
    // Dot product with the direction, then the size of the cross product. For a left hand with way
    // (-5, 1), along is 5 and across is 1, which passes; with (-5, 3) across is 3, and 5 is not
    // more than 6.
    const double along = way.x() * direction.x() + way.y() * direction.y();
    const double across = std::abs(way.x() * direction.y() - way.y() * direction.x());
    QVERIFY2(along > 2 && along > 2 * across,
             qPrintable(QStringLiteral("from cuff to hand: %1, %2").arg(way.x()).arg(way.y())));
}

void TestPictures::iconComesInEveryDesktopSize_data()
{
    QTest::addColumn<int>("side");

    for (int side : IconSides)
        QTest::newRow(qPrintable(QString::number(side))) << side;
}

void TestPictures::iconComesInEveryDesktopSize()
{
    QFETCH(int, side);

    const QIcon icon = ProgramIcon();
    // Checked apart from the pixmap, because QIcon can scale a larger picture down to the size
    // asked for.
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    const QImage image = icon.pixmap(QSize(side, side)).toImage();
    QCOMPARE(image.size(), QSize(side, side));
    // A card and a clock on a see-through ground: clear corner, solid middle.
    QCOMPARE(qAlpha(image.pixel(0, side - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
}

void TestPictures::iconAt32IsSixteenColours()
{
    const QImage icon =
        ProgramIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    // Holds opaque pixels only. Any other pixel must be fully clear, so a half-transparent edge
    // fails the test.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(icon.pixel(x, y)) == 255)
                colours.insert(icon.pixel(x, y));
            else
                QCOMPARE(qAlpha(icon.pixel(x, y)), 0);
    QVERIFY(colours.size() <= 16);
    // The light-grey card, the red mark and the white clock face.
    QVERIFY(colours.contains(qRgb(192, 192, 192)));
    QVERIFY(colours.contains(qRgb(255, 0, 0)));
    QVERIFY(colours.contains(qRgb(255, 255, 255)));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
