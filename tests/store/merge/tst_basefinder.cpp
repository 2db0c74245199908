#include "store/merge/BaseCards.h"
#include "store/merge/BaseFinder.h"

#include <QTest>

#include <cstdint>
#include <optional>

namespace
{

using Keys = QList<quint64>;

// Spread over every bit, as a key's hash is.
quint64 KeyOf(int name)
{
    return static_cast<quint64>(name + 1) * 0x9E3779B97F4A7C15ULL;
}

// One key a letter.
Keys Named(const char* letters)
{
    Keys keys;
    for (const char* at = letters; *at != '\0'; ++at)
        keys.append(KeyOf(*at));
    return keys;
}

QList<int> Places(std::initializer_list<int> places)
{
    return QList<int>(places);
}

// Each piece's body hash is its place, so a find tells which piece it took.
BaseCards BaseOf(const Keys& keys)
{
    BaseCards::Pieces pieces;
    for (qsizetype place = 0; place < keys.size(); ++place)
        pieces.add(keys[place], static_cast<std::uint64_t>(place));
    return BaseCards(std::move(pieces));
}

} // namespace

class BaseFinderTest : public QObject
{
    Q_OBJECT

private slots:
    void takesTheFirstNotTaken_data();
    void takesTheFirstNotTaken();
};

void BaseFinderTest::takesTheFirstNotTaken_data()
{
    QTest::addColumn<Keys>("base");
    QTest::addColumn<Keys>("asks");
    // From here on the keys are asked with a second guess, as a merge asks
    // for the copy's cards after its walk; -1 for none.
    QTest::addColumn<int>("secondFrom");
    // The place taken for each key asked, -1 for none.
    QTest::addColumn<QList<int>>("taken");

    QTest::newRow("in order") << Named("abcd") << Named("abcd") << -1 << Places({0, 1, 2, 3});
    QTest::newRow("one left out, asked after")
        << Named("abcd") << Named("acdb") << 3 << Places({0, 2, 3, 1});
    QTest::newRow("left out twin comes first")
        << Named("abac") << Named("baac") << -1 << Places({1, 0, 2, 3});
    QTest::newRow("twins in order") << Named("aab") << Named("aab") << -1 << Places({0, 1, 2});
    QTest::newRow("more asked than held")
        << Named("ab") << Named("aab") << -1 << Places({0, -1, 1});
    QTest::newRow("key it lacks") << Named("abc") << Named("axbc") << -1 << Places({0, -1, 1, 2});
    QTest::newRow("out of turn at once")
        << Named("abcde") << Named("daebc") << -1 << Places({3, 0, 4, 1, 2});
    QTest::newRow("out of turn after some left out")
        << Named("abcdef") << Named("bdafce") << -1 << Places({1, 3, 0, 5, 2, 4});
    QTest::newRow("two left out in a row")
        << Named("abcd") << Named("adbc") << -1 << Places({0, 3, 1, 2});
    QTest::newRow("every other left out, then asked")
        << Named("abcdefgh") << Named("bdfhaceg") << 4 << Places({1, 3, 5, 7, 0, 2, 4, 6});
    QTest::newRow("twin of one left out, asked in turn")
        << Named("abxbc") << Named("axbbc") << -1 << Places({0, 2, 1, 3, 4});
    QTest::newRow("empty base") << Keys() << Named("ab") << -1 << Places({-1, -1});

    // More left out than the first room for their keys holds.
    Keys base;
    Keys asks;
    QList<int> taken;
    constexpr int Count = 6000;
    for (int place = 0; place < Count; ++place)
        base.append(KeyOf(place));
    // A twin of the first left out, met in turn after all of them.
    base.append(base[0]);
    for (int place = 1; place < Count; place += 2) {
        asks.append(base[place]);
        taken.append(place);
    }
    asks.append(base[0]);
    taken.append(0);
    // Each left-out key asked once, one twice, and the twin's left.
    asks.append(base[Count - 2]);
    taken.append(Count - 2);
    for (int place = 0; place < Count; place += 2) {
        asks.append(base[place]);
        taken.append(place == 0 ? Count : place == Count - 2 ? -1 : place);
    }
    QTest::newRow("thousands left out") << base << asks << Count / 2 + 1 << taken;
}

void BaseFinderTest::takesTheFirstNotTaken()
{
    QFETCH(Keys, base);
    QFETCH(Keys, asks);
    QFETCH(int, secondFrom);
    QFETCH(QList<int>, taken);

    const BaseCards cards = BaseOf(base);
    BaseFinder finder(cards);
    std::uint32_t walking = 0;
    std::uint32_t second = 0;
    QList<int> found;
    for (qsizetype at = 0; at < asks.size(); ++at) {
        std::uint32_t& guess = secondFrom >= 0 && at >= secondFrom ? second : walking;
        finder.prefetch(asks[at]);
        finder.prefetchPiece(asks[at]);
        const std::optional<std::uint64_t> body = finder.take(asks[at], guess);
        found.append(body ? static_cast<int>(*body) : -1);
    }
    QCOMPARE(found, taken);
}

QTEST_APPLESS_MAIN(BaseFinderTest)
#include "tst_basefinder.moc"
