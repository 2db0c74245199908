#include "platform/io/InOutError.h"
#include "store/CardStore.h"
#include "tests/store/CardFolder.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using L = QList<QByteArray>;

namespace
{

constexpr qint64 Page = 4096;
// The card file fills whole pages, so any byte more needs a page the full
// disk does not have.
constexpr qint64 CardFileSize = 16 * Page;
constexpr const char* DiskSize = "size=1m";

// A file system of the test's own, mounted over folder: a tmpfs of a fixed
// size. Mounting needs root; without it mounted() is false.
class SmallDisk final
{
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder)
    {
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, DiskSize) == 0;
        if (!mounted_)
            why_ = std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const char* why() const { return why_; }

    // Takes every free byte with a file of its own.
    void fill()
    {
        QFile filler(fillerName());
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (qint64 chunk = 64 * 1024; chunk > 0; chunk /= 2) {
            const QByteArray bytes(chunk, 'f');
            while (filler.write(bytes) == chunk) {
            }
        }
    }

    // Gives back about bytes of what fill() took.
    void free(qint64 bytes)
    {
        QFile filler(fillerName());
        QVERIFY(filler.resize(std::max<qint64>(0, filler.size() - bytes)));
    }

private:
    QString fillerName() const
    {
        return QString::fromStdString(folder_) + QStringLiteral("/filler");
    }

    std::string folder_;
    bool mounted_ = false;
    const char* why_ = "";
};

// Cards up to exactly CardFileSize bytes.
QByteArray CardFileOfWholePages()
{
    QByteArray bytes;
    for (int card = 0; bytes.size() < CardFileSize - 200; ++card)
        bytes += "[c" + QByteArray::number(card) + "] 1\r\nsome words about it\r\n";
    const QByteArray last = "[last] 1\r\n";
    const qint64 lineLength = CardFileSize - bytes.size() - last.size() - 2;
    return bytes + last + QByteArray(lineLength, 'z') + "\r\n";
}

// A note of about 100 kB: more than the room the rows below leave.
L LongNote()
{
    L note;
    for (int i = 0; i < 2000; ++i)
        note << "a long note line, number " + QByteArray::number(i) + ", to fill the disk";
    return note;
}

struct Outcome {
    int code = 0;
    QByteArray message;
};

Outcome Performing(CardStore& store, const Call& call)
{
    L out;
    try {
        Perform(store, call, out);
    } catch (const InOutError& error) {
        return {error.code(), error.what()};
    }
    return {};
}

} // namespace

class TestDiskFull final : public QObject
{
    Q_OBJECT

private slots:
    // On a full disk, or one with too little room, adding and deleting fail
    // with the disk-full code and keep every card. Once there is room, the
    // same store gets through.
    void aFullDiskKeepsEveryCard_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("code");

        const Call add = Call::Add("N", "9", {"n"});
        const Call addLong = Call::Add("N", "9", LongNote());
        const Call remove = Call::Delete("[c3] 1");
        QTest::newRow("add, no room") << add << qint64(0) << 112;
        QTest::newRow("add a long card, some room") << addLong << 4 * Page << 112;
        QTest::newRow("add, room enough") << add << 4 * Page << 0;
        QTest::newRow("delete, no room") << remove << qint64(0) << 112;
        QTest::newRow("delete, room for half the file") << remove << CardFileSize / 2 << 112;
        QTest::newRow("delete, room enough") << remove << 2 * CardFileSize << 0;
    }

    void aFullDiskKeepsEveryCard()
    {
        QFETCH(Call, call);
        QFETCH(qint64, room);
        QFETCH(int, code);

        CardFolder folder;
        SmallDisk disk(folder.data());
        if (!disk.mounted())
            QSKIP(qPrintable(
                QStringLiteral("cannot mount a small disk (%1); the fault seam's disk-full "
                               "rows of tst_cardstorefaults stand in")
                    .arg(disk.why())));
        const QByteArray initial = CardFileOfWholePages();
        QCOMPARE(initial.size(), CardFileSize);
        folder.write(initial);
        CardFolder unlimited;
        unlimited.write(initial);
        {
            CardStore store(unlimited.data());
            L out;
            Perform(store, Call::Open(), out);
            Perform(store, call, out);
        }
        const QByteArray final = unlimited.bytes();

        CardStore store(folder.data());
        L out;
        Perform(store, Call::Open(), out);
        disk.fill();
        disk.free(room);
        const Outcome outcome = Performing(store, call);
        QCOMPARE(outcome.code, code);
        QCOMPARE(folder.entries(),
                 QStringList({QStringLiteral("cards.txt"), QStringLiteral("cards.txt.lock")}));
        if (code == 0) {
            QCOMPARE(folder.bytes(), final);
            return;
        }
        QCOMPARE(outcome.message, QByteArray("I/O error 112"));
        QCOMPARE(folder.bytes(), initial);

        disk.free(CardFileSize * 4);
        QCOMPARE(Performing(store, call).code, 0);
        QCOMPARE(folder.bytes(), final);
    }
};

QTEST_GUILESS_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
