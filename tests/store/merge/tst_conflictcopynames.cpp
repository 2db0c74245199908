/*
 * Checks how a file name is matched to the sync tool that made it as a conflict copy of a given
 * original. Each data row holds an original name, a candidate name and the expected tool, or an
 * empty optional where the candidate is no copy of that original. Qt Test runs the test once per
 * row, with names handled as plain strings and no file touched.
 */
#include "store/merge/ConflictCopyNames.h"

#include <QTest>

#include <optional>
#include <string>

// Lets the optional travel through QVariant, which the column and QFETCH rely on.
Q_DECLARE_METATYPE(std::optional<SyncTool>)

using N = QByteArray;

class ConflictCopyNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void recognisesEachToolsCopy_data();
    void recognisesEachToolsCopy();
};

void ConflictCopyNamesTest::recognisesEachToolsCopy_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<std::optional<SyncTool>>("tool");
    const std::optional<SyncTool> none;

    QTest::newRow("syncthing") << N("cards.txt")
                               << N("cards.sync-conflict-20240131-093000-ABCDEF1.txt")
                               << std::optional(SyncTool::Syncthing);
    // The device part may be absent: the name goes from the time straight to the extension.
    QTest::newRow("syncthing without device")
        << N("cards.txt") << N("cards.sync-conflict-20240131-093000.txt")
        << std::optional(SyncTool::Syncthing);
    QTest::newRow("nextcloud") << N("cards.txt")
                               << N("cards (conflicted copy 2024-01-31 093000).txt")
                               << std::optional(SyncTool::Nextcloud);
    QTest::newRow("owncloud old") << N("cards.txt") << N("cards_conflict-20240131-093000.txt")
                                  << std::optional(SyncTool::OwnCloudOld);
    QTest::newRow("dropbox") << N("cards.txt")
                             << N("cards (Ann Lee's conflicted copy 2024-01-31).txt")
                             << std::optional(SyncTool::Dropbox);
    // The counter stands after the closing bracket and still before the extension.
    QTest::newRow("dropbox numbered")
        << N("cards.txt") << N("cards (Ann's conflicted copy 2024-01-31) (1).txt")
        << std::optional(SyncTool::Dropbox);
    QTest::newRow("dropbox without date")
        << N("cards.txt") << N("cards (Ann's conflicted copy).txt")
        << std::optional(SyncTool::Dropbox);
    QTest::newRow("seafile") << N("cards.txt")
                             << N("cards (SFConflict ann@example.com 2024-01-31-09-30-00).txt")
                             << std::optional(SyncTool::Seafile);
    // Here the whole name, extension included, comes before the bracket.
    QTest::newRow("seafile after the extension")
        << N("cards.txt") << N("cards.txt (SFConflict ann@example.com 2024-01-31-09-30-00)")
        << std::optional(SyncTool::Seafile);
    QTest::newRow("reminder file")
        << N("reminders.txt") << N("reminders.sync-conflict-20240131-093000-ABCDEF1.txt")
        << std::optional(SyncTool::Syncthing);

    QTest::newRow("the file itself") << N("cards.txt") << N("cards.txt") << none;
    QTest::newRow("another file's copy")
        << N("cards.txt") << N("reminders.sync-conflict-20240131-093000-ABCDEF1.txt") << none;
    // Comparing only the start of the name would accept this one, as "cardsX" begins with "cards".
    QTest::newRow("stem matched loosely")
        << N("cards.txt") << N("cardsX.sync-conflict-20240131-093000-ABCDEF1.txt") << none;
    // An X stands where the last dot belongs, so a dot matching any character would let it
    // through.
    QTest::newRow("dot not a wildcard")
        << N("cards.txt") << N("cards.sync-conflict-20240131-093000-ABCDEF1Xtxt") << none;
    // The date has seven digits, 2024013, instead of eight.
    QTest::newRow("short date") << N("cards.txt") << N("cards.sync-conflict-2024013-093000.txt")
                                << none;
    // A full match up to ".txt" is not enough; the name has to end there.
    QTest::newRow("other extension")
        << N("cards.txt") << N("cards.sync-conflict-20240131-093000.txt.tmp") << none;
    QTest::newRow("syncthing temporary") << N("cards.txt") << N(".syncthing.cards.txt.tmp") << none;
    QTest::newRow("nextcloud no time")
        << N("cards.txt") << N("cards (conflicted copy 2024-01-31).txt") << none;
    // The bracket has the possessive but an empty name before it.
    QTest::newRow("dropbox no one")
        << N("cards.txt") << N("cards ('s conflicted copy 2024-01-31).txt") << none;
    QTest::newRow("seafile no author")
        << N("cards.txt") << N("cards (SFConflict 2024-01-31-09-30-00).txt") << none;
    QTest::newRow("pattern bytes in the name")
        << N("c+(a).txt") << N("c+(a).sync-conflict-20240131-093000.txt")
        << std::optional(SyncTool::Syncthing);
    // Read as a repeat, "c+" would match "cc"; taken literally, it does not.
    QTest::newRow("pattern bytes not wildcards")
        << N("c+(a).txt") << N("cc(a).sync-conflict-20240131-093000.txt") << none;
}

void ConflictCopyNamesTest::recognisesEachToolsCopy()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, name);
    QFETCH(std::optional<SyncTool>, tool);
    const ConflictCopyNames names(original.toStdString());
    // Comparing the optionals checks both whether a tool was found and which one.
    QCOMPARE(names.toolOf(name.toStdString()), tool);
}

QTEST_APPLESS_MAIN(ConflictCopyNamesTest)
#include "tst_conflictcopynames.moc"
