// The text form of history records that "export" writes and "import" reads.
//
// One record per line, fields separated by tabs:
//
//   input<TAB>response<TAB>rating[<TAB>alternate[<TAB>id]]
//
// The rating is a name (bad, poor, neutral, fair, good, in any case) or a
// digit 0-4; the id is a signed 32-bit number read as every number the user
// gives is read (decimal_numbers.h: "010" is ten, "0x10" is refused) and
// defaults to 0; the alternate defaults to none. Lines that are empty or
// hold only blanks and tabs, and lines whose first character is "#", are
// skipped. A line may end in a carriage return, which is dropped. A refused
// field is quoted cut to a readable length (message_text.h).
//
// FormatHistoryLine writes the fields in the shortest form that reads back
// to the same record: the alternate only when there is one or when an id
// other than 0 follows it.
#ifndef ORVANEL_BRAIN_HISTORY_HISTORY_LINES_H_
#define ORVANEL_BRAIN_HISTORY_HISTORY_LINES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanel {

struct HistoryLine {
  std::string input;
  std::string response;
  uint8_t rating = 2;
  std::string alternate;
  int32_t id = 0;
};

// True for a blank line or a "#" comment.
bool IsSkippedLine(std::string_view line);

// Parses `line` (without its line break). Returns false and sets `error` to
// the reason when the line does not have 3 to 5 fields or its rating or id
// is not valid. Does not judge whether the texts yield any word.
bool ParseHistoryLine(std::string_view line, HistoryLine* out,
                      std::string* error);

// Returns the line for `record`, without a line break. The texts must not
// hold tabs or line breaks (rendered sentences never do).
std::string FormatHistoryLine(const HistoryLine& record);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_HISTORY_LINES_H_
