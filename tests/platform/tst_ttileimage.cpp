/*
 * Renders a tiling control off screen and compares the grab with what tiling has to give. A
 * generated pattern goes in as the picture, and each pixel of the shot is looked up in the pattern
 * at its own coordinates modulo the picture's size. The null picture has a test of its own, where
 * the palette's Button colour has to show instead.
 */
#include "TTileImage.h"

#include <QTest>

namespace
{

// Every pixel of the pattern differs from its neighbours in a tile.
QImage Pattern(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // Blue flips between 40 and 200 like a chessboard over the red and green ramps, so a tile that
    // is off by one pixel shows up.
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
    void withoutPictureShowsTheButtonFace();
};

void TestTTileImage::tilesFromTheTopLeftCorner_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("control");

    // 620 = 9 * 64 + 44 and 309 = 3 * 91 + 36, so the tenth column is 44 pixels wide and the
    // fourth row 36 high.
    QTest::newRow("the window: 10 columns, 4 rows, last ones cut")
        << QSize(64, 91) << QSize(620, 309);
    QTest::newRow("whole tiles only") << QSize(5, 3) << QSize(10, 6);
    QTest::newRow("smaller than one tile") << QSize(5, 3) << QSize(3, 2);
    // Pixel (5, 3) is the first of the next tile both ways and has to equal the tile's (0, 0).
    QTest::newRow("one tile and a sliver") << QSize(5, 3) << QSize(6, 4);
}

void TestTTileImage::tilesFromTheTopLeftCorner()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, control);

    const QImage tile = Pattern(picture);
    TTileImage image;
    image.resize(control);
    image.setPicture(tile);
    const QImage shot = image.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // A grab grows with the screen's scale; the lookup below needs one pixel for each unit of the
    // control.
    QCOMPARE(shot.size(), control);
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            if (shot.pixel(x, y) != tile.pixel(x % picture.width(), y % picture.height()))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is off its tile").arg(x).arg(y)));
}

void TestTTileImage::withoutPictureShowsTheButtonFace()
{
    const QColor face(200, 120, 40);
    TTileImage image;
    QPalette palette;
    palette.setColor(QPalette::Button, face);
    image.setPalette(palette);
    image.resize(30, 20);
    image.setPicture(QImage());
    const QImage shot = image.grab().toImage();
    for (const QPoint& p : {QPoint(0, 0), QPoint(29, 19), QPoint(15, 10)})
        QCOMPARE(shot.pixelColor(p), face);
}

QTEST_MAIN(TestTTileImage)
#include "tst_ttileimage.moc"
