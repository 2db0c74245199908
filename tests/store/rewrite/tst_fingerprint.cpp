/*
 * Checks that FingerprintBuilder gives the same result however its input is cut into pieces, and
 * another one once the bytes differ. Each test makes a text with Sample, feeds it through InPieces
 * and compares the results; the data functions supply the lengths, piece sizes and changed
 * positions, many of them at or beside multiples of 32.
 */
#include "store/rewrite/FileChanges.h"

#include <QTest>

#include <string>

namespace
{

// The fingerprint of bytes handed in pieces of the given size.
FileFingerprint InPieces(const std::string& bytes, std::size_t piece)
{
    FingerprintBuilder builder;
    // piece must be at least 1: with 0 the loop over non-empty bytes would never move on. Empty
    // bytes make no call to add.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        builder.add(std::string_view(bytes).substr(at, piece));
    return builder.result();
}

std::string Sample(std::size_t length)
{
    std::string bytes;
    for (std::size_t at = 0; at < length; ++at)
        bytes += static_cast<char>('a' + at * 7 % 26);
    return bytes;
}

} // namespace

class TestFingerprint final : public QObject
{
    Q_OBJECT

private slots:
    void piecesMakeNoDifference_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("piece");
        for (const int length : {0, 1, 31, 32, 33, 100, 1000})
            for (const int piece : {1, 3, 31, 32, 64, 5000})
                QTest::addRow("%d bytes by %d", length, piece) << length << piece;
    }

    void piecesMakeNoDifference()
    {
        QFETCH(int, length);
        QFETCH(int, piece);
        const std::string bytes = Sample(std::size_t(length));
        const FileFingerprint whole = InPieces(bytes, std::max<std::size_t>(1, bytes.size()));
        QVERIFY(InPieces(bytes, std::size_t(piece)) == whole);
        QCOMPARE(whole.length, std::uint64_t(length));
    }

    // Any one byte changed, or one more byte, gives another fingerprint.
    void everyByteCounts_data()
    {
        QTest::addColumn<int>("changed");
        for (const int at : {0, 7, 8, 31, 32, 63, 64, 99})
            QTest::addRow("byte %d", at) << at;
    }

    void everyByteCounts()
    {
        QFETCH(int, changed);
        const std::string bytes = Sample(100);
        std::string other = bytes;
        other[std::size_t(changed)] ^= 1;
        QVERIFY(InPieces(other, 7) != InPieces(bytes, 7));
        QVERIFY(InPieces(bytes + '\0', 7) != InPieces(bytes, 7));
        // The sample's last byte is 'r', as 99 * 7 % 26 is 17; a CR in its place keeps the length
        // at 100, so the hash alone must differ.
        QVERIFY(InPieces(bytes.substr(0, 99) + "\r", 100).hash != InPieces(bytes, 100).hash);
    }
};

QTEST_GUILESS_MAIN(TestFingerprint)
#include "tst_fingerprint.moc"
