/*
 * Checks which folder UserDataFolder() returns for given values of HOME and XDG_DATA_HOME. Each
 * row puts both variables into the environment, calls the function and compares the path. That
 * environment belongs to the whole process, so the values found at the start are saved before the
 * rows run and put back after the last.
 */
#include "platform/io/UserDataFolder.h"

#include <QTest>

#include <cstdlib>

namespace
{

// A null QByteArray means the variable is absent, an empty one that it is present with no text;
// testing isEmpty() here would merge the two cases.
void SetOrUnset(const char* name, const QByteArray& value)
{
    if (value.isNull())
        ::unsetenv(name);
    else
        ::setenv(name, value.constData(), 1);
}

} // namespace

class TestUserDataFolder final : public QObject
{
    Q_OBJECT

private:
    QByteArray savedHome_;
    QByteArray savedData_;

private slots:
    void initTestCase()
    {
        savedHome_ = qgetenv("HOME");
        savedData_ =
            qEnvironmentVariableIsSet("XDG_DATA_HOME") ? qgetenv("XDG_DATA_HOME") : QByteArray();
    }
    void cleanupTestCase()
    {
        SetOrUnset("HOME", savedHome_);
        SetOrUnset("XDG_DATA_HOME", savedData_);
    }

    void followsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("folder");

        QTest::newRow("data home set")
            << QByteArray("/home/u") << QByteArray("/srv/data") << "/srv/data";
        QTest::newRow("data home unset")
            << QByteArray("/home/u") << QByteArray() << "/home/u/.local/share";
        // QByteArray("") is empty but not null, so the variable is set to an empty string here,
        // where the row above removes it.
        QTest::newRow("data home empty")
            << QByteArray("/home/u") << QByteArray("") << "/home/u/.local/share";
        QTest::newRow("data home relative")
            << QByteArray("/home/u") << QByteArray("data") << "/home/u/.local/share";
        QTest::newRow("home with a slash")
            << QByteArray("/home/u/") << QByteArray() << "/home/u/.local/share";
    }

    void followsTheEnvironment()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, data);
        QFETCH(QString, folder);

        SetOrUnset("HOME", home);
        SetOrUnset("XDG_DATA_HOME", data);
        QCOMPARE(QString::fromStdString(UserDataFolder()), folder);
    }
};

QTEST_GUILESS_MAIN(TestUserDataFolder)
#include "tst_userdatafolder.moc"
