#include "tests/desktop/DesktopFixture.h"
#include "tests/platform/controls/InkChecks.h"

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

// The real program on a desktop whose theme is dark: its window keeps the
// look it has on a light desktop.
namespace
{

constexpr int Timeout = DesktopSession::Timeout;
constexpr QSize ClientSize(620, 309);
// The ID field holds the blinking text cursor, so it is left out of any
// comparison.
constexpr QRect IdField(44, 0, 233, 21);
// Where the engraved captions sit. The bevel buttons' captions are drawn
// over a dark shadow on any desktop, so only the whole picture tells them.
constexpr QRect TelKeyCaption(4, 4, 38, 13);
constexpr QRect ReminderCaption(116, 24, 72, 13);
constexpr QRect NamesCaption(448, 24, 117, 13);
// Letters below this grey level read as dark.
constexpr int DarkGrey = 64;

int DarkestGrey(const QImage& picture, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = qMin(darkest, qGray(picture.pixel(x, y)));
    }
    return darkest;
}

int MeanGrey(const QImage& picture)
{
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            sum += qGray(picture.pixel(x, y));
    }
    return picture.isNull() ? 255 : int(sum / (qint64(picture.width()) * picture.height()));
}

bool CaptionsAreDark(const QImage& picture)
{
    if (picture.size() != ClientSize)
        return false;
    for (const QRect& caption : {TelKeyCaption, ReminderCaption, NamesCaption}) {
        if (DarkestGrey(picture, caption) >= DarkGrey)
            return false;
    }
    return true;
}

QString DescribeCaptions(const QImage& picture)
{
    if (picture.size() != ClientSize)
        return QStringLiteral("the window's picture is %1 x %2")
            .arg(picture.width())
            .arg(picture.height());
    return QStringLiteral("darkest greys: \"Tel. Key\" %1, \"Your Reminder\" %2, \"Names\" %3")
        .arg(DarkestGrey(picture, TelKeyCaption))
        .arg(DarkestGrey(picture, ReminderCaption))
        .arg(DarkestGrey(picture, NamesCaption));
}

QProcessEnvironment DarkTheme()
{
    QProcessEnvironment theme;
    theme.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    theme.insert(QStringLiteral("GTK_THEME"), QStringLiteral("Adwaita:dark"));
    return theme;
}

} // namespace

class TestDarkDesktop final : public QObject, private DesktopFixture
{
    Q_OBJECT
public:
    TestDarkDesktop() : DesktopFixture(DesktopNeeds().withXembedTray()) {}

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void windowLooksAsOnALightDesktop();

private:
    // Starts the program with the theme's settings and shows its window
    // from the tray; returns the window, or 0.
    WindowId showWindow(const QProcessEnvironment& theme);
    // The window's picture once ready says so, or the last one taken when
    // the time runs out.
    QImage pictureOnceReady(WindowId window, const std::function<bool(const QImage&)>& ready) const;
};

WindowId TestDarkDesktop::showWindow(const QProcessEnvironment& theme)
{
    startInTray(theme);
    return program_ ? session_->showWindowFromTray(program_->processId()) : 0;
}

QImage TestDarkDesktop::pictureOnceReady(WindowId window,
                                         const std::function<bool(const QImage&)>& ready) const
{
    QImage picture;
    const QDeadlineTimer deadline(Timeout);
    while (!ready(picture = session_->picture(window)) && !deadline.hasExpired())
        QTest::qWait(100);
    return picture;
}

void TestDarkDesktop::windowLooksAsOnALightDesktop()
{
    const WindowId light = showWindow({});
    QVERIFY(light != 0);
    const QImage lightLook = pictureOnceReady(light, CaptionsAreDark);
    QVERIFY2(CaptionsAreDark(lightLook), qPrintable(DescribeCaptions(lightLook)));
    program_->terminate();
    QVERIFY(program_->waitForFinished(Timeout));

    const WindowId dark = showWindow(DarkTheme());
    QVERIFY(dark != 0);
    const QImage darkLook = pictureOnceReady(dark, [&](const QImage& picture) {
        return FirstDifference(picture, lightLook, IdField).isEmpty();
    });
    QVERIFY2(CaptionsAreDark(darkLook), qPrintable(DescribeCaptions(darkLook)));
    QVERIFY2(FirstDifference(darkLook, lightLook, IdField).isEmpty(),
             qPrintable(FirstDifference(darkLook, lightLook, IdField)));

    // The tray menu keeps the desktop's dark colours, which also shows that
    // the dark theme did reach the program.
    session_->clickTrayIcon(program_->processId(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(session_->popupOf(program_->processId()) != 0, Timeout);
    const QImage menu =
        pictureOnceReady(session_->popupOf(program_->processId()), [](const QImage& picture) {
            return !picture.isNull() && MeanGrey(picture) < DarkGrey;
        });
    QVERIFY2(!menu.isNull() && MeanGrey(menu) < DarkGrey,
             qPrintable(QStringLiteral("the tray menu's mean grey is %1").arg(MeanGrey(menu))));
}

QTEST_MAIN(TestDarkDesktop)
#include "tst_darkdesktop.moc"
