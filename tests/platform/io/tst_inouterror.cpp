/*
 * Checks the two translations InOutError offers: from an errno value to a numeric code, and from a
 * code to the text that what() returns. Each is a Qt Test data table paired with a slot that runs
 * once per row. The rows share no state, so covering another code takes one more row.
 */
#include "platform/io/InOutError.h"

#include <QTest>

#include <cerrno>

class TestInOutError final : public QObject
{
    Q_OBJECT

private slots:
    void systemErrorsMapToCodes_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("code");

        QTest::newRow("ENOENT") << ENOENT << 2;
        QTest::newRow("ENOTDIR") << ENOTDIR << 3;
        // Several errno values share a code, so the errno cannot be told back from it.
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3;
        QTest::newRow("EMFILE") << EMFILE << 4;
        QTest::newRow("ENFILE") << ENFILE << 4;
        QTest::newRow("EACCES") << EACCES << 5;
        QTest::newRow("EPERM") << EPERM << 5;
        QTest::newRow("EROFS") << EROFS << 5;
        QTest::newRow("EISDIR") << EISDIR << 5;
        QTest::newRow("ENOSPC") << ENOSPC << 112;
        QTest::newRow("EDQUOT") << EDQUOT << 112;
        // An errno without a code of its own becomes 1000 plus its value, which keeps it apart
        // from the small codes: EIO is 5 on Linux and gives 1005, not the 5 of a denied access.
        QTest::newRow("EIO") << EIO << 1000 + EIO;
        QTest::newRow("EEXIST") << EEXIST << 1000 + EEXIST;
        QTest::newRow("EILSEQ") << EILSEQ << 1000 + EILSEQ;
    }

    void systemErrorsMapToCodes()
    {
        QFETCH(int, err);
        QFETCH(int, code);
        QCOMPARE(InOutError::codeForErrno(err), code);
    }

    void codesShowTheirMessage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("2") << 2 << "File not found";
        QTest::newRow("3") << 3 << "Invalid filename";
        QTest::newRow("4") << 4 << "Too many open files";
        QTest::newRow("5") << 5 << "File access denied";
        QTest::newRow("32") << 32 << "I/O error 32";
        QTest::newRow("100") << 100 << "Read beyond end of file";
        QTest::newRow("101") << 101 << "Disk full";
        QTest::newRow("103") << 103 << "I/O error 103";
        QTest::newRow("106") << 106 << "Invalid numeric input";
        QTest::newRow("112") << 112 << "I/O error 112";
        // A code without words shows its number, so this row also pins RefusedText to 1084.
        QTest::newRow("refused text") << InOutError::RefusedText << "I/O error 1084";
        QTest::newRow("1005") << 1005 << "I/O error 1005";
    }

    void codesShowTheirMessage()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        const InOutError error(code);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
};

QTEST_GUILESS_MAIN(TestInOutError)
#include "tst_inouterror.moc"
