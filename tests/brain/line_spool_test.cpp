// LineSpool: lines come back exactly as added, in order, as often as asked,
// whatever bytes they hold and however long they are.
#include "util/line_spool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvanel {
namespace {

// Equality covers both members, so a line that comes back with the right text under the wrong
// number still fails a test.
struct Line {
  int64_t number;
  std::string text;
  friend bool operator==(const Line&, const Line&) = default;
};

// Everything Next gives from the current position on.
std::vector<Line> ReadRest(LineSpool& spool) {
  // Reads to the end and leaves the spool there, so a second call gives nothing until a Rewind.
  // The same Line is passed to each Next, so text left over from a longer line would show up in
  // the comparison.
  std::vector<Line> lines;
  Line line;
  while (spool.Next(&line.number, &line.text)) lines.push_back(line);
  return lines;
}

TEST(LineSpoolTest, GivesBackEveryLineInOrderAndAgainAfterARewind) {
  // The numbers skip, go negative and pass the 32-bit range, so they can't be mere positions. The
  // explicit length 5 keeps the bytes after the NUL, where a plain literal would end at "a".
  const std::vector<Line> lines = {
      {1, "input\tresponse\tgood\r"}, {2, ""},
      {7, std::string("a\0b\nc", 5)},  // a NUL and a line break inside
      {-3, std::string(200000, 'x')},  // longer than the spool's buffer
      {8000000000, "last"},
  };
  LineSpool spool;
  for (const Line& line : lines) spool.Add(line.number, line.text);
  EXPECT_EQ(spool.size(), lines.size());
  EXPECT_EQ(ReadRest(spool), lines);
  EXPECT_EQ(ReadRest(spool), std::vector<Line>{}) << "read past the end";
  spool.Rewind();
  EXPECT_EQ(ReadRest(spool), lines);
}

TEST(LineSpoolTest, AnAddWhileReadingComesAfterTheLinesNotYetRead) {
  LineSpool spool;
  spool.Add(1, "one");
  spool.Add(2, "two");
  Line line;
  ASSERT_TRUE(spool.Next(&line.number, &line.text));
  EXPECT_EQ(line, (Line{1, "one"}));
  // One line is read and one still waits, so the rest must be 2 and then 3.
  spool.Add(3, "three");
  EXPECT_EQ(ReadRest(spool), (std::vector<Line>{{2, "two"}, {3, "three"}}));
  spool.Rewind();
  EXPECT_EQ(ReadRest(spool).size(), 3u);
}

TEST(LineSpoolTest, AnEmptySpoolReadsNothing) {
  LineSpool spool;
  EXPECT_TRUE(spool.empty());
  EXPECT_EQ(ReadRest(spool), std::vector<Line>{});
  EXPECT_TRUE(spool.First(3).empty());
}

TEST(LineSpoolTest, FirstGivesAtMostTheFirstTextsAndRewinds) {
  LineSpool spool;
  for (int i = 1; i <= 5; ++i) spool.Add(i, "line " + std::to_string(i));
  EXPECT_EQ(spool.First(2), (std::vector<std::string>{"line 1", "line 2"}));
  // Asking for 9 of 5 lines gives 5, counted from the start again despite the earlier First(2).
  EXPECT_EQ(spool.First(9).size(), 5u);
  EXPECT_EQ(ReadRest(spool).size(), 5u) << "First did not rewind";
}

TEST(LineSpoolTest, AMovedSpoolKeepsItsLines) {
  LineSpool first;
  first.Add(4, "kept");
  LineSpool second = std::move(first);
  EXPECT_EQ(ReadRest(second), (std::vector<Line>{{4, "kept"}}));
  LineSpool third;
  third.Add(1, "replaced");
  third = std::move(second);
  third.Rewind();
  EXPECT_EQ(ReadRest(third), (std::vector<Line>{{4, "kept"}}));
}

}  // namespace
}  // namespace orvanel
