#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/delegate.h"

namespace {
struct Target {
  void Hit() { ++hits; }
  int hits = 0;
};
}  // namespace

TEST(Delegate, BoundDelegatesAreEqualButNotTheSameObject) {
  Target t, u;
  auto a = engine::Delegate<void()>::Bind<&Target::Hit>(&t);
  auto b = engine::Delegate<void()>::Bind<&Target::Hit>(&t);
  auto c = engine::Delegate<void()>::Bind<&Target::Hit>(&u);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.SameObject(b));
  EXPECT_FALSE(a == c);
  auto copy = a;
  EXPECT_TRUE(copy.SameObject(a));
}

TEST(HandlerChain, RemoveDeletesTheLastEqualEntry) {
  std::vector<int> order;
  engine::Delegate<void()> one([&] { order.push_back(1); });
  engine::Delegate<void()> two([&] { order.push_back(2); });
  engine::HandlerChain<> chain;
  EXPECT_TRUE(chain.empty());
  chain.Add(one);
  chain.Add(two);
  chain.Add(one);
  chain.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(chain.Remove(one));
  order.clear();
  chain.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  engine::Delegate<void()> stranger([] {});
  EXPECT_FALSE(chain.Remove(stranger));
  EXPECT_EQ(chain.size(), 2u);
}

TEST(HandlerChain, InvocationSeesTheChainAsItWasWhenItBegan) {
  engine::HandlerChain<> chain;
  int added = 0;
  engine::Delegate<void()> late([&] { ++added; });
  engine::Delegate<void()> adder([&] { chain.Add(late); });
  chain.Add(adder);
  chain.Invoke();
  EXPECT_EQ(added, 0);
  chain.Invoke();
  EXPECT_EQ(added, 1);
}

TEST(HandlerChain, AFailingEntryEndsTheInvocation) {
  engine::HandlerChain<> chain;
  int after = 0;
  chain.Add(engine::Delegate<void()>([] { throw std::runtime_error("x"); }));
  chain.Add(engine::Delegate<void()>([&] { ++after; }));
  EXPECT_THROW(chain.Invoke(), std::runtime_error);
  EXPECT_EQ(after, 0);
}

// Changes made while the chain runs, in every position: the running
// invocation sees the list it began with, the next one sees the changes.
TEST(HandlerChain, ChangesDuringAnInvocationTakeEffectAfterIt) {
  struct Case {
    const char* what;
    std::vector<int> firstRun, secondRun;
  };
  const Case cases[] = {
      {"add", {1, 2, 3}, {1, 2, 3, 9, 9}},
      {"remove self", {1, 2, 3}, {1, 3}},
      {"remove later", {1, 2, 3}, {1, 2}},
      {"clear", {1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> order;
    engine::HandlerChain<> chain;
    engine::Delegate<void()> one([&] { order.push_back(1); });
    engine::Delegate<void()> three([&] { order.push_back(3); });
    engine::Delegate<void()> nine([&] { order.push_back(9); });
    engine::Delegate<void()> two;
    bool changed = false;
    two = engine::Delegate<void()>([&] {
      order.push_back(2);
      if (changed) return;
      changed = true;
      std::string w = c.what;
      if (w == "add") {
        chain.Add(nine);  // two changes in one invocation: one copy, both kept
        chain.Add(nine);
      } else if (w == "remove self") {
        chain.Remove(two);
      } else if (w == "remove later") {
        chain.Remove(three);
      } else {
        chain.Clear();
      }
    });
    chain.Add(one);
    chain.Add(two);
    chain.Add(three);
    chain.Invoke();
    EXPECT_EQ(order, c.firstRun) << c.what;
    order.clear();
    chain.Invoke();
    EXPECT_EQ(order, c.secondRun) << c.what;
  }
}

// A nested invocation started by a handler walks the changed list; the outer
// one still finishes the list it began with.
TEST(HandlerChain, NestedInvocationSeesEarlierChanges) {
  std::vector<int> order;
  engine::HandlerChain<int> chain;
  engine::Delegate<void(int)> late([&](int depth) { order.push_back(100 + depth); });
  chain.Add(engine::Delegate<void(int)>([&](int depth) {
    order.push_back(depth);
    if (depth == 0) {
      chain.Add(late);
      chain.Invoke(1);
    }
  }));
  chain.Add(engine::Delegate<void(int)>([&](int depth) { order.push_back(10 + depth); }));
  chain.Invoke(0);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 11, 101, 10}));
}

// The very-same-object test answers from the delegate's membership, so it
// must stay right through copies, removals and chains that go away.
TEST(HandlerChain, ContainsSameObjectFollowsMembership) {
  engine::Delegate<void()> h([] {});
  engine::Delegate<void()> copy = h;
  engine::Delegate<void()> other([] {});
  engine::HandlerChain<> a;
  EXPECT_FALSE(a.ContainsSameObject(h));
  a.Add(h);
  a.Add(h);
  EXPECT_TRUE(a.ContainsSameObject(copy)) << "a copy is the same object";
  EXPECT_FALSE(a.ContainsSameObject(other));
  a.Remove(h);
  EXPECT_TRUE(a.ContainsSameObject(h)) << "one of two entries is left";
  a.Remove(h);
  EXPECT_FALSE(a.ContainsSameObject(h));
  {
    engine::HandlerChain<> gone;
    gone.Add(h);
  }
  a.Add(h);
  EXPECT_TRUE(a.ContainsSameObject(h)) << "a destroyed chain leaves no claim behind";
  engine::HandlerChain<> b = a;
  EXPECT_TRUE(b.ContainsSameObject(h)) << "a copied chain holds the same objects";
  b.Clear();
  EXPECT_FALSE(b.ContainsSameObject(h));
  EXPECT_TRUE(a.ContainsSameObject(h));
}

// Delegates made with IdentityIsKey (script functions) are the same object
// when their keys are equal.
TEST(Delegate, KeyIdentityMakesEqualDelegatesTheSameObject) {
  int fn = 0, target = 0;
  engine::DelegateKey key{&target, &fn};
  engine::Delegate<void()> a(std::function<void()>([] {}), key, engine::IdentityIsKey{});
  engine::Delegate<void()> b(std::function<void()>([] {}), key, engine::IdentityIsKey{});
  engine::Delegate<void()> plain(std::function<void()>([] {}), key);
  EXPECT_TRUE(a.SameObject(b));
  EXPECT_FALSE(a.SameObject(plain));
  engine::HandlerChain<> chain;
  chain.Add(a);
  EXPECT_TRUE(chain.ContainsSameObject(b));
  EXPECT_FALSE(chain.ContainsSameObject(plain));
}

// The bus's cheap first add must decline whenever the full path has more to
// decide (a repeat, a handler another chain holds, one compared by key),
// and decline without changing anything.
TEST(HandlerChain, CheapAddDeclinesWhatItCannotDecide) {
  using Handler = engine::Delegate<void()>;
  struct Case {
    const char* what;
    bool added;
    std::function<Handler(engine::HandlerChain<>&, engine::HandlerChain<>&)> make;  // (chain, other)
  };
  const Case cases[] = {
      {"a new handler with room", true, [](auto&, auto&) { return Handler([] {}); }},
      {"already an entry", false,
       [](auto& chain, auto&) {
         Handler h([] {});
         chain.Add(h);
         return h;
       }},
      {"an entry of another chain", false,
       [](auto&, auto& other) {
         Handler h([] {});
         other.Add(h);
         return h;
       }},
      {"compared by key", false,
       [](auto&, auto&) {
         static int fn, target;
         return Handler(std::function<void()>([] {}), engine::DelegateKey{&target, &fn}, engine::IdentityIsKey{});
       }},
  };
  for (const Case& c : cases) {
    engine::HandlerChain<> chain, other;
    for (int i = 0; i < 5; ++i) chain.Add(Handler([] {}));
    Handler h = c.make(chain, other);  // the chain now holds 5 or 6 entries in room for 8
    const size_t before = chain.size();
    const bool contained = chain.ContainsSameObject(h);
    EXPECT_EQ(chain.AddIfNewAndCheap(h), c.added) << c.what;
    EXPECT_EQ(chain.size(), before + (c.added ? 1 : 0)) << c.what;
    EXPECT_EQ(chain.ContainsSameObject(h), contained || c.added) << c.what;
  }
}
