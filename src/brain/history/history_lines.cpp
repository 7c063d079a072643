/*
 * Converts history records to and from lines of tab-separated text. Parsing splits a line into
 * views of its fields, checks their number, then the rating, then the id, and stops at the first
 * problem with a message. Formatting writes the same column order and drops trailing columns that
 * hold nothing.
 */
#include "history/history_lines.h"

#include <optional>
#include <vector>

#include "records/ratings.h"
#include "util/decimal_numbers.h"

namespace orvanel {

namespace {

// Empty fields are kept, so two tabs in a row yield an empty middle field and an empty line yields
// one field. The views point into the caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

}  // namespace

bool IsSkippedLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only a # in the first column counts; after a leading space it is data.
  if (!line.empty() && line.front() == '#') return true;
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool ParseHistoryLine(std::string_view line, HistoryLine* out,
                      std::string* error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() < 3 || fields.size() > 5) {
    *error =
        "expected 3 to 5 tab-separated fields (input, response, rating, "
        "alternate, id), found " +
        std::to_string(fields.size());
    return false;
  }
  // Filled locally so that a refused line leaves *out untouched.
  HistoryLine record;
  record.input = fields[0];
  record.response = fields[1];
  const std::optional<uint8_t> rating = ParseRating(fields[2]);
  if (!rating) {
    *error = RatingRefusal(fields[2]);
    return false;
  }
  record.rating = *rating;
  if (fields.size() >= 4) record.alternate = fields[3];
  if (fields.size() == 5) {
    std::string problem;
    const std::optional<int64_t> id =
        ReadWholeNumber(fields[4], kResponseIdRange, &problem);
    if (!id) {
      *error = "id " + problem;
      return false;
    }
    record.id = static_cast<int32_t>(*id);
  }
  *out = std::move(record);
  return true;
}

std::string FormatHistoryLine(const HistoryLine& record) {
  std::string line =
      record.input + '\t' + record.response + '\t' + RatingName(record.rating);
  // The id must be the fifth field, so id 7 without an alternate still writes an empty fourth one.
  if (!record.alternate.empty() || record.id != 0) {
    line += '\t' + record.alternate;
  }
  if (record.id != 0) line += '\t' + std::to_string(record.id);
  return line;
}

}  // namespace orvanel
