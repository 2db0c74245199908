/*
 * Shows a TktBevelButton over a tiled TTileImage, plays a pointer script on it and compares the
 * grabbed pixels with colours worked out here. Scene builds the window and takes the pictures,
 * while Ring, Inset and HalfFace say where the half-transparent band lies and what it must look
 * like. The band moves with the outer bevel, so a case reads or expects the bevel state first and
 * derives its coordinates from it. Window, tile and palette colours are distinct, so a pixel tells
 * which part was drawn there.
 */
#include "platform/controls/TTileImage.h"
#include "platform/controls/TktBevelButton.h"
#include "tests/platform/controls/InkChecks.h"
#include "tests/platform/controls/PointerScript.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using Bevel = TktBevelButton::Bevel;
// The data table keeps its cells as metatypes, so Bevel needs this before addColumn and QFETCH can
// use it. It has to stand outside the unnamed namespace, because it specialises a global Qt
// template.
Q_DECLARE_METATYPE(TktBevelButton::Bevel)

namespace
{

// These carry a full alpha byte because pixels read from an RGB32 image do too; without it the
// direct comparisons would fail.
constexpr QRgb Face = 0xffc87828;
constexpr QRgb Highlight = 0xfffafad2;
constexpr QRgb Shadow = 0xff3c3c5a;
constexpr QRgb Text = 0xff141478;
constexpr QRgb Flat = 0xff5aa06e;
constexpr QRgb WindowColour = 0xff3070b0;
constexpr QSize SceneSize(140, 70);
// Keeps (5, 5), the default "away" point of PlayPointer, outside the button, and leaves room below
// for the line edit of the focus case.
const QRect ButtonPlace(20, 20, 90, 25);

QPalette ScenePalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(Face));
    palette.setColor(QPalette::Light, QColor(Highlight));
    palette.setColor(QPalette::Dark, QColor(Shadow));
    palette.setColor(QPalette::WindowText, QColor(Text));
    palette.setColor(QPalette::Window, QColor(WindowColour));
    return palette;
}

// Averages each channel in whole numbers, rounding down: Face (200, 120, 40) over Flat (90, 160,
// 110) gives (145, 140, 75).
QRgb HalfFace(QRgb beneath)
{
    return qRgb((qRed(Face) + qRed(beneath)) / 2, (qGreen(Face) + qGreen(beneath)) / 2,
                (qBlue(Face) + qBlue(beneath)) / 2);
}

QImage FlatBackground()
{
    QImage image(SceneSize, QImage::Format_RGB32);
    image.fill(Flat);
    return image;
}

// A background whose rows are all one colour except the row at y.
QImage WithRow(int y, const std::function<QRgb(int x)>& row, QRgb rest)
{
    QImage image(SceneSize, QImage::Format_RGB32);
    image.fill(rest);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, row(x));
    return image;
}

// Red changes by 37 or -23 from one column to the next, far more than the small differences the
// band tolerates, so a top row of this picture never counts as one colour.
QImage Speckled()
{
    QImage image(SceneSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgb(150 + (x * 37 + y * 11) % 60, 140 + (x * 7 + y * 53) % 50, 90));
    return image;
}

// The outermost pixels of the rectangle, each once: the second loop leaves out the corners that
// the first has added. An area of 88 by 23 gives 2 * 88 + 2 * 21 = 218 points.
QVector<QPoint> Ring(const QRect& rect)
{
    QVector<QPoint> points;
    for (int x = rect.left(); x <= rect.right(); ++x)
        points << QPoint(x, rect.top()) << QPoint(x, rect.bottom());
    for (int y = rect.top() + 1; y < rect.bottom(); ++y)
        points << QPoint(rect.left(), y) << QPoint(rect.right(), y);
    return points;
}

// Takes the same width off all four sides, so 90 by 25 inset by 1 becomes 88 by 23 starting at (1,
// 1).
QRect Inset(const QRect& rect, int by)
{
    return rect.adjusted(by, by, -by, -by);
}

// The button over a tiled background in a shown window.
struct Scene {
    explicit Scene(const QImage& background, const QString& caption = QStringLiteral("Hide Mib"),
                   const QRect& place = ButtonPlace, const QRect& belowPlace = QRect())
    {
        // Set on the window so that both children inherit it.
        window.setPalette(ScenePalette());
        window.resize(SceneSize);
        // Created before the button, since later siblings are stacked on top. The window owns both
        // children.
        auto* below = new TTileImage(&window);
        // An invalid rectangle, the default, means the tile fills the whole window.
        below->setGeometry(belowPlace.isValid() ? belowPlace : window.rect());
        below->setPicture(background);
        button = new TktBevelButton(caption, &window);
        button->setGeometry(place);
        // Shown last, so the first painting already has the picture and geometry. The result is
        // stored because QVERIFY can't end a test case from inside a constructor.
        exposed = ShowAwayFromPointer(window);
    }

    QImage shot()
    {
        // Grabs through the window rather than the button, so what lies beneath is in the picture.
        // Pixel (0, 0) is the button's top-left corner.
        return window.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    QPoint centre() const { return button->rect().center(); }

    void play(const QString& script) { PlayPointer(window, button, script); }

    QWidget window;
    TktBevelButton* button = nullptr;
    // Each case checks this before it plays a script or reads pixels.
    bool exposed = false;
};

} // namespace

class TestTktBevelButton : public QObject
{
    Q_OBJECT
private slots:
    void bandMixesWithWhatLiesBeneath_data();
    void bandMixesWithWhatLiesBeneath();
    void outerBevelFollowsThePointer_data();
    void outerBevelFollowsThePointer();
    void captionIsEmbossedOverAnUnfilledInterior_data();
    void captionIsEmbossedOverAnUnfilledInterior();
    void clickLeavesTheFocusWhereItWas();
};

void TestTktBevelButton::bandMixesWithWhatLiesBeneath_data()
{
    // With oneColour the whole band is mixed from the pixel beneath its top-left corner; otherwise
    // each band pixel is mixed from the one beneath it.
    QTest::addColumn<QImage>("background");
    QTest::addColumn<QRect>("below");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("oneColour");

    // Band rows in window coordinates: inside the outer bevel while it
    // shows, at the button's edge once the pointer has left.
    const int bandTop = ButtonPlace.top() + 1;
    const int edgeTop = ButtonPlace.top();
    const QRgb blue = qRgb(20, 40, 220);
    const QRect whole(QPoint(0, 0), SceneSize);

    QTest::newRow("flat") << FlatBackground() << whole << "" << true;
    QTest::newRow("flat, pointer gone") << FlatBackground() << whole << "enter leave" << true;
    QTest::newRow("speckled") << Speckled() << whole << "" << false;
    QTest::newRow("speckled, pointer gone") << Speckled() << whole << "enter leave" << false;
    // Red runs from 90 to 92. The band starts at window column 21, where it is 90, so 145 is
    // expected all round; a 92 mixed by itself would give 146.
    const QImage redWithin2 = WithRow(
        bandTop, [](int x) { return qRgb(90 + x % 3, 160, 110); }, blue);
    // Red alternates between 90 and 93, one step beyond the spread that still counts as one
    // colour.
    const QImage redOffBy3 = WithRow(
        bandTop, [](int x) { return qRgb(90 + 3 * (x % 2), 160, 110); }, blue);
    // Green 160 and 161 both mix to 140, so the top row can't show the difference. The sides and
    // bottom can: over blue they must be (110, 80, 130), not (145, 140, 75).
    const QImage greenOffBy1 = WithRow(
        bandTop, [](int x) { return qRgb(90, 160 + x % 2, 110); }, blue);
    // Only row 20 has this colour. A band still looking at row 21, its place inside a bevel, would
    // pick up blue.
    const QImage edgeUniform = WithRow(
        edgeTop, [](int) { return qRgb(90, 160, 110); }, blue);
    // Only the top row decides: rows below it differ, yet one colour is used.
    QTest::newRow("top row red within 2") << redWithin2 << whole << "" << true;
    QTest::newRow("top row red off by 3") << redOffBy3 << whole << "" << false;
    // One step of green is 256 in the whole colour value.
    QTest::newRow("top row green off by 1") << greenOffBy1 << whole << "" << false;
    QTest::newRow("top row at the edge uniform, pointer gone")
        << edgeUniform << whole << "enter leave" << true;
    // Part of the band lies over the window itself, part over the control.
    QTest::newRow("half over another control") << Speckled() << QRect(60, 0, 80, 70) << "" << false;
}

void TestTktBevelButton::bandMixesWithWhatLiesBeneath()
{
    QFETCH(QImage, background);
    QFETCH(QRect, below);
    QFETCH(QString, script);
    QFETCH(bool, oneColour);

    Scene scene(background, QStringLiteral("Hide Mib"), ButtonPlace, below);
    QVERIFY(scene.exposed);
    scene.play(script);
    const QImage shot = scene.shot();

    // The band gives way by one pixel to an outer bevel and moves to the button's edge without
    // one.
    const int inset = scene.button->outerBevel() == Bevel::None ? 0 : 1;
    const QRect band = Inset(QRect(QPoint(0, 0), ButtonPlace.size()), inset);
    const QPoint origin = ButtonPlace.topLeft();
    for (const QPoint& p : Ring(band)) {
        // The band is in button coordinates and the background in window coordinates, hence the
        // origin.
        const QPoint beneath = origin + (oneColour ? band.topLeft() : p);
        // Tiling starts at the corner of the control below, so its position is taken off before
        // the picture is read. With the tile at column 60, button columns 0 to 39 lie over the
        // bare window.
        const QRgb seen =
            below.contains(beneath) ? background.pixel(beneath - below.topLeft()) : WindowColour;
        const QRgb expected = HalfFace(seen);
        QVERIFY2(shot.pixel(p) == expected,
                 qPrintable(QStringLiteral("band pixel %1 is %2, not %3")
                                .arg(PointText(p), QColor(shot.pixel(p)).name(),
                                     QColor(expected).name())));
    }
}

void TestTktBevelButton::outerBevelFollowsThePointer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Bevel>("bevel");
    QTest::addColumn<int>("clicks");

    QTest::newRow("created") << "" << Bevel::Lowered << 0;
    QTest::newRow("pointer over") << "enter" << Bevel::Raised << 0;
    QTest::newRow("left press") << "enter press" << Bevel::Lowered << 0;
    // The right button lowers the bevel like the left one, but its release must not count as a
    // click.
    QTest::newRow("right press") << "enter rpress" << Bevel::Lowered << 0;
    QTest::newRow("left release over") << "enter press release" << Bevel::Raised << 1;
    QTest::newRow("right release over") << "enter rpress rrelease" << Bevel::Raised << 0;
    // A release outside the button gives no click and ends without a bevel, as if the pointer had
    // simply left.
    QTest::newRow("released away") << "enter press release-away" << Bevel::None << 0;
    QTest::newRow("pointer left") << "enter leave" << Bevel::None << 0;
    QTest::newRow("left after a click") << "enter press release leave" << Bevel::None << 1;
    QTest::newRow("back over") << "enter leave enter" << Bevel::Raised << 0;
    // Both presses of a double click count, so two clicks are expected.
    QTest::newRow("double click") << "enter double" << Bevel::Raised << 2;
}

void TestTktBevelButton::outerBevelFollowsThePointer()
{
    QFETCH(QString, script);
    QFETCH(Bevel, bevel);
    QFETCH(int, clicks);

    Scene scene(FlatBackground());
    QVERIFY(scene.exposed);
    // Connected before the script runs, or its clicks would be missed.
    QSignalSpy clicked(scene.button, &QAbstractButton::clicked);
    scene.play(script);
    QCOMPARE(scene.button->outerBevel(), bevel);
    QCOMPARE(clicked.count(), clicks);

    const QImage shot = scene.shot();
    const QRect outer(QPoint(0, 0), ButtonPlace.size());
    // The middle of each side is sampled, away from the corners where light and dark edges meet.
    const QPoint top(outer.center().x(), outer.top());
    const QPoint left(outer.left(), outer.center().y());
    const QPoint bottom(outer.center().x(), outer.bottom());
    const QPoint right(outer.right(), outer.center().y());
    // Without an outer bevel the band itself reaches the edge, so this is what the edge samples
    // must show.
    const QRgb band = HalfFace(Flat);
    const QRgb topLeft = bevel == Bevel::Raised    ? Highlight
                         : bevel == Bevel::Lowered ? Shadow
                                                   : band;
    const QRgb bottomRight = bevel == Bevel::Raised    ? Shadow
                             : bevel == Bevel::Lowered ? Highlight
                                                       : band;
    QCOMPARE(shot.pixel(top), topLeft);
    QCOMPARE(shot.pixel(left), topLeft);
    QCOMPARE(shot.pixel(bottom), bottomRight);
    QCOMPARE(shot.pixel(right), bottomRight);

    // The inner bevel, just inside the band, is raised in every state.
    const QRect inner = Inset(outer, bevel == Bevel::None ? 1 : 2);
    // For a button of 90 by 25 the inner rectangle starts at (2, 2) with an outer bevel and at (1,
    // 1) without.
    QCOMPARE(shot.pixel(inner.center().x(), inner.top()), Highlight);
    QCOMPARE(shot.pixel(inner.left(), inner.center().y()), Highlight);
    QCOMPARE(shot.pixel(inner.center().x(), inner.bottom()), Shadow);
    QCOMPARE(shot.pixel(inner.right(), inner.center().y()), Shadow);
}

void TestTktBevelButton::captionIsEmbossedOverAnUnfilledInterior_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");

    QTest::newRow("hide") << "Hide Mib" << ButtonPlace;
    QTest::newRow("create, taller") << "Create Mib" << QRect(20, 20, 90, 27);
    QTest::newRow("exit, narrower") << "Exit Mib" << QRect(20, 20, 77, 25);
}

void TestTktBevelButton::captionIsEmbossedOverAnUnfilledInterior()
{
    QFETCH(QString, caption);
    QFETCH(QRect, place);

    Scene scene(FlatBackground(), caption, place);
    QVERIFY(scene.exposed);
    // Smoothed edges would blend the three caption colours.
    QFont sharp = scene.button->font();
    sharp.setStyleStrategy(QFont::NoAntialias);
    scene.button->setFont(sharp);
    const QImage shot = scene.shot();

    // Inside both bevels of the lowered state at creation.
    const QRect interior = Inset(QRect(QPoint(0, 0), place.size()), 3);
    // These counts come first because EngravingFault finds nothing wrong in an area without any
    // caption pixels.
    QVERIFY(CountOf(shot, interior, Text) > 0);
    QVERIFY(CountOf(shot, interior, Highlight) > 0);
    QVERIFY(CountOf(shot, interior, Shadow) > 0);
    // The layers are in drawing order, so the shadow may cover the highlight and the text may
    // cover both. A highlight at (10, 10) needs text at (11, 11).
    const QString fault =
        EngravingFault(shot, interior, Text, {{Highlight, QPoint(-1, -1)}, {Shadow, QPoint(1, 1)}});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Face is not among the allowed colours: the tile must show through wherever there is no
    // caption.
    const QString stray = StrayPixel(shot, interior, {Flat, Text, Highlight, Shadow});
    QVERIFY2(stray.isEmpty(), qPrintable(stray));

    // Both start at the opposite end, so the first inked pixel replaces them. The counts above
    // guarantee there is one.
    int first = interior.right();
    int last = interior.left();
    for (int y = interior.top(); y <= interior.bottom(); ++y)
        for (int x = interior.left(); x <= interior.right(); ++x)
            if (shot.pixel(x, y) != Flat) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    // Highlight and shadow count as ink here. With columns 3 to 86 and ink from 20 to 68 the
    // margins are 17 and 18, within the tolerance.
    const int leftMargin = first - interior.left();
    const int rightMargin = interior.right() - last;
    QVERIFY2(qAbs(leftMargin - rightMargin) <= 2,
             qPrintable(QStringLiteral("margins %1 and %2").arg(leftMargin).arg(rightMargin)));
}

void TestTktBevelButton::clickLeavesTheFocusWhereItWas()
{
    Scene scene(FlatBackground());
    QVERIFY(scene.exposed);
    auto* edit = new QLineEdit(&scene.window);
    edit->setGeometry(0, 50, 100, 20);
    // A child added to a window that is already visible stays hidden until shown, and a hidden
    // widget can't take the focus.
    edit->show();
    edit->setFocus();
    QSignalSpy clicked(scene.button, &QAbstractButton::clicked);
    QTest::mouseClick(scene.button, Qt::LeftButton, {}, scene.centre());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(edit->hasFocus());
    QVERIFY(!scene.button->hasFocus());
}

QTEST_MAIN(TestTktBevelButton)
#include "tst_tktbevelbutton.moc"
