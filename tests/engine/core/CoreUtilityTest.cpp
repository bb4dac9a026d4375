/*
 * Tests the small value helpers of the core library: number formatting, the random generator, the
 * wall clock and the insertion-ordered map. The tests need no world or nodes. The generator and
 * the clock are used through static calls and keep their state between them, so the random test
 * seeds before it draws and the clock test goes back to real time at its end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/OrderedMap.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"
#include "engine/core/WallClock.h"

using namespace engine;

TEST(TextFormatTest, CSharpForms) {
    EXPECT_EQ(FormatD(42, 7), "0000042");
    // The width counts digits only: -42 at width 4 gets two zeros and then the sign, five
    // characters in all.
    EXPECT_EQ(FormatD(-42, 4), "-0042");
    // Width is a minimum, so eight digits at width 7 are not cut.
    EXPECT_EQ(FormatD(12345678, 7), "12345678");
    struct Case {
        float v;
        const char* s;
    };
    // Up to seven significant digits are kept. 1234567 stays plain while 12345678 is rounded and
    // gets an exponent; on the small side the switch lies between 0.0001 and 0.00001.
    for (Case c : {Case{1.5f, "1.5"}, Case{0.1f, "0.1"}, Case{100.0f, "100"}, Case{1234567.0f, "1234567"},
                   Case{12345678.0f, "1.234568E+07"}, Case{0.0001f, "0.0001"}, Case{0.00001f, "1E-05"},
                   Case{-2.25f, "-2.25"}, Case{1.0f / 3.0f, "0.3333333"}})
        EXPECT_EQ(FormatGeneral(c.v), c.s) << c.v;
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(-1000), "-1,000");
    EXPECT_EQ(FormatThousands(999), "999");
    // The smallest long long has no positive counterpart; both forms still print it.
    EXPECT_EQ(FormatThousands(std::numeric_limits<long long>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatD(std::numeric_limits<long long>::min(), 1), "-9223372036854775808");
}

TEST(RandomTest, IntegerRangesExcludeTheTopAndSeedsRepeat) {
    Random::Seed(7);
    std::vector<int> first;
    bool sawTop = false, sawBottom = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        // The top bound 3 is excluded, so 2 is the largest value that can come up.
        sawTop |= v == 2;
        sawBottom |= v == 0;
        if (i < 20) first.push_back(v);
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawTop && sawBottom);
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::Range(0, 3), first[static_cast<size_t>(i)]);
        // The first pass drew a float after each integer, so the replay does too and keeps the
        // same sequence of draws.
        Random::Range(1.0f, 2.0f);
    }
}

TEST(WallClockTest, ParsesValidatesAndAdvances) {
    EXPECT_FALSE(WallClock::Parse("2026-02-30T10:00:00"));
    EXPECT_FALSE(WallClock::Parse("2026-12-22 10:00:00"));
    EXPECT_FALSE(WallClock::Parse("2026-12-22T25:00:00"));
    auto t = WallClock::Parse("2026-12-22T10:00:00");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->dayOfWeek, 2);  // a Tuesday
    // The offset is in seconds: local 10:00 at nine hours ahead is 01:00 UTC.
    WallClock::SetLocal(*t, 9 * 3600);
    EXPECT_EQ(WallClock::LocalNow().hour, 10);
    EXPECT_EQ(WallClock::UtcNow().hour, 1);
    // 10:00 plus 15 hours passes midnight and gives 01:00 on the 23rd.
    WallClock::Advance(15 * 3600);
    EXPECT_EQ(WallClock::LocalNow().day, 23);
    EXPECT_EQ(WallClock::LocalNow().hour, 1);
    WallClock::UseRealClock();
}

TEST(OrderedMapTest, EnumeratesInInsertionOrderAcrossReplaceAndRemove) {
    OrderedMap<std::string, int> m;
    m.Set("c", 1);
    m.Set("a", 2);
    m.Set("b", 3);
    // Replacing a value keeps the key's place, so "a" stays ahead of "b".
    m.Set("a", 4);
    m.Remove("c");
    m.Set("d", 5);
    std::vector<std::string> keys;
    for (auto& [k, v] : m) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(*m.Find("a"), 4);
    EXPECT_EQ(*m.Find("d"), 5);
    EXPECT_FALSE(m.Remove("zzz"));
}

// Past a size the map keeps a hash index; order, lookups and removal must not change across it,
// nor after a clear brings it back under.
TEST(OrderedMapTest, LookupsHoldAcrossTheIndexThreshold) {
    OrderedMap<int, int> m;
    // Twice the limit, so filling the map crosses it and removing the odd keys brings the count
    // back down to it.
    const int n = static_cast<int>(OrderedMap<int, int>::kScanLimit) * 2;
    for (int round = 0; round < 2; ++round) {
        // Keys go in from high to low, so insertion order cannot be mistaken for sorted order.
        for (int k = n; k > 0; --k) m.Set(k, k * 10);
        ASSERT_EQ(m.size(), static_cast<size_t>(n));
        EXPECT_FALSE(m.TryAdd(5, 0));
        for (int k = 1; k <= n; k += 2) EXPECT_TRUE(m.Remove(k));
        for (int k = 1; k <= n; ++k) {
            if (k % 2) {
                EXPECT_EQ(m.Find(k), nullptr) << k;
            } else {
                ASSERT_NE(m.Find(k), nullptr) << k;
                EXPECT_EQ(*m.Find(k), k * 10);
            }
        }
        std::vector<int> keys;
        for (auto& [k, v] : m) keys.push_back(k);
        std::vector<int> expected;
        for (int k = n; k > 0; --k)
            if (k % 2 == 0) expected.push_back(k);
        EXPECT_EQ(keys, expected);
        m.Set(n + 1, 7);  // appended after the removals, found by the index it has now
        EXPECT_EQ(*m.Find(n + 1), 7);
        m.Clear();
        EXPECT_TRUE(m.empty());
        EXPECT_FALSE(m.Contains(2));
    }
}
