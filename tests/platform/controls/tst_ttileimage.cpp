/*
 * Draws a TTileImage off screen with grab and compares each pixel with the tile pixel it must
 * repeat, using the remainder of its coordinates. The picture is either handed over at once or
 * supplied by a function, whose calls are counted to show that it runs at the first drawing and
 * not again. Without a usable picture the control must be filled with the palette's button colour.
 */
#include "platform/controls/TTileImage.h"

#include <QTest>

namespace
{

// Every pixel of the pattern differs from its neighbours in a tile.
QImage Pattern(const QSize& size)
{
    // Red rises across, green rises down and blue alternates like a chessboard, so a shift by one
    // pixel shows. At 5 by 3 the red values are 0, 51, 102, 153 and 204.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(
                x, y,
                qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y) % 2 ? 40 : 200));
    return image;
}

} // namespace

class TestTTileImage : public QObject
{
    Q_OBJECT
private slots:
    void tilesFromTheTopLeftCorner_data();
    void tilesFromTheTopLeftCorner();
    void withoutPictureShowsTheButtonFace_data();
    void withoutPictureShowsTheButtonFace();
};

void TestTTileImage::tilesFromTheTopLeftCorner_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("control");
    QTest::addColumn<bool>("madeWhenDrawn");

    // 620 / 64 leaves a tenth column 44 pixels wide, and 309 / 91 a fourth row 36 pixels high.
    QTest::newRow("the window: 10 columns, 4 rows, last ones cut")
        << QSize(64, 91) << QSize(620, 309) << false;
    QTest::newRow("the window, picture made when drawn")
        << QSize(64, 91) << QSize(620, 309) << true;
    QTest::newRow("whole tiles only") << QSize(5, 3) << QSize(10, 6) << false;
    QTest::newRow("smaller than one tile") << QSize(5, 3) << QSize(3, 2) << false;
    // The sliver is one column and one row: pixel (5, 3) must repeat tile pixel (0, 0).
    QTest::newRow("one tile and a sliver") << QSize(5, 3) << QSize(6, 4) << false;
    QTest::newRow("one tile and a sliver, made when drawn") << QSize(5, 3) << QSize(6, 4) << true;
}

void TestTTileImage::tilesFromTheTopLeftCorner()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, control);
    QFETCH(bool, madeWhenDrawn);

    const QImage tile = Pattern(picture);
    TTileImage image;
    image.resize(control);
    int made = 0;
    if (madeWhenDrawn) {
        image.setPictureSource([&] {
            ++made;
            return tile;
        });
        // Setting the source must not call it yet.
        QCOMPARE(made, 0);
    } else {
        image.setPicture(tile);
    }
    const QImage shot = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A second drawing, so that a source called on each painting would be counted twice.
    image.grab();

    // A costly picture is made once, on the first drawing, not before.
    QCOMPARE(made, madeWhenDrawn ? 1 : 0);
    QCOMPARE(shot.size(), control);
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            if (shot.pixel(x, y) != tile.pixel(x % picture.width(), y % picture.height()))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is off its tile").arg(x).arg(y)));
}

void TestTTileImage::withoutPictureShowsTheButtonFace_data()
{
    QTest::addColumn<bool>("madeWhenDrawn");

    QTest::newRow("no picture") << false;
    QTest::newRow("picture that cannot be made") << true;
}

void TestTTileImage::withoutPictureShowsTheButtonFace()
{
    QFETCH(bool, madeWhenDrawn);

    const QColor face(200, 120, 40);
    TTileImage image;
    QPalette palette;
    palette.setColor(QPalette::Button, face);
    image.setPalette(palette);
    image.resize(30, 20);
    // A source that returns a null image must end the same way as a null picture set directly.
    if (madeWhenDrawn)
        image.setPictureSource([] { return QImage(); });
    else
        image.setPicture(QImage());
    const QImage shot = image.grab().toImage();
    // Two opposite corners and the middle of the 30 by 20 control.
    for (const QPoint& p : {QPoint(0, 0), QPoint(29, 19), QPoint(15, 10)})
        QCOMPARE(shot.pixelColor(p), face);
}

QTEST_MAIN(TestTTileImage)
#include "tst_ttileimage.moc"
