// The keyed list: ownership of objects, generated and given keys, change notification.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/DynamicList.h"

using namespace wyx;

namespace {

// Counts its live instances so tests can see which objects a list destroyed.
struct Tracked {
    // The counter is borrowed and written again by the destructor, so it must outlive the list.
    // The tests declare `live` before the list for this reason.
    explicit Tracked(int v, int* liveCounter) : value(v), live(liveCounter) { ++*live; }
    ~Tracked() { --*live; }
    int value;
    int* live;
};

// Lower-case letters are refused: "00AF" passes, "00af" does not.
bool IsFourDigitKey(const std::string& key)
{
    if (key.size() != 4)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

}  // namespace

TEST(DynamicList, GeneratedKeysAreFourHexDigitsAndNeverRepeat)
{
    int live = 0;
    TDynamicList<Tracked> list;
    std::set<std::string> keys;
    // Keys drawn at random without a check would almost surely repeat here: 5000 draws from 65536
    // values give about 190 equal pairs.
    for (int i = 0; i < 5000; ++i) {
        std::string key = list.Add(new Tracked(i, &live));
        EXPECT_TRUE(IsFourDigitKey(key)) << key;
        EXPECT_TRUE(keys.insert(key).second) << "repeated key " << key;
        // The key that `Add` returns is the one stored, and the item sits at the end of the list,
        // at index i.
        EXPECT_EQ(list.GetItem(static_cast<uint32_t>(i))->Key, key);
    }
    // A generated key never equals one that the caller gave, null objects included.
    list.Add(nullptr, "ABCD");
    for (int i = 0; i < 2000; ++i)
        EXPECT_NE(list.Add(new Tracked(i, &live)), "ABCD");
    // Looks at every 97th of the 7001 items, which makes 73 lookups. An earlier item with the same
    // key would be found first and give a different object.
    for (uint32_t i = 0; i < list.Count(); i += 97)
        EXPECT_EQ(list.Find(list.GetItem(i)->Key), list.GetObject(i));
}

TEST(DynamicList, MoreItemsThanFourDigitKeysStillGetDistinctKeys)
{
    // 65536 four-digit keys exist; a list larger than that must neither hang nor repeat a key.
    TDynamicList<int> list;
    std::set<std::string> keys;
    // At least 4464 of these items (70000 minus 65536) need a key that is not four hex digits, so
    // callers must not rely on a key length of 4.
    const int count = 70000;
    for (int i = 0; i < count; ++i)
        keys.insert(list.Add(new int(i)));
    // A set drops duplicates, so equal sizes mean that no key was given twice.
    EXPECT_EQ(keys.size(), static_cast<size_t>(count));
    EXPECT_EQ(list.Count(), static_cast<uint32_t>(count));
    EXPECT_EQ(*list.GetObject(count - 1), count - 1);
}

TEST(DynamicList, GivenKeysAreKeptAndLookupsTakeTheFirstMatch)
{
    int live = 0;
    TDynamicList<Tracked> list;
    // A key the caller gives comes back unchanged, even if it is already in the list. Uniqueness
    // is provided for generated keys only.
    EXPECT_EQ(list.Add(new Tracked(1, &live), "k"), "k");
    EXPECT_EQ(list.Add(new Tracked(2, &live), "k"), "k");
    list.Add(new Tracked(3, &live), "K");  // case matters
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Find("k")->value, 1);
    EXPECT_EQ(list.Find("K")->value, 3);
    // Keys are compared in full; a trailing blank is not trimmed.
    EXPECT_EQ(list.Find("k "), nullptr);

    // Removes the first match only, object 1, so the live count drops from 3 to 2 and object 2
    // becomes the match for "k".
    EXPECT_TRUE(list.Delete("k"));
    EXPECT_EQ(live, 2);
    EXPECT_EQ(list.Find("k")->value, 2);
    EXPECT_EQ(list.GetObject(0)->value, 2);  // later items moved up
    EXPECT_FALSE(list.Delete("missing"));
    EXPECT_EQ(list.Count(), 2u);

    // An item whose object is null hides the later items of its key.
    TDynamicList<Tracked> nulls;
    // `Find` and `Exists` stop at this first item and report nothing, yet `Delete` does find it.
    // Once it is gone, the second item with the key "n" becomes visible.
    nulls.Add(nullptr, "n");
    nulls.Add(new Tracked(4, &live), "n");
    EXPECT_EQ(nulls.Find("n"), nullptr);
    EXPECT_FALSE(nulls.Exists("n"));
    EXPECT_TRUE(nulls.Delete("n"));
    EXPECT_TRUE(nulls.Exists("n"));

    // Without unique keys an empty key stays empty.
    TDynamicList<Tracked> plain;
    // Must be set before the `Add`, which decides about generating a key at that moment.
    plain.UniqueKeys = 0;
    EXPECT_EQ(plain.Add(new Tracked(5, &live)), "");
    EXPECT_EQ(plain.Find("")->value, 5);
}

TEST(DynamicList, OwnsObjectsUnlessToldNot)
{
    int live = 0;
    {
        TDynamicList<Tracked> list("owner");
        list.Add(new Tracked(1, &live), "a");
        list.Add(new Tracked(2, &live), "b");
        list.Add(new Tracked(3, &live), "c");
        // Counts go from 3 to 2 to 0 as `Delete` and then `Clear` destroy objects. The object
        // added afterwards is left for the destructor.
        EXPECT_EQ(live, 3);
        list.Delete("b");
        EXPECT_EQ(live, 2);
        list.Clear();
        EXPECT_EQ(live, 0);
        EXPECT_EQ(list.Count(), 0u);
        list.Add(new Tracked(4, &live));
    }
    EXPECT_EQ(live, 0) << "the destructor destroys the remaining objects";

    // Lives on the stack, so a list that deleted it would break the program. The block tries all
    // three ways of removal: `Delete`, `Clear` and the destructor.
    Tracked kept(5, &live);
    {
        TDynamicList<Tracked> borrower;
        // Switched off before the first `Add`, so the list never holds the borrowed object as an
        // owner. One pointer may then appear under several keys.
        borrower.OwnObjects = 0;
        borrower.Add(&kept, "x");
        borrower.Add(&kept, "y");
        EXPECT_TRUE(borrower.Delete("x"));
        borrower.Clear();
        borrower.Add(&kept);
    }
    EXPECT_EQ(live, 1);
    EXPECT_EQ(kept.value, 5);
}

TEST(DynamicList, ChangeHandlerRunsAfterEachChangeButNeverFromTheDestructor)
{
    int live = 0;
    int calls = 0;
    uint32_t countSeen = 99;
    int liveSeen = 99;
    {
        TDynamicList<Tracked> list;
        // Reads the list while the change is being reported, which shows whether the change was
        // complete by then. Starting values of 99 cannot be mistaken for a real reading.
        list.OnChange = [&] {
            ++calls;
            countSeen = list.Count();
            liveSeen = live;
        };
        list.Clear();
        EXPECT_EQ(calls, 0) << "clearing an empty list is no change";

        list.Add(new Tracked(1, &live), "a");
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(countSeen, 1u) << "the item is in place when the handler runs";
        // An item without an object counts as a change like any other, hence three calls after
        // three additions.
        list.Add(nullptr);
        list.Add(new Tracked(2, &live));
        EXPECT_EQ(calls, 3);

        EXPECT_FALSE(list.Delete("none"));
        EXPECT_EQ(calls, 3);
        EXPECT_TRUE(list.Delete("a"));
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(countSeen, 2u);

        // Two items are left, one of them with a null object.
        list.Clear();
        EXPECT_EQ(calls, 5) << "one call for the whole clear";
        EXPECT_EQ(countSeen, 0u);
        EXPECT_EQ(liveSeen, 0) << "objects are gone before the handler runs";

        // Changes made while `Notify` is 0 are not reported later: the count stays at 5, and the
        // two additions after switching it on again make 7.
        list.Notify = 0;
        list.Add(new Tracked(3, &live));
        list.Delete(list.GetItem(0)->Key);
        EXPECT_EQ(calls, 5);
        list.Notify = 1;
        list.Add(new Tracked(4, &live));
        list.Add(new Tracked(5, &live));
        EXPECT_EQ(calls, 7);
    }
    EXPECT_EQ(calls, 7) << "destroying the list calls no handler";
    EXPECT_EQ(live, 0);
}

TEST(DynamicList, IndexAccessOutsideTheListGivesNull)
{
    TDynamicList<int> list;
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetObject(0), nullptr);
    list.Add(new int(7), "seven");
    list.Add(nullptr, "none");
    EXPECT_EQ(*list.GetObject(0), 7);
    // A null from `GetObject` does not tell an item without an object from an index past the end.
    // `GetItem` does: index 1 gives an item, index 2 gives null.
    EXPECT_EQ(list.GetObject(1), nullptr);
    EXPECT_EQ(list.GetItem(1)->Key, "none");
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetObject(2), nullptr);
    // As a signed number this index would be -1, so it catches a bounds check that mixes signed
    // and unsigned values.
    EXPECT_EQ(list.GetItem(UINT32_MAX), nullptr);
}
