// BetterList, CMyArray, BufferedList and VaryingList: growth, holes, removal
// and the storage they hand out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "serialization/better_list.h"
#include "serialization/buffered_list.h"
#include "serialization/my_array.h"

namespace {

// Copies just the first size slots, because buffer is as long as the capacity and its tail holds
// free slots: after four Adds to an empty list, buffer has 32 elements and this returns 4. It
// needs nothing but buffer and size, so it serves both BetterList and BufferedList.
template <class L>
std::vector<int> Used(const L& list) {
  return std::vector<int>(list.buffer.begin(), list.buffer.begin() + list.size);
}

// Adds one value at a time, so the list ends up with the 32 slots of normal growth rather than an
// exact fit. Tests below count on that 32.
BetterList<int> Filled(std::initializer_list<int> values) {
  BetterList<int> list;
  for (int v : values) list.Add(v);
  return list;
}

TEST(BetterList, GrowsFromNothingTo32ThenDoubles) {
  BetterList<int> list;
  EXPECT_TRUE(list.buffer.empty());
  list.Add(1);
  EXPECT_EQ(list.Capacity(), 32);
  for (int i = 2; i <= 32; ++i) list.Add(i);
  EXPECT_EQ(list.Capacity(), 32);
  list.Add(33);
  EXPECT_EQ(list.Capacity(), 64);
  EXPECT_EQ(list[32], 33);
  // Taken once the capacity is 64, so the 64 values added after Clear fill the storage exactly and
  // give no cause for another growth.
  const int* storage = list.buffer.data();
  list.Clear();
  for (int i = 0; i < 64; ++i) list.Add(i);
  EXPECT_EQ(list.buffer.data(), storage);  // a refill reuses the storage
}

TEST(BetterList, EditingOperations) {
  struct Case {
    const char* name;
    std::function<void(BetterList<int>&)> edit;
    std::vector<int> expected;
  };
  // Every case starts from {1, 2, 3, 4}. A count that runs past the end is cut to what is left, so
  // RemoveAt(1, 10) removes three values, while an index at or past the size is ignored by
  // RemoveAt and turned into an append by Insert. SetItemNull overwrites the first match with 0
  // and leaves the size at 4.
  const Case cases[] = {
      {"RemoveAt(1, 10) keeps one", [](auto& l) { l.RemoveAt(1, 10); }, {1}},
      {"RemoveAt(1, 2)", [](auto& l) { l.RemoveAt(1, 2); }, {1, 4}},
      {"RemoveAt past size", [](auto& l) { l.RemoveAt(4); }, {1, 2, 3, 4}},
      {"Remove first equal", [](auto& l) { EXPECT_TRUE(l.Remove(3)); }, {1, 2, 4}},
      {"Remove missing", [](auto& l) { EXPECT_FALSE(l.Remove(9)); }, {1, 2, 3, 4}},
      {"Insert in the middle", [](auto& l) { l.Insert(1, 9); }, {1, 9, 2, 3, 4}},
      {"Insert past size appends", [](auto& l) { l.Insert(10, 9); }, {1, 2, 3, 4, 9}},
      {"Reverse", [](auto& l) { l.Reverse(); }, {4, 3, 2, 1}},
      {"Pop", [](auto& l) { EXPECT_EQ(l.Pop(), 4); }, {1, 2, 3}},
      {"ClearNullItem keeps values", [](auto& l) { l.ClearNullItem(); }, {1, 2, 3, 4}},
      {"SetItemNull on a value list", [](auto& l) { EXPECT_TRUE(l.SetItemNull(2)); }, {1, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    BetterList<int> list = Filled({1, 2, 3, 4});
    c.edit(list);
    EXPECT_EQ(Used(list), c.expected) << c.name;
    // The longest result has five elements, so no edit has a reason to reallocate, and removals
    // must not shrink the storage.
    EXPECT_EQ(list.Capacity(), 32) << c.name;
  }
  BetterList<int> removed = Filled({1, 2, 3, 4});
  removed.RemoveAt(0, 2);
  // Slots 2 and 3 now lie beyond size, so they are read through buffer.
  EXPECT_EQ(removed.buffer[2], 0);  // freed slots are cleared
  EXPECT_EQ(removed.buffer[3], 0);
}

// Nulling and compacting are separate steps. SetItemNull leaves a hole and keeps the size at 3, so
// indices stay valid; ClearNullItem then slides c from slot 2 to slot 1 and lowers the size to 2.
TEST(BetterList, NullItemsOfPointerListsAreCompacted) {
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
  BetterList<std::shared_ptr<int>> list;
  list.Add(a), list.Add(b), list.Add(c);
  EXPECT_TRUE(list.SetItemNull(b));
  EXPECT_EQ(list.size, 3);
  EXPECT_FALSE(list.SetItemNull(std::make_shared<int>(2)));  // equality of pointers is identity
  list.ClearNullItem();
  ASSERT_EQ(list.size, 2);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], c);
  EXPECT_EQ(list.buffer[2], nullptr);
  EXPECT_EQ(list.Pop(), c);
  // The vacated slot has to be cleared, or the list would go on sharing ownership of c after
  // handing it out.
  EXPECT_EQ(list.buffer[1], nullptr);
  list.Clear();
  // Popping an empty list yields a default value, here a null pointer.
  EXPECT_EQ(list.Pop(), nullptr);
}

TEST(BetterList, ToArrayTrimsAndHandsOverTheStorageItself) {
  BetterList<int> list = Filled({1, 2, 3});
  // The capacity falls from 32 to 3 first, so the span covers exactly the elements. It owns
  // nothing and lasts no longer than the list's storage does.
  std::span<int> array = list.ToArray();
  EXPECT_EQ(array.size(), 3u);
  EXPECT_EQ(array.data(), list.buffer.data());
  EXPECT_EQ(list.Capacity(), 3);
  list.Clear();
  EXPECT_TRUE(list.ToArray().empty());
  EXPECT_TRUE(list.buffer.empty());
}

TEST(BetterList, PreAllocationReplacesOnlyShortStorage) {
  BetterList<int> list = Filled({5, 6});
  list.PreAllocate(10);  // capacity 32 already suffices
  EXPECT_EQ(list.Capacity(), 32);
  // The request is met exactly, with no rounding up to the 32, 64, 128 steps that Add follows.
  list.PreAllocate(100);
  EXPECT_EQ(list.Capacity(), 100);
  EXPECT_EQ(Used(list), (std::vector<int>{5, 6}));
  // Unlike PreAllocate, this also drops the elements, so the caller starts writing from an empty
  // list.
  list.CleanPreWrite(200);
  EXPECT_EQ(list.size, 0);
  EXPECT_EQ(list.Capacity(), 200);
  BetterList<int> empty;
  empty.PreAllocate(-4);
  EXPECT_EQ(empty.Capacity(), 0);
  list.Release();
  EXPECT_TRUE(list.buffer.empty());
}

TEST(BetterList, SortsAreStableAndReportMovement) {
  // The tag records where an item stood among those with the same key, which makes stability
  // visible.
  struct Item {
    int key;
    char tag;
    bool operator==(const Item&) const = default;
  };
  BetterList<Item> list;
  for (Item i : {Item{2, 'a'}, Item{1, 'b'}, Item{2, 'c'}, Item{1, 'd'}}) list.Add(i);
  // The input a2 b1 c2 d1 becomes b1 d1 a2 c2. The result tells whether anything moved, so sorting
  // the same list again returns false.
  EXPECT_TRUE(list.Sort([](const Item& a, const Item& b) { return a.key - b.key; }));
  std::string tags;
  for (Item& i : list) tags += i.tag;
  EXPECT_EQ(tags, "bdac");
  EXPECT_FALSE(list.Sort([](const Item& a, const Item& b) { return a.key - b.key; }));

  // Reaches the comparer through the void* argument and flips its sign. Equal keys still compare
  // as 0, so b stays before d and a before c.
  int descending = -1;
  EXPECT_TRUE(list.Sort([](const Item& a, const Item& b, void* p) { return (a.key - b.key) * *static_cast<int*>(p); },
                        &descending));
  tags.clear();
  for (Item& i : list) tags += i.tag;
  EXPECT_EQ(tags, "acbd");
}

TEST(BetterList, EnumerationReadsTheSizeAtEveryStep) {
  BetterList<int> list = Filled({1, 2, 3, 4});
  std::vector<int> seen;
  for (int v : list) {
    seen.push_back(v);
    // Shrinks the list in the middle of the loop. An end fixed at the start would still visit the
    // 4.
    if (v == 2) list.size = 3;
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(CMyArray, GrowSetLeavesHolesThatFindNextNullReports) {
  CMyArray<std::shared_ptr<int>> array;
  EXPECT_EQ(array.Capacity(), 0);
  // Setting index 4 of an empty array makes exactly five slots, not the 16 that a first push_back
  // allocates, and leaves 0 to 3 null.
  array.GrowSet(4, std::make_shared<int>(4));
  EXPECT_EQ(array.size(), 5);
  EXPECT_EQ(array.Capacity(), 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(array.Get(i), nullptr);
  EXPECT_EQ(array.FindNextNull(0), 0);
  // Slot 4 is filled and nothing follows it, so the size comes back to mean that no hole was
  // found. A start beyond the end gives the same answer.
  EXPECT_EQ(array.FindNextNull(4), 5);
  EXPECT_EQ(array.FindNextNull(9), 5);
  array.GrowSet(-1, nullptr);
  EXPECT_EQ(array.size(), 5);
  EXPECT_TRUE(array.IsValid(4));
  EXPECT_FALSE(array.IsValid(5));
  EXPECT_FALSE(array.IsValid(-1));
}

TEST(CMyArray, PushGrowsTo16ThenDoublesAndRemovalKeepsOrder) {
  CMyArray<int> array;
  array.push_back(1);
  EXPECT_EQ(array.Capacity(), 16);
  // The 17th value no longer fits in 16 slots and doubles them.
  for (int i = 2; i <= 17; ++i) array.push_back(i);
  EXPECT_EQ(array.Capacity(), 32);
  array.push_front(0);
  EXPECT_EQ(array.front(), 0);
  EXPECT_EQ(array.back(), 17);
  // Remove takes an index here, whereas BetterList::Remove takes a value. The array holds 0 to 17,
  // so index 1 drops the value 1 and leaves 17 elements, with slot 17 freed.
  array.Remove(1);
  EXPECT_EQ(array.Get(1), 2);
  EXPECT_EQ(array.m_pData[17], 0);  // freed slot cleared
  array.pop_front();
  array.pop_back();
  EXPECT_EQ(array.ToArray(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  array.Remove(99);
  EXPECT_EQ(array.size(), 15);
  // FastClear keeps the 32 slots for reuse, while Clear gives them up.
  array.FastClear();
  EXPECT_EQ(array.size(), 0);
  EXPECT_EQ(array.Capacity(), 32);
  EXPECT_TRUE(array.ToArray().empty());
  array.Clear();
  EXPECT_EQ(array.Capacity(), 0);
}

TEST(CMyArray, SortsLikeBetterList) {
  CMyArray<int> array;
  for (int v : {3, 1, 2}) array.push_back(v);
  EXPECT_TRUE(array.Sort([](int a, int b) { return a - b; }));
  EXPECT_EQ(array.ToArray(), (std::vector<int>{1, 2, 3}));
  // The overload with a context pointer also accepts null for it, and returns false because the
  // values are already in order.
  EXPECT_FALSE(array.Sort([](const int& a, const int& b, void*) { return a - b; }, nullptr));
}

TEST(BufferedList, IndexOfRemoveAndCapacity) {
  BufferedList<int> list;
  for (int v : {1, 2, 3}) list.Add(v);
  EXPECT_EQ(list.IndexOf(2), 1);
  EXPECT_EQ(list.IndexOf(9), -1);
  EXPECT_TRUE(list.Remove(2));
  EXPECT_EQ(Used(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(list.buffer[2], 0);
  EXPECT_TRUE(list.Contains(3));
  EXPECT_EQ(list.Capacity(), 32);

  BufferedList<int> empty;
  EXPECT_FALSE(empty.Contains(0));
  // Capacity grows along 32, 64, 128 until 100 fits, unlike BetterList::PreAllocate, which stops
  // at exactly 100. A smaller request changes nothing.
  empty.MakeLargerThan(100);
  EXPECT_EQ(empty.Capacity(), 128);
  empty.MakeLargerThan(5);
  EXPECT_EQ(empty.Capacity(), 128);
}

TEST(BufferedList, ApproximateArraysArePowerOfTwoSnapshots) {
  struct Case {
    int32_t count;
    size_t length;
  };
  // The length is the count rounded up to a power of two, with 2 as the minimum: 5 gives 8, while
  // 8 stays 8.
  const Case cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {65536, 65536}};
  for (const Case& c : cases) {
    BufferedList<int> list;
    for (int i = 0; i < c.count; ++i) list.Add(i + 1);
    std::span<int> array = list.ToApproximateArray();
    ASSERT_EQ(array.size(), c.length) << c.count;
    EXPECT_NE(array.data(), list.buffer.data()) << c.count;
    EXPECT_EQ(array[static_cast<size_t>(c.count) - 1], c.count);
    // The padding must read as zeros, since the caller sees the whole array and not the real
    // count.
    for (size_t i = static_cast<size_t>(c.count); i < c.length; ++i) EXPECT_EQ(array[i], 0) << c.count;
  }
  BufferedList<int> list;
  EXPECT_TRUE(list.ToApproximateArray().empty());
  for (int i = 0; i < 5; ++i) list.Add(7);
  // Five elements use the 8-element array. The later call with five elements fills that array
  // again, so a span kept from here shows the new contents. A caller who needs lasting values must
  // copy them.
  std::span<int> first = list.ToApproximateArray();
  list.Pop();
  list.Pop();
  std::span<int> second = list.ToApproximateArray();  // 3 elements: the 4-element level
  EXPECT_EQ(second.size(), 4u);
  list.Add(1), list.Add(2);
  std::span<int> third = list.ToApproximateArray();
  EXPECT_EQ(third.data(), first.data());  // level 3 again: the same cached array
  EXPECT_EQ(third[4], 2);

  // With 131073 elements the list no longer makes a copy and hands out its own buffer.
  BufferedList<int> huge;
  for (int i = 0; i < (1 << 17) + 1; ++i) huge.Add(i);
  EXPECT_EQ(huge.ToApproximateArray().data(), huge.buffer.data());
}

TEST(BufferedList, RemoveAllShiftAndSorts) {
  BufferedList<int> list;
  for (int v : {5, 1, 4, 2, 3}) list.Add(v);
  EXPECT_EQ(list.RemoveAll([](const int& v) { return v % 2 == 0; }), 2);
  EXPECT_EQ(Used(list), (std::vector<int>{5, 1, 3}));
  EXPECT_EQ(list.buffer[3], 0);
  EXPECT_EQ(list.RemoveAll(nullptr), 0);
  // Moves everything from index 1 up by two: 5 1 3 becomes 5 _ _ 1 3 and the size grows to 5. The
  // negative shift closes the gap again and clears the slots it frees.
  list.Shift(1, 2);
  EXPECT_EQ(list.size, 5);
  EXPECT_EQ(list[3], 1);
  EXPECT_EQ(list[4], 3);
  list.Shift(3, -2);
  EXPECT_EQ(list.size, 3);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list.buffer[3], 0);
  list.Sort([](const int& a, const int& b) { return a - b; });
  EXPECT_EQ(Used(list), (std::vector<int>{1, 3, 5}));
  // Sort also accepts an object with a Compare member in place of a callable.
  struct Descending {
    int Compare(const int& a, const int& b) const { return b - a; }
  };
  list.Sort(Descending{});
  EXPECT_EQ(Used(list), (std::vector<int>{5, 3, 1}));
  list.Trim();
  EXPECT_EQ(list.Capacity(), 3);
  list.Clear();
  list.Trim();
  EXPECT_TRUE(list.buffer.empty());
}

TEST(VaryingList, PresentsItsStorageAtAChosenLengthWithoutCopying) {
  VaryingIntList list;
  EXPECT_EQ(list.GetBufferPointer(), nullptr);
  for (int v : {1, 2, 3, 4}) list.Add(v);
  std::span<int> seen;
  // The shortened view is meant for the duration of the callback. It is kept here just to compare
  // its address and length.
  list.AsArrayOfLength(2, [&](std::span<int> a) { seen = a; });
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.data(), list.GetBufferPointer());
  EXPECT_EQ(list.OriginalLength(), 32u);  // full length again afterwards
  list.TrimBuffer([&](std::span<int> a) { seen = a; });
  EXPECT_EQ(seen.size(), 4u);
  bool called = false;
  // A length of zero or an empty action makes the call do nothing.
  list.AsArrayOfLength(0, [&](std::span<int>) { called = true; });
  list.AsArrayOfLength(3, VaryingIntList::ArrayAction{});
  EXPECT_FALSE(called);

  // Without an action the new length stays in force after the call, here min(4, 10) = 4 although
  // 32 slots were allocated.
  list.AsArrayOfLength(uint64_t{10});
  EXPECT_EQ(list.OriginalLength(), 4u);  // min(size, length)
  EXPECT_EQ(list.ToArray().size(), 4u);
  list.AsArrayOfLength(uint64_t{0});  // ignored
  EXPECT_EQ(list.OriginalLength(), 4u);
  // 44 elements need 64 slots, and the new storage is presented at its full length again.
  for (int i = 0; i < 40; ++i) list.Add(i);  // growth replaces the storage
  EXPECT_EQ(list.OriginalLength(), 64u);
}

}  // namespace
