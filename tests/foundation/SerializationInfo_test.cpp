/*
 * Checks a node of named string values and the tree links between nodes. Values keep the order
 * they were added in, and a lookup answers with the first value of a name. Typed getters read a
 * leading number or fall back to a default, and typed adders write fixed text forms. Since the
 * node answers lookups through an index once it holds more than a few values, the lookup tests
 * compare it against a plain scan at many sizes. The last test frees a root holding a chain of
 * 300,000 siblings, some of them with children.
 */
#include "foundation/SerializationInfo.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An empty node gives each getter's default, or the fallback argument where one is passed;
// GetValueAt with an index past the end gives the empty string.
TEST(SerializationInfoTest, AbsentNamesGiveTheDefaults) {
  CSerializationInfo node;
  EXPECT_EQ(node.IndexOf("x"), -1);
  EXPECT_EQ(node.GetValue("x"), "");
  EXPECT_EQ(node.GetValue("x", "fallback"), "fallback");
  EXPECT_EQ(node.GetInt("x"), 0);
  EXPECT_EQ(node.GetInt64("x"), 0);
  EXPECT_FALSE(node.GetBool("x"));
  EXPECT_EQ(node.GetFloat("x"), 0.0);
  EXPECT_EQ(node.GetFloat("x", 2.5), 2.5);
  EXPECT_EQ(node.GetValueAt(0), "");
}

// The second "ID" stays in the ordered list at index 2, but lookups still reach index 0 and read
// 5. A name that is present with an empty value beats the fallback and reads as 0.
TEST(SerializationInfoTest, ValuesKeepTheirOrderAndTheFirstOfANameWins) {
  CSerializationInfo node;
  node.AddValue("ID", "5");
  node.AddValue("Name", "a");
  node.AddValue("ID", "6");
  node.AddValue("Empty", "");
  EXPECT_EQ(node.GetInt("ID"), 5);
  EXPECT_EQ(node.GetInt("id"), 0);  // names are case-sensitive
  EXPECT_EQ(node.IndexOf("Empty"), 3);
  EXPECT_EQ(node.GetValue("Empty"), "");
  EXPECT_EQ(node.GetInt("Empty"), 0);
  EXPECT_EQ(node.GetValue("Empty", "fallback"), "");  // present, so not the fallback
  EXPECT_EQ(node.GetValueAt(node.IndexOf("Name")), "a");
  EXPECT_EQ(node.GetOrderedValues(), (std::vector<CSerializationInfo::Value>{
                                         {"ID", "5"}, {"Name", "a"}, {"ID", "6"}, {"Empty", ""}}));
}

// Sixty values cycle over 25 names: n0 to n9 appear three times (for example n0 at 0, 25 and 50)
// and n10 to n24 twice. The first of each name sits at the index equal to its number, so
// IndexOf("n3") is 3 and GetInt("n24") is 24.
TEST(SerializationInfoTest, LargeNodesFindTheFirstValueOfEachName) {
  // Past a handful of values the node keeps an index; the answers stay the same.
  CSerializationInfo node;
  for (int i = 0; i < 60; ++i) node.AddInt("n" + std::to_string(i % 25), i);
  EXPECT_EQ(node.IndexOf("n3"), 3);
  EXPECT_EQ(node.GetInt("n24"), 24);
  EXPECT_EQ(node.GetInt("n10"), 10);
  EXPECT_EQ(node.IndexOf("n25"), -1);
  node.AddValue("late", "x");
  node.AddValue("n3", "again");
  // These were added after the index was built. "late" takes index 60, and the second added "n3"
  // at 61 must not displace the first one at 3, giving 62 values in all.
  EXPECT_EQ(node.IndexOf("late"), 60);
  EXPECT_EQ(node.GetValue("n3"), "3");
  EXPECT_EQ(node.GetValueCount(), 62);
}

TEST(SerializationInfoTest, IndexStaysRightAsANodeGrows) {
  // Each name twice, the second time far later: every lookup, at every size
  // the index is rebuilt at, finds the first.
  CSerializationInfo node;
  // Adds v0 to v4999 in order, and on each odd i adds -1 under v(i/2), a name that already exists
  // since i/2 < i. At i = 0 and at each power of two (the bit test), every name added so far must
  // still read its first value, never the later -1.
  for (int i = 0; i < 5000; ++i) {
    node.AddInt("v" + std::to_string(i), i);
    if (i % 2) node.AddInt("v" + std::to_string(i / 2), -1);
    if ((i & (i - 1)) == 0) {
      for (int k = 0; k <= i; ++k) ASSERT_EQ(node.GetInt("v" + std::to_string(k)), k) << i;
    }
  }
  // v5000 was never added, and every name added starts with "v", so the empty name matches
  // nothing.
  EXPECT_EQ(node.IndexOf("v5000"), -1);
  EXPECT_EQ(node.IndexOf(""), -1);
}

TEST(SerializationInfoTest, ValuesTakenAtOnceAreFoundLikeValuesAddedOneByOne) {
  // Values added before, taken as one list, and added after, in the sizes
  // around the point where the node starts its index; names repeat within
  // and across the parts. Every name is looked up against a plain scan.
  struct Case {
    int before;
    int taken;
    int after;
  };
  const Case cases[] = {{0, 0, 0}, {0, 10, 0}, {0, 17, 3}, {5, 12, 0}, {16, 1, 1},
                        {20, 0, 5}, {3, 3000, 40}, {300, 2000, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.taken) + " " + std::to_string(c.after));
    CSerializationInfo node;
    std::vector<CSerializationInfo::Value> expected;
    int serial = 0;
    // Value number k is named after k itself, except that every k divisible by 7 reuses the name
    // of k/7. For example, k = 14 is named "n2" like k = 2, so names repeat within each part and
    // across parts.
    auto next = [&] {
      const int k = serial++;
      return CSerializationInfo::Value("n" + std::to_string(k % 7 == 0 ? k / 7 : k), std::to_string(k));
    };
    for (int i = 0; i < c.before; ++i) {
      expected.push_back(next());
      node.AddValue(expected.back().first, expected.back().second);
    }
    std::vector<CSerializationInfo::Value> taken;
    for (int i = 0; i < c.taken; ++i) taken.push_back(next());
    expected.insert(expected.end(), taken.begin(), taken.end());
    node.TakeValues(std::move(taken));
    for (int i = 0; i < c.after; ++i) {
      expected.push_back(next());
      node.AddValue(expected.back().first, expected.back().second);
    }
    ASSERT_EQ(node.GetOrderedValues(), expected);
    // The range runs to serial, one past the last value number, so the final name, for which no
    // value was ever made, must give -1. Each other name must give the index of its first match in
    // a linear scan of expected.
    for (int k = 0; k <= serial; ++k) {
      const std::string name = "n" + std::to_string(k);
      int first = -1;
      for (size_t i = 0; i < expected.size() && first < 0; ++i) {
        if (expected[i].first == name) first = static_cast<int>(i);
      }
      ASSERT_EQ(node.IndexOf(name), first) << name;
    }
  }
}

// The text forms are fixed. AddDouble writes six decimals ("1.500000"), while AddFloat writes the
// compact forms shown ("0.1", "1e+20"). SetLoopCount appends a value under the name "LoopCount".
TEST(SerializationInfoTest, NumbersAreWrittenInTheirFixedFormats) {
  CSerializationInfo node;
  node.AddInt("i", -5);
  node.AddUInt("u", 4294967295u);
  node.AddInt64("l", std::numeric_limits<int64_t>::min());
  node.AddDouble("d", 1.5);
  node.AddFloat("f", 0.1f);
  node.AddFloat("g", 1e20f);
  node.SetLoopCount(7);
  EXPECT_EQ(node.GetOrderedValues(), (std::vector<CSerializationInfo::Value>{
                                         {"i", "-5"},
                                         {"u", "4294967295"},
                                         {"l", "-9223372036854775808"},
                                         {"d", "1.500000"},
                                         {"f", "0.1"},
                                         {"g", "1e+20"},
                                         {"LoopCount", "7"}}));
}

// Only the exact text "1" reads as true. The integer getters clamp past their range: "4294967295"
// gives INT32_MAX from GetInt but its full value from GetInt64. GetFloat reads "1.5e3x" as 1500,
// while the integer getters stop at the "." and give 1. GetFloat's fallback of 99 never appears,
// because the name is always present.
TEST(SerializationInfoTest, ReadsLeadingNumbers) {
  struct Case {
    const char* text;
    int32_t as_int;
    int64_t as_int64;
    double as_float;
    bool as_bool;
  };
  const Case cases[] = {
      {"1", 1, 1, 1, true},
      {"12abc", 12, 12, 12, false},
      {"abc", 0, 0, 0, false},
      {"", 0, 0, 0, false},
      {" 1", 1, 1, 1, false},  // a leading blank: a number, but not true
      {"01", 1, 1, 1, false},
      {"true", 0, 0, 0, false},
      {"-7", -7, -7, -7, false},
      {"+7", 7, 7, 7, false},
      {"4294967295", 2147483647, 4294967295LL, 4294967295.0, false},
      {"-2147483649", -2147483647 - 1, -2147483649LL, -2147483649.0, false},
      {"99999999999999999999", 2147483647, std::numeric_limits<int64_t>::max(), 1e20, false},
      {"-99999999999999999999", -2147483647 - 1, std::numeric_limits<int64_t>::min(), -1e20, false},
      {"1.5e3x", 1, 1, 1500, false},
      {"1e999", 1, 1, std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CSerializationInfo node;
    node.AddValue("v", c.text);
    EXPECT_EQ(node.GetInt("v"), c.as_int);
    EXPECT_EQ(node.GetInt64("v"), c.as_int64);
    EXPECT_EQ(node.GetFloat("v", 99), c.as_float);
    EXPECT_EQ(node.GetBool("v"), c.as_bool);
  }
}

// Walks from first through GetNextSibling and checks at each step that the next node's previous
// link points back, so a broken back link fails the test that calls it.
std::vector<CSerializationInfo*> Chain(CSerializationInfo* first) {
  std::vector<CSerializationInfo*> nodes;
  for (CSerializationInfo* n = first; n; n = n->GetNextSibling()) {
    if (n->GetNextSibling()) {
      EXPECT_EQ(n->GetNextSibling()->GetPreviousSibling(), n);
    }
    nodes.push_back(n);
  }
  return nodes;
}

TEST(SerializationInfoTest, ChildrenAndSiblingsLinkUp) {
  CSerializationInfo root;
  // GetOrAddChild creates the child on its first call and returns that same child on later calls;
  // the child's depth is one more than its parent's.
  CSerializationInfo* first = root.GetOrAddChild();
  EXPECT_EQ(root.GetOrAddChild(), first);
  EXPECT_EQ(first->GetParent(), &root);
  EXPECT_EQ(first->GetDepth(), 1);
  EXPECT_EQ(first->GetOrAddChild()->GetDepth(), 2);

  // Grown through the first node: call order.
  CSerializationInfo* a = first->AppendSibling();
  CSerializationInfo* b = first->AppendSibling();
  CSerializationInfo* c = first->AppendSibling();
  EXPECT_EQ(Chain(first), (std::vector<CSerializationInfo*>{first, a, b, c}));
  EXPECT_EQ(c->GetParent(), &root);
  EXPECT_EQ(c->GetDepth(), 1);
  EXPECT_EQ(first->GetPreviousSibling(), nullptr);

  // Grown through the last node: call order too.
  CSerializationInfo* d = c->AppendSibling();
  CSerializationInfo* e = d->AppendSibling();
  EXPECT_EQ(Chain(first), (std::vector<CSerializationInfo*>{first, a, b, c, d, e}));

  // Mixing the two: the first node appends after its own tail (c).
  CSerializationInfo* f = first->AppendSibling();
  EXPECT_EQ(Chain(first), (std::vector<CSerializationInfo*>{first, a, b, c, f, d, e}));
}

TEST(SerializationInfoTest, DestroyingARootFreesLongChainsWithoutRecursion) {
  // The leak checker of the test build sees anything left; a chain of this
  // length would overflow the stack if freed recursively.
  auto root = std::make_unique<CSerializationInfo>();
  CSerializationInfo* last = root->GetOrAddChild();
  for (int i = 0; i < 300000; ++i) {
    last = last->AppendSibling();
    last->AddInt("i", i);
    // Every thousandth node also gets a child with a sibling holding a value, so the nodes to free
    // include nested chains and not just one flat list.
    if (i % 1000 == 0) last->GetOrAddChild()->AppendSibling()->AddValue("x", "y");
  }
  // The root itself gets a sibling that has a child, and the leak check covers that branch as well
  // when root is reset.
  root->AppendSibling()->GetOrAddChild();
  root.reset();
}

}  // namespace
