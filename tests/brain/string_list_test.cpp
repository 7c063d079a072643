// StringList: insertion order and lookup ignoring the case of A-Z only.
#include "util/string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "util/errors.h"

namespace orvanel {
namespace {

TEST(StringListTest, AddKeepsInsertionOrderAndReturnsThePosition) {
  StringList list;
  EXPECT_EQ(list.Add("zebra"), 0);
  EXPECT_EQ(list.Add("apple"), 1);
  EXPECT_EQ(list.Add("mango"), 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "zebra");
  EXPECT_EQ(list[1], "apple");
  EXPECT_EQ(list[2], "mango");
}

TEST(StringListTest, IndexOfIgnoresTheCaseOfAsciiLettersOnly) {
  StringList list;
  list.Add("Hello");
  list.Add("caf\xc3\xa9");  // UTF-8 e-acute
  list.Add("[x]");
  list.Add("@");
  const struct {
    const char* text;
    int index;
  } kCases[] = {
      {"Hello", 0},
      {"hello", 0},
      {"HELLO", 0},
      {"hElLo", 0},
      {"CAF\xc3\xa9", 1},
      // Upper-case E-acute is another byte sequence, not the same word.
      {"caf\xc3\x89", -1},
      // Brackets and the at sign sit 32 code points from braces and the
      // backquote; only A-Z are folded.
      {"{x}", -1},
      {"[X]", 2},
      {"`", -1},
      {"hell", -1},
      {"", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(list.IndexOf(c.text), c.index);
  }
}

TEST(StringListTest, IndexOfFindsTheFirstOfItemsThatDifferOnlyInCase) {
  StringList list;
  list.Add("other");
  list.Add("word");
  list.Add("WORD");
  EXPECT_EQ(list.IndexOf("Word"), 1);
  EXPECT_EQ(list.IndexOf("WORD"), 1);
  EXPECT_EQ(list[2], "WORD");  // kept as added
}

TEST(StringListTest, ClearEmptiesTheItemsAndTheLookup) {
  StringList list;
  list.Add("one");
  list.Add("two");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.IndexOf("one"), -1);
  EXPECT_EQ(list.Add("two"), 0);
  EXPECT_EQ(list.IndexOf("TWO"), 0);
}

// The lookup table grows as items come; every item must still be found at
// its first position afterwards, whether or not room was reserved.
TEST(StringListTest, LookupSurvivesGrowthWithCaseTwinsEverywhere) {
  for (const bool reserve : {false, true}) {
    SCOPED_TRACE(reserve ? "reserved" : "grown");
    StringList list;
    if (reserve) list.Reserve(5000);
    for (int i = 0; i < 2500; ++i) {
      const std::string word = "w" + std::to_string(i);
      list.Add(word);
      std::string twin = word;
      twin[0] = 'W';
      list.Add(twin);  // a later item equal to it ignoring case
    }
    ASSERT_EQ(list.Count(), 5000);
    for (int i = 0; i < 2500; ++i) {
      const std::string word = "w" + std::to_string(i);
      ASSERT_EQ(list.IndexOf(word), 2 * i) << word;
      ASSERT_EQ(list.IndexOf("W" + word.substr(1)), 2 * i) << word;
    }
    EXPECT_EQ(list.IndexOf("w2500"), -1);
    EXPECT_EQ(list[1], "W0");
  }
}

// Truncate drops the last items and their lookup and keeps the rest as
// they were. The list of 3,000 makes long probe runs in the table, which
// removals must leave reachable; case twins have no lookup entry of their
// own, and the first of each is what IndexOf names.
TEST(StringListTest, TruncateKeepsTheLookupOfTheItemsBefore) {
  const auto build = [] {
    StringList list;
    for (int i = 0; i < 1500; ++i) {
      const std::string word = "w" + std::to_string(i);
      list.Add(word);
      list.Add("W" + word.substr(1));  // a later twin ignoring case
    }
    return list;
  };
  for (const int count : {3000, 2999, 2998, 1501, 1500, 1, 0, -1}) {
    SCOPED_TRACE(count);
    StringList list = build();
    list.Truncate(count);
    const int kept = std::max(count, 0);
    ASSERT_EQ(list.Count(), kept);
    for (int i = 0; i < 1500; ++i) {
      const std::string word = "w" + std::to_string(i);
      const int expected = 2 * i < kept ? 2 * i : -1;
      ASSERT_EQ(list.IndexOf(word), expected) << word;
      ASSERT_EQ(list.IndexOf("W" + word.substr(1)), expected) << word;
    }
    // Added again, items are found at their new places.
    EXPECT_EQ(list.Add("W0"), kept);
    EXPECT_EQ(list.IndexOf("w0"), 0);  // the kept "w0", or the twin again
    EXPECT_EQ(list.Add("new"), kept + 1);
    EXPECT_EQ(list.IndexOf("NEW"), kept + 1);
  }
}

// Removed items leave their strings as room for later adds; what is added
// there must be exactly the new text, shorter or longer than the old, and
// nothing of the removed items may show through the list.
TEST(StringListTest, AddsIntoTheRoomOfRemovedItemsHoldOnlyTheNewText) {
  StringList list;
  for (const char* word :
       {"a-long-word-of-twenty", "mid", "another-long-one"}) {
    list.Add(word);
  }
  list.Truncate(1);
  EXPECT_EQ(list.Add("x"), 1);
  list.Clear();
  EXPECT_EQ(list.Add("short"), 0);
  EXPECT_EQ(list.Add("a-longer-word-than-mid"), 1);
  EXPECT_EQ(list.items(),
            (std::vector<std::string>{"short", "a-longer-word-than-mid"}));
  EXPECT_EQ(list.IndexOf("mid"), -1);
  EXPECT_EQ(list.IndexOf("another-long-one"), -1);
  EXPECT_EQ(list.IndexOf("SHORT"), 0);
  EXPECT_THROW(list[2], RangeError);  // the third string is room, not item
}

TEST(StringListTest, ItemOutsideTheListRaisesRangeError) {
  StringList list;
  EXPECT_THROW(list[0], RangeError);
  list.Add("only");
  EXPECT_THROW(list[1], RangeError);
  EXPECT_THROW(list[-1], RangeError);
  EXPECT_EQ(list[0], "only");
}

}  // namespace
}  // namespace orvanel
