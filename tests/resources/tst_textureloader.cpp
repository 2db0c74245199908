/*
 * Runs LoadTexture on files in a temporary folder and checks both the image and what is logged. A
 * good file must load without a warning, and a missing or damaged one must give a null image and
 * exactly one warning. Each test sets up its message rules before the load, since they act only on
 * messages that come later.
 */
#include "resources/Pictures.h"
#include "resources/TextureLoader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QByteArray RealTexture()
{
    PaperTexture(); // makes the built-in pictures reachable by name
    QFile file(QStringLiteral(":/pictures/paper.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTextureLoader : public QObject
{
    Q_OBJECT
private slots:
    void readsAGoodTextureSilently();
    void reportsAMissingOrDamagedTextureOnce_data();
    void reportsAMissingOrDamagedTextureOnce();
};

void TestTextureLoader::readsAGoodTextureSilently()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("paper.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(RealTexture());
    // Closing writes out buffered bytes before LoadTexture opens the file by its path.
    file.close();

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(LoadTexture(path).size(), QSize(64, 91));
}

void TestTextureLoader::reportsAMissingOrDamagedTextureOnce_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray real = RealTexture();
    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    // Half the file still starts like a JPEG, so the failure comes in decoding and not from an
    // unknown format.
    QTest::newRow("cut short") << true << real.left(real.size() / 2);
    QTest::newRow("not a picture") << true << QByteArray("[Mib] 01/02/2003\r\n");
}

void TestTextureLoader::reportsAMissingOrDamagedTextureOnce()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("paper.jpg"));
    // The file object ends with this block, which flushes and closes the file before the load. In
    // the "missing" row nothing is created.
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // One line, naming the file; a second warning would fail the test.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^Cannot (read|decode) the texture .*paper\\.jpg: .+$")));
    // The message expected above is used up by its first match, so it does not count here; if it
    // never arrives, the test fails as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(LoadTexture(path).isNull());
}

QTEST_MAIN(TestTextureLoader)
#include "tst_textureloader.moc"
