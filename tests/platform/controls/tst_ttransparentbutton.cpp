/*
 * Shows a TTransparentButton over a flat window, plays pointer scripts on it and reads back frame
 * and glyph pixels. Strip makes a glyph of two images side by side with one marked pixel in the
 * first, whose colour and position tell how the picture was drawn: grey at rest, in colour under
 * the pointer, and moved by one pixel while pressed. Scene keeps window and button alive for a
 * case, so successive scripts carry on from the state the last one left.
 */
#include "platform/controls/TTransparentButton.h"
#include "tests/platform/controls/PointerScript.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using Look = TTransparentButton::Look;
// Needed for Look to be stored in the test data table, and placed outside the unnamed namespace as
// Qt requires.
Q_DECLARE_METATYPE(TTransparentButton::Look)

namespace
{

constexpr QRgb Highlight = 0xfffafad2;
constexpr QRgb Shadow = 0xff3c3c5a;
constexpr QRgb Flat = 0xff5aa06e;
constexpr QRgb Olive = 0xff808000;
constexpr QRgb SecondImage = 0xffff00ff;
const QRect ButtonPlace(10, 10, 25, 21);
// The glyph pixel the cases colour, and where it lands in the button.
constexpr QPoint Marked(7, 8);
// A glyph image of 16 by 16 is centred in the button of 25 by 21, rounding down: (25 - 16) / 2 = 4
// and (21 - 16) / 2 = 2.
constexpr QPoint MarkedAtRest(4 + 7, 2 + 8);
// One pixel further right and down than at rest.
constexpr QPoint MarkedPressed(5 + 7, 3 + 8);

QImage Strip(QRgb background, QRgb marked)
{
    // Two images of 16 by 16. The second gets a colour used nowhere else, so that any trace of it
    // in a grab is noticed.
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(background);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            strip.setPixel(x, y, SecondImage);
    // Leaves the bottom-left pixel (0, 15) alone, since its colour decides what is transparent.
    strip.setPixel(Marked, marked);
    return strip;
}

// The button over a flat window in a shown window.
struct Scene {
    explicit Scene(const QImage& strip)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(Flat));
        palette.setColor(QPalette::Light, QColor(Highlight));
        palette.setColor(QPalette::Dark, QColor(Shadow));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(60, 50);
        // Owned by the window, so it must not be deleted separately.
        button = new TTransparentButton(&window);
        button->setGeometry(ButtonPlace);
        button->setGlyph(strip);
        exposed = ShowAwayFromPointer(window);
    }

    QImage shot()
    {
        // Taken through the window so that its colour shows where the glyph is transparent.
        return window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    TTransparentButton* button = nullptr;
    bool exposed = false;
};

QRgb GreyOf(int level)
{
    return qRgb(level, level, level);
}

} // namespace

class TestTTransparentButton : public QObject
{
    Q_OBJECT
private slots:
    void pictureIsGreyAtRestAndInColourUnderThePointer_data();
    void pictureIsGreyAtRestAndInColourUnderThePointer();
    void lookFollowsThePointer_data();
    void lookFollowsThePointer();
    void clickLeavesTheFocusWhereItWas();
};

void TestTTransparentButton::pictureIsGreyAtRestAndInColourUnderThePointer_data()
{
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("atRest");

    // Grey = (11 red + 59 green + 30 blue) div 100; Flat where transparent.
    QTest::newRow("red") << Olive << qRgb(255, 0, 0) << GreyOf(28);
    QTest::newRow("green") << Olive << qRgb(0, 255, 0) << GreyOf(150);
    QTest::newRow("blue") << Olive << qRgb(0, 0, 255) << GreyOf(76);
    // (2200 + 5900 + 1530) / 100 is 96.3, cut to 96.
    QTest::newRow("orange, rounded down") << Olive << qRgb(200, 100, 51) << GreyOf(96);
    QTest::newRow("white") << Olive << qRgb(255, 255, 255) << GreyOf(255);
    // Olive (128, 128, 0) has the grey level 8960 / 100 = 89, which the next cases build on.
    QTest::newRow("olive itself") << Olive << Olive << Flat;
    // Transparent in grey by its grey level, in colour only by its colour.
    QTest::newRow("grey of olive") << Olive << GreyOf(89) << Flat;
    // 8990 / 100 is also 89, so it vanishes at rest, yet under the pointer it must appear because
    // its colour is not exactly olive.
    QTest::newRow("near olive") << Olive << qRgb(128, 128, 1) << Flat;
    // The bottom-left pixel names the transparent colour, whatever it is.
    QTest::newRow("olive on navy") << qRgb(0, 0, 128) << Olive << GreyOf(89);
    QTest::newRow("navy on navy") << qRgb(0, 0, 128) << qRgb(0, 0, 128) << Flat;
}

void TestTTransparentButton::pictureIsGreyAtRestAndInColourUnderThePointer()
{
    QFETCH(QRgb, background);
    QFETCH(QRgb, colour);
    QFETCH(QRgb, atRest);

    Scene scene(Strip(background, colour));
    QVERIFY(scene.exposed);
    // In colour, only an exact match with the background disappears.
    const QRgb inColour = colour == background ? Flat : colour;

    QImage shot = scene.shot();
    QCOMPARE(QColor(shot.pixel(MarkedAtRest)), QColor(atRest));
    // Taking Marked off gives the glyph's own top-left corner, a background pixel that has to let
    // the window show through.
    QCOMPARE(QColor(shot.pixel(MarkedAtRest - Marked)), QColor(Flat));

    PlayPointer(scene.window, scene.button, QStringLiteral("enter"));
    shot = scene.shot();
    QCOMPARE(QColor(shot.pixel(MarkedAtRest)), QColor(inColour));
    QCOMPARE(QColor(shot.pixel(MarkedAtRest - Marked)), QColor(Flat));

    // Relies on the "enter" above: the pointer is already over the button when the press comes.
    PlayPointer(scene.window, scene.button, QStringLiteral("press"));
    shot = scene.shot();
    QCOMPARE(QColor(shot.pixel(MarkedPressed)), QColor(inColour));
    QCOMPARE(QColor(shot.pixel(MarkedPressed - Marked)), QColor(Flat));
}

void TestTTransparentButton::lookFollowsThePointer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Look>("look");
    QTest::addColumn<int>("clicks");

    QTest::newRow("at rest") << "" << Look::Rest << 0;
    QTest::newRow("pointer over") << "enter" << Look::Hover << 0;
    QTest::newRow("left held") << "enter press" << Look::Pressed << 0;
    QTest::newRow("right held") << "enter rpress" << Look::Pressed << 0;
    // While the button is held, dragging out returns it to rest, and the next case shows that
    // dragging back presses it again.
    QTest::newRow("held, dragged away") << "enter press drag-away" << Look::Rest << 0;
    QTest::newRow("dragged back") << "enter press drag-away drag-back" << Look::Pressed << 0;
    QTest::newRow("released over") << "enter press release" << Look::Hover << 1;
    QTest::newRow("right released over") << "enter rpress rrelease" << Look::Hover << 0;
    // The release happens away from the control, so no click is expected.
    QTest::newRow("released away") << "enter press drag-away release-away" << Look::Rest << 0;
    QTest::newRow("pointer left") << "enter leave" << Look::Rest << 0;
    QTest::newRow("double click") << "enter double" << Look::Hover << 2;
}

void TestTTransparentButton::lookFollowsThePointer()
{
    QFETCH(QString, script);
    QFETCH(Look, look);
    QFETCH(int, clicks);

    const QRgb red = qRgb(255, 0, 0);
    Scene scene(Strip(Olive, red));
    QVERIFY(scene.exposed);
    // Has to exist before the script is played to count its clicks.
    QSignalSpy clicked(scene.button, &QAbstractButton::clicked);
    PlayPointer(scene.window, scene.button, script);
    QCOMPARE(scene.button->look(), look);
    QCOMPARE(clicked.count(), clicks);

    const QImage shot = scene.shot();
    const QRect frame(QPoint(0, 0), ButtonPlace.size());
    // Hover looks raised and Pressed sunken, with the two colours swapped. At rest there is no
    // frame and the edges show the window.
    const QRgb topLeft = look == Look::Hover ? Highlight : look == Look::Pressed ? Shadow : Flat;
    const QRgb bottomRight = look == Look::Hover     ? Shadow
                             : look == Look::Pressed ? Highlight
                                                     : Flat;
    // Sides are sampled at their middle, clear of the corners where the two frame colours meet.
    QCOMPARE(QColor(shot.pixel(frame.center().x(), frame.top())), QColor(topLeft));
    QCOMPARE(QColor(shot.pixel(frame.left(), frame.center().y())), QColor(topLeft));
    QCOMPARE(QColor(shot.pixel(frame.center().x(), frame.bottom())), QColor(bottomRight));
    QCOMPARE(QColor(shot.pixel(frame.right(), frame.center().y())), QColor(bottomRight));

    const QPoint marked = look == Look::Pressed ? MarkedPressed : MarkedAtRest;
    // Red has the grey level 28 at rest, as in the colour cases above.
    const QRgb picture = look == Look::Rest ? GreyOf(28) : red;
    QCOMPARE(QColor(shot.pixel(marked)), QColor(picture));
    // Only the first image is ever drawn.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            QVERIFY(shot.pixel(x, y) != SecondImage);
}

void TestTTransparentButton::clickLeavesTheFocusWhereItWas()
{
    Scene scene(Strip(Olive, Olive));
    QVERIFY(scene.exposed);
    auto* edit = new QLineEdit(&scene.window);
    // Starts at row 35, below the button's last row 30, so the two don't overlap.
    edit->setGeometry(0, 35, 60, 15);
    // The window is already visible, so a new child has to be shown explicitly before it can get
    // the focus.
    edit->show();
    edit->setFocus();
    QSignalSpy clicked(scene.button, &QAbstractButton::clicked);
    // Sent straight to the button in its own coordinates, without moving the pointer by a script.
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, scene.button->rect().center());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(edit->hasFocus());
    QVERIFY(!scene.button->hasFocus());
}

QTEST_MAIN(TestTTransparentButton)
#include "tst_ttransparentbutton.moc"
