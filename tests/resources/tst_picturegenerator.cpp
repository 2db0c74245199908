// The committed pictures must be exactly what the generator beside them
// draws, so that changing and regenerating one never loses the other.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPictureGenerator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void committedPictureIsWhatTheGeneratorDraws_data();
    void committedPictureIsWhatTheGeneratorDraws();

private:
    // Filled once by initTestCase, read by every row, and deleted with the test object.
    QTemporaryDir drawn_;
};

void TestPictureGenerator::initTestCase()
{
    QVERIFY(drawn_.isValid());
    QProcess generator;
    generator.start(QStringLiteral(PICTURE_GENERATOR), {drawn_.path()});
    // Also false when the program could not be started, so the exit status below belongs to a
    // finished run.
    QVERIFY(generator.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
             generator.readAllStandardError().constData());
}

void TestPictureGenerator::committedPictureIsWhatTheGeneratorDraws_data()
{
    QTest::addColumn<QString>("file");

    const QDir committed(QStringLiteral(RESOURCES_FOLDER));
    // Rows come from the committed folders, so a picture added there is checked without a change
    // here. Names keep their folder, as in "icons/x", because the generator's output is looked up
    // by the same relative path.
    for (const QString& folder : {QStringLiteral("pictures"), QStringLiteral("icons")})
        for (const QString& name : QDir(committed.filePath(folder)).entryList(QDir::Files))
            QTest::newRow(qPrintable(folder + u'/' + name)) << folder + u'/' + name;
}

void TestPictureGenerator::committedPictureIsWhatTheGeneratorDraws()
{
    QFETCH(QString, file);

    QFile committed(QDir(QStringLiteral(RESOURCES_FOLDER)).filePath(file));
    QFile drawn(QDir(drawn_.path()).filePath(file));
    QVERIFY2(drawn.open(QIODevice::ReadOnly), "the generator does not draw it");
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QVERIFY2(committed.readAll() == drawn.readAll(),
             "differs from the generator's; run resources/generator/regenerate");
}

// Files are compared as bytes and no image is opened, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestPictureGenerator)
#include "tst_picturegenerator.moc"
