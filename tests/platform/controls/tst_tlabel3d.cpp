/*
 * Puts a TLabel3D in a window, changes font and size before or after it is shown, and checks the
 * grabbed window for a complete caption with its highlight one pixel down and to the right. The
 * same caption is also drawn plainly into an image, and the size of that ink is the measure for
 * the label's. Both drawings must use the same font settings, so both get them from WindowFont.
 */
#include "platform/controls/TLabel3D.h"
#include "tests/platform/controls/InkChecks.h"

#include <QPainter>
#include <QTest>

namespace
{

constexpr QRgb Highlight = 0xfffafad2;
constexpr QRgb Text = 0xff141478;
constexpr QRgb Flat = 0xff5aa06e;
constexpr QPoint LabelPlace(4, 4);

// If the family is not installed Qt picks a substitute, but the label and the plain drawing get
// the same one, so their sizes stay comparable.
QFont WindowFont(int pixelSize)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    // Smoothed edges would blend the two caption colours.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The bounding box of everything that is not the background.
QRect InkBox(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, which uniting ignores, so the result is exactly the inked
    // pixels, or null when there are none.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The caption drawn once, unclipped, in the same font.
QRect PlainInkBox(const QString& caption, const QFont& font)
{
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Flat);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(Text));
    // The point is the left end of the baseline. It leaves 20 columns and 50 rows free before the
    // text, so nothing is cut at the left or top.
    painter.drawText(QPoint(20, 50), caption);
    painter.end();
    return InkBox(image, Flat);
}

} // namespace

class TestTLabel3D : public QObject
{
    Q_OBJECT
private slots:
    void captionIsEngravedAndWhole_data();
    void captionIsEngravedAndWhole();
};

void TestTLabel3D::captionIsEngravedAndWhole_data()
{
    // An invalid askedSize means that no resize is asked for.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("fontSetAfterwards");
    QTest::addColumn<QSize>("askedSize");
    QTest::addColumn<bool>("shownFirst");

    QTest::newRow("tel key") << "Tel. Key" << 11 << false << QSize() << false;
    QTest::newRow("names, two spaces")
        << "Names  (Click to select)" << 11 << false << QSize() << false;
    QTest::newRow("reminder") << "Your Reminder" << 11 << false << QSize() << false;
    QTest::newRow("window font set afterwards")
        << "Your Reminder" << 11 << true << QSize() << false;
    QTest::newRow("larger font set afterwards") << "Tel. Key" << 20 << true << QSize() << false;
    // A box of 39 by 13 is too small for this caption; the label must still show all of it.
    QTest::newRow("window asks for a smaller box")
        << "Names  (Click to select)" << 11 << true << QSize(39, 13) << false;
    QTest::newRow("shown on screen")
        << "Names  (Click to select)" << 11 << false << QSize() << true;
    QTest::newRow("shown, then a larger font") << "Your Reminder" << 20 << true << QSize() << true;
    QTest::newRow("shown, then asked for a smaller box")
        << "Names  (Click to select)" << 11 << false << QSize(39, 13) << true;
}

void TestTLabel3D::captionIsEngravedAndWhole()
{
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    QFETCH(bool, fontSetAfterwards);
    QFETCH(QSize, askedSize);
    QFETCH(bool, shownFirst);

    QWidget window;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(Flat));
    palette.setColor(QPalette::Light, QColor(Highlight));
    palette.setColor(QPalette::WindowText, QColor(Text));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(300, 60);
    // Set before the label exists, the font is inherited at construction. Set afterwards, it
    // reaches the label as a font change, and the label has to fit itself again.
    if (!fontSetAfterwards)
        window.setFont(WindowFont(pixelSize));
    auto* label = new TLabel3D(caption, &window);
    label->move(LabelPlace);
    // Here the label is already on screen when the font or size changes, so it can't rely on work
    // done at its first showing.
    if (shownFirst) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    if (fontSetAfterwards)
        window.setFont(WindowFont(pixelSize));
    if (askedSize.isValid())
        label->resize(askedSize);
    // Has no effect on a window that was shown above.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QRect whole = shot.rect();
    // Without these counts a blank window would pass the checks that follow.
    QVERIFY(CountOf(shot, whole, Text) > 0);
    QVERIFY(CountOf(shot, whole, Highlight) > 0);
    // The label is the only child, so the whole window can be searched, and ink outside the label
    // would be found too.
    const QString fault = EngravingFault(shot, whole, Text, {{Highlight, QPoint(1, 1)}});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QString stray = StrayPixel(shot, whole, {Flat, Text, Highlight});
    QVERIFY2(stray.isEmpty(), qPrintable(stray));

    // Nothing of the caption or its highlight is cut off, and the label is
    // no larger than its text needs.
    const QRect ink = InkBox(shot, Flat);
    const QRect plain = PlainInkBox(caption, WindowFont(pixelSize));
    // The highlight adds one column and one row: plain ink of 40 by 9 must become 41 by 10. A
    // smaller box means that something was cut off.
    QCOMPARE(ink.size(), plain.size() + QSize(1, 1));
    // Both rectangles are in window coordinates, as the label is a direct child of the window.
    QVERIFY(label->geometry().contains(ink));
    QVERIFY2(
        label->width() <= ink.width() + 3,
        qPrintable(
            QStringLiteral("label %1 wide for %2 of ink").arg(label->width()).arg(ink.width())));
}

QTEST_MAIN(TestTLabel3D)
#include "tst_tlabel3d.moc"
