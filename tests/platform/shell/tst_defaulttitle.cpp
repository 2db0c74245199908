/*
 * Checks how DefaultTitle() turns a program's path into a title, first over a table of paths and
 * then on the path of the running test. The rows expect the folder dropped, the name cut at its
 * first full stop and ASCII letters after the first character in lower case.
 */
#include "platform/shell/DefaultTitle.h"

#include <QTest>

class TestDefaultTitle final : public QObject
{
    Q_OBJECT
private slots:
    void titleFromFileName_data();
    void titleFromFileName();
    void runningExecutableIsFound();
};

void TestDefaultTitle::titleFromFileName_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("title");

    QTest::newRow("plain name") << QByteArray("/usr/bin/tindalor") << QByteArray("tindalor");
    QTest::newRow("upper case after the first")
        << QByteArray("/opt/OLM/TINDALOR") << QByteArray("Tindalor");
    QTest::newRow("cut at the first full stop")
        << QByteArray("/home/a.b/Reminder.v2.bin") << QByteArray("Reminder");
    QTest::newRow("no folder") << QByteArray("Tin.exe") << QByteArray("Tin");
    QTest::newRow("name starting with a full stop") << QByteArray("/x/.hidden") << QByteArray("");
    QTest::newRow("lower-case first stays") << QByteArray("/x/mIB") << QByteArray("mib");
    // The bytes c3 84 are one UTF-8 letter and come out as they went in, while the ASCII RGER
    // after them becomes rger.
    QTest::newRow("UTF-8 bytes untouched")
        << QByteArray("/x/\xc3\x84RGER.bin") << QByteArray("\xc3\x84rger");
    QTest::newRow("digits and signs") << QByteArray("/x/A-1_B") << QByteArray("A-1_b");
}

void TestDefaultTitle::titleFromFileName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, title);
    QCOMPARE(QByteArray::fromStdString(DefaultTitle(path.toStdString())), title);
}

void TestDefaultTitle::runningExecutableIsFound()
{
    // Holds only while the test program's own file is called tst_defaulttitle, so renaming the
    // build target breaks it.
    QCOMPARE(QString::fromStdString(DefaultTitle(ExecutablePath())),
             QStringLiteral("tst_defaulttitle"));
}

QTEST_GUILESS_MAIN(TestDefaultTitle)
#include "tst_defaulttitle.moc"
