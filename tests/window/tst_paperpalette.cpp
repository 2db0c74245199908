#include "tests/platform/controls/InkChecks.h"
#include "tests/platform/dialogs/ModalBoxCatcher.h"
#include "tests/store/CardFolder.h"
#include "tests/window/ReminderWindow.h"
#include "window/PaperPalette.h"
#include "window/fVisible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

// The reminder window keeps the colours of its light paper whatever the
// desktop's scheme, and only the window does.
namespace
{
enum class Desktop { Light, Dark };

// Letters, bevels and boxes below this grey level read as dark.
constexpr int DarkGrey = 64;

// What a dark desktop theme hands every program: light text on dark faces
// and black boxes.
QPalette DarkScheme()
{
    return QPalette(QColor(50, 50, 50));
}

// Where the light look draws letters inside area, the shot must draw them
// dark too; returns what is wrong, or an empty text.
QString LettersNotDark(const QImage& shot, const QImage& lightLook, const QRect& area)
{
    int letters = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(lightLook.pixel(x, y)) >= DarkGrey)
                continue;
            ++letters;
            if (qGray(shot.pixel(x, y)) >= DarkGrey)
                return QStringLiteral("the letter at %1 is %2")
                    .arg(PointText({x, y}), QColor(shot.pixel(x, y)).name());
        }
    }
    return letters > 0 ? QString() : QStringLiteral("the light look has no letters there");
}
} // namespace

class TestPaperPalette final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyRoleOfEveryGroupIsThePapers();
    void everyColourIsTheLightDesktops();
    void windowLooksAsOnALightDesktop_data();
    void windowLooksAsOnALightDesktop();
    void messageBoxFollowsTheDesktop();

private:
    void setDesktop(Desktop desktop) const;
    // Builds and shows the window over two cards and selects the first, so
    // the list shows its selection and the editor a note.
    void openForm();
    QWidget* control(const char* name) const;
    QImage shot() const;
    QRect placeOf(const char* name) const;

    QPalette lightScheme_;
    std::unique_ptr<CardFolder> folder_;
    std::unique_ptr<ModalBoxCatcher> boxes_;
    std::unique_ptr<TViewableForm> form_;
};

void TestPaperPalette::initTestCase()
{
    QCoreApplication::setApplicationName("Tindalor");
    lightScheme_ = QApplication::palette();
    QVERIFY2(lightScheme_.color(QPalette::WindowText).lightness() < 64,
             "the tests start on a light desktop");
}

void TestPaperPalette::init()
{
    folder_ = std::make_unique<CardFolder>();
    boxes_ = std::make_unique<ModalBoxCatcher>();
}

void TestPaperPalette::cleanup()
{
    form_.reset();
    boxes_.reset();
    folder_.reset();
    setDesktop(Desktop::Light);
}

void TestPaperPalette::setDesktop(Desktop desktop) const
{
    QApplication::setPalette(desktop == Desktop::Dark ? DarkScheme() : lightScheme_);
    // The new colours reach the windows through posted events.
    QCoreApplication::sendPostedEvents();
}

void TestPaperPalette::openForm()
{
    folder_->write(TwoCards);
    form_ = MakeWindow(folder_->data());
    form_->Show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    auto* list = qobject_cast<QAbstractItemView*>(control("ListBox1"));
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    QVERIFY(!qobject_cast<QPlainTextEdit*>(control("Memo1"))->toPlainText().isEmpty());
}

QWidget* TestPaperPalette::control(const char* name) const
{
    auto* found = form_->findChild<QWidget*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QImage TestPaperPalette::shot() const
{
    return form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect TestPaperPalette::placeOf(const char* name) const
{
    const QWidget* widget = control(name);
    return QRect(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
}

// A role the window leaves unset would follow the desktop's scheme into it.
void TestPaperPalette::everyRoleOfEveryGroupIsThePapers()
{
    const QPalette paper = PaperPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            QVERIFY2(paper.isBrushSet(group, QPalette::ColorRole(role)), roles.valueToKey(role));
}

// The paper is what a light desktop gives with Qt's own style, which the
// tests start on: in every group, the disabled one with its greyer letters too.
void TestPaperPalette::everyColourIsTheLightDesktops()
{
    const QPalette paper = PaperPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // As the screen shows them: Qt's own may carry fractions.
            const QRgb ours = paper.color(group, QPalette::ColorRole(role)).rgba();
            const QRgb light = lightScheme_.color(group, QPalette::ColorRole(role)).rgba();
            QVERIFY2(ours == light,
                     qPrintable(QStringLiteral("%1 %2: %3, the light desktop's %4")
                                    .arg(groups.valueToKey(group), roles.valueToKey(role),
                                         QColor::fromRgba(ours).name(QColor::HexArgb),
                                         QColor::fromRgba(light).name(QColor::HexArgb))));
        }
}

void TestPaperPalette::windowLooksAsOnALightDesktop_data()
{
    QTest::addColumn<Desktop>("whenBuilt");
    QTest::addColumn<Desktop>("whileShown");
    QTest::newRow("light desktop") << Desktop::Light << Desktop::Light;
    QTest::newRow("dark desktop") << Desktop::Dark << Desktop::Dark;
    QTest::newRow("desktop turns dark") << Desktop::Light << Desktop::Dark;
    QTest::newRow("desktop turns light") << Desktop::Dark << Desktop::Light;
}

void TestPaperPalette::windowLooksAsOnALightDesktop()
{
    QFETCH(Desktop, whenBuilt);
    QFETCH(Desktop, whileShown);

    // The look the window always had on a light desktop, drawn in the
    // desktop's own colours.
    openForm();
    form_->setPalette(QPalette());
    const QImage lightLook = shot();
    form_.reset();

    setDesktop(whenBuilt);
    openForm();
    setDesktop(whileShown);
    const QImage look = shot();

    QVERIFY2(LettersNotDark(look, lightLook, placeOf("Label3D1")).isEmpty(),
             qPrintable(LettersNotDark(look, lightLook, placeOf("Label3D1"))));
    const QRect caption = placeOf("ktBevelButton2").adjusted(3, 3, -3, -3);
    QVERIFY2(LettersNotDark(look, lightLook, caption).isEmpty(),
             qPrintable(LettersNotDark(look, lightLook, caption)));
    const QWidget* page = qobject_cast<QPlainTextEdit*>(control("Memo1"))->viewport();
    const QPoint belowTheNote =
        page->mapTo(form_.get(), QPoint(page->width() / 2, page->height() - 4));
    QCOMPARE(QColor(look.pixel(belowTheNote)), QColor(Qt::white));
    QVERIFY2(FirstDifference(look, lightLook).isEmpty(),
             qPrintable(FirstDifference(look, lightLook)));

    if (whileShown == Desktop::Dark) {
        // Drawn in the dark desktop's colours the window would look otherwise.
        form_->setPalette(QPalette());
        QVERIFY(!FirstDifference(shot(), lightLook).isEmpty());
    }
}

// A box is a window of its own: it takes the desktop's colours, not the
// paper's of the window it belongs to.
void TestPaperPalette::messageBoxFollowsTheDesktop()
{
    setDesktop(Desktop::Dark);
    openForm();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(control("TransparentButton4")),
                      Qt::LeftButton);
    QCOMPARE(boxes_->boxes().size(), 1);
    const QPalette& box = boxes_->boxes().first().palette;
    const QPalette desktop = QApplication::palette("QMessageBox");
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        QVERIFY2(box.color(QPalette::ColorRole(role)) == desktop.color(QPalette::ColorRole(role)),
                 roles.valueToKey(role));
    QVERIFY(box.color(QPalette::WindowText) != PaperPalette().color(QPalette::WindowText));
}

QTEST_MAIN(TestPaperPalette)
#include "tst_paperpalette.moc"
