// Quoted user text cut to a readable length.
#include "util/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel {
namespace {

const std::string kMark = "\xE2\x80\xA6";  // U+2026

// `count` copies of `unit`.
std::string Times(const std::string& unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(MessageTextTest, CutsAfterSixtyCharactersAndMarksTheCut) {
  static const struct {
    const char* name;
    std::string text;
    std::string cut;
  } kCases[] = {
      {"empty", "", ""},
      {"short", "splendid", "splendid"},
      {"sixty", Times("a", 60), Times("a", 60)},
      {"sixty-one", Times("a", 61), Times("a", 60) + kMark},
      {"ten megabytes", Times("a", 10 << 20), Times("a", 60) + kMark},
      // A character is a whole UTF-8 sequence, never split.
      {"sixty two-byte letters", Times("\xC3\xA9", 60), Times("\xC3\xA9", 60)},
      {"two-byte letters", Times("\xC3\xA9", 61),
       Times("\xC3\xA9", 60) + kMark},
      {"four-byte signs", Times("\xF0\x9F\x98\x80", 70),
       Times("\xF0\x9F\x98\x80", 60) + kMark},
      {"a letter across the cut", Times("a", 59) + "\xE2\x82\xAC" + "bc",
       Times("a", 59) + "\xE2\x82\xAC" + kMark},
      // A byte outside a valid sequence is a character of its own, so a
      // long run of them is cut too.
      {"stray continuation bytes", Times("\x80", 100),
       Times("\x80", 60) + kMark},
      {"a lead byte without its sequence",
       Times("\xE2"
             "a",
             40),
       Times("\xE2"
             "a",
             30) +
           kMark},
      {"bytes that lead nothing", Times("\xFF", 61), Times("\xFF", 60) + kMark},
      {"a sequence cut short at the end", Times("a", 59) + "\xE2\x82",
       Times("a", 59) + "\xE2" + kMark},
      {"control bytes", Times("\x1b", 61), Times("\x1b", 60) + kMark},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutForMessage(c.text), c.cut);
  }
}

}  // namespace
}  // namespace orvanel
