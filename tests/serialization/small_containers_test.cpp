// CFastList, CThreadFastList, SimpleEnumerable, the serializer wrappers and
// ListUtils.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "serialization/fast_list.h"
#include "serialization/list_utils.h"
#include "serialization/serialization_containers.h"
#include "serialization/simple_enumerable.h"

namespace {

// Stops at end(), which is the sentinel, so the sentinel's own value never shows up in the result.
std::vector<int> Values(CFastList<int>& list) {
  std::vector<int> out;
  for (auto it = list.begin(); it != list.end(); ++it) out.push_back(it.value());
  return out;
}

TEST(CFastList, LinksBeforeTheSentinelAndUnlinksAtBothEnds) {
  CFastList<int> list;
  EXPECT_EQ(list.front_ptr(), list.back_ptr());  // empty: header on the sentinel
  EXPECT_EQ(list.begin(), list.end());
  // Popping an empty list must leave the sentinel in place and the size at 0.
  list.pop_front();
  list.pop_back();
  EXPECT_EQ(list.size(), 0);
  for (int v : {1, 2, 3, 4}) list.push_back(v);
  // This overload takes a node the caller has built and becomes its owner. It counts towards the
  // size like a pushed value.
  auto node = std::make_unique<CFastListNode<int>>();
  node->m_value = 5;
  list.push_back(std::move(node));
  EXPECT_EQ(list.size(), 5);
  EXPECT_EQ(list.front(), 1);
  EXPECT_EQ(list.back(), 5);
  list.pop_front();
  list.pop_back();
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 4}));
  // Points at 3 in {2, 3, 4}. Erasing it returns the successor, 4, which is how a loop can go on
  // after an erase.
  auto it = ++list.begin();
  it = list.erase(it);
  EXPECT_EQ(it.value(), 4);
  // Erasing end() is a no-op, because unlinking the sentinel would break the list.
  EXPECT_EQ(list.erase(list.end()), list.end());
  EXPECT_EQ(Values(list), (std::vector<int>{2, 4}));
  EXPECT_EQ(list.size(), 2);
  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.begin(), list.end());
  // The list has to stay usable after clear, with its links back on the sentinel.
  list.push_back(8);
  EXPECT_EQ(Values(list), (std::vector<int>{8}));
}

TEST(CFastList, SwapExchangesEverything) {
  CFastList<int> a, b;
  a.push_back(1), a.push_back(2);
  b.push_back(9);
  a.swap(b);
  EXPECT_EQ(Values(a), (std::vector<int>{9}));
  EXPECT_EQ(Values(b), (std::vector<int>{1, 2}));
  // The moved-from list must report size 0 and not keep the count of nodes it gave away.
  CFastList<int> moved(std::move(b));
  EXPECT_EQ(Values(moved), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.size(), 0);
}

TEST(CThreadFastList, MaximumDropsValuesOnlyWhenPositive) {
  struct Case {
    int32_t maximum;
    int pushes;
    std::vector<int> kept;
  };
  // With a maximum of 2, the third push is refused and returns false, so the newest value is lost
  // and the oldest are kept. Zero and negative maximums mean no limit.
  const Case cases[] = {{2, 3, {0, 1}}, {0, 3, {0, 1, 2}}, {-1, 3, {0, 1, 2}}, {3, 3, {0, 1, 2}}};
  for (const Case& c : cases) {
    CThreadFastList<int> queue;
    for (int i = 0; i < c.pushes; ++i) EXPECT_EQ(queue.push_back(i, c.maximum), i < static_cast<int>(c.kept.size()));
    CFastList<int> out;
    out.push_back(-5);  // cleared before the hand-over
    queue.pop_list(out);
    EXPECT_EQ(Values(out), c.kept) << c.maximum;
    // The queue was emptied by the first hand-over, so this one leaves out empty instead of
    // keeping the earlier batch.
    queue.pop_list(out);
    EXPECT_EQ(out.size(), 0);
  }
}

TEST(CThreadFastList, ProducersAndAConsumerLoseAndReorderNothing) {
  constexpr int kProducers = 4, kEach = 5000;
  CThreadFastList<int> queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      // Packs producer and sequence number into one value, which the consumer splits again: 12003
      // is number 2003 of producer 2.
      for (int i = 0; i < kEach; ++i) queue.push_back(p * kEach + i, 0);
    });
  }
  std::vector<int> last(kProducers, -1);
  int received = 0;
  CFastList<int> batch;
  auto drain = [&] {
    queue.pop_list(batch);
    for (auto it = batch.begin(); it != batch.end(); ++it) {
      int p = it.value() / kEach, i = it.value() % kEach;
      EXPECT_GT(i, last[p]);  // each producer's values arrive in order
      last[p] = i;
      ++received;
    }
  };
  while (received < kProducers * kEach / 2) drain();
  // Once the producers have finished, nothing more can arrive, and pop_list takes the whole queue,
  // so a single drain is enough. Draining before the join could miss late values.
  for (auto& t : producers) t.join();
  drain();
  EXPECT_EQ(received, kProducers * kEach);
}

TEST(SimpleEnumerable, ViewsAListAnArrayOrABareCount) {
  SimpleEnumerable<std::shared_ptr<int>> view;
  // A bare count has no items behind it: valid indices give null, but the range is still checked.
  view.SetData(3);
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(view.Item(2), nullptr);
  EXPECT_THROW(view.Item(3), std::out_of_range);

  std::vector<std::shared_ptr<int>> list = {std::make_shared<int>(7)};
  view.SetData(&list);
  EXPECT_EQ(view.Count(), 1);
  EXPECT_EQ(*view.Item(0), 7);
  EXPECT_THROW(view.Item(1), std::out_of_range);
  // Each SetData call replaces the previous source, so the count of 3 is gone and cannot mix with
  // the list.
  EXPECT_EQ(view.size, 0);

  const std::shared_ptr<int> array[] = {nullptr, std::make_shared<int>(8)};
  view.SetData(std::span<const std::shared_ptr<int>>(array));
  EXPECT_EQ(view.list, nullptr);
  EXPECT_EQ(view.Count(), 2);
  EXPECT_EQ(*view.Item(1), 8);
  EXPECT_THROW(view.Item(2), std::out_of_range);
}

TEST(SerializationDictionary, GoesOutAsTwoListsAndComesBackUpToTheShorter) {
  SerializationDictionary<std::string, int> dict;
  dict.ToDictionary() = {{"a", 1}, {"b", 2}};
  dict.OnBeforeSerialize();
  EXPECT_EQ(dict.keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dict.values, (std::vector<int>{1, 2}));
  dict.keys = {"x", "y", "z"};
  dict.values = {7, 8};
  // Pairs keys and values by position up to min(3, 2) = 2, so "z" is dropped. The earlier entries
  // "a" and "b" are gone as well.
  dict.OnAfterDeserialize();
  EXPECT_EQ(dict.ToDictionary(), (std::map<std::string, int>{{"x", 7}, {"y", 8}}));

  SerializationList<int> list;
  // ToList gives access to target itself, not to a copy, so the push shows there.
  list.ToList().push_back(3);
  EXPECT_EQ(list.target, (std::vector<int>{3}));
}

TEST(ListUtils, RemoveFirstMatch) {
  std::vector<int> list = {1, 2, 3, 2};
  auto isTwo = [](const int& v) { return v == 2; };
  // Removes the 2 at index 1 and leaves the one at the end.
  EXPECT_TRUE(ListUtils::RemoveFirstMatch(&list, isTwo));
  EXPECT_EQ(list, (std::vector<int>{1, 3, 2}));
  EXPECT_FALSE(ListUtils::RemoveFirstMatch(&list, [](const int& v) { return v > 5; }));
  // T has to be spelled out, since it cannot be deduced from nullptr. A null list or null
  // predicate gives false.
  EXPECT_FALSE(ListUtils::RemoveFirstMatch<int>(nullptr, isTwo));
  EXPECT_FALSE(ListUtils::RemoveFirstMatch(&list, nullptr));
  std::vector<int> empty;
  EXPECT_FALSE(ListUtils::RemoveFirstMatch(&empty, isTwo));
}

}  // namespace
