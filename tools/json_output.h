// JSON output of the commands' --json forms (nlohmann-json).
//
// Every document is printed on one line. Text that is not valid UTF-8 (only
// a damaged dictionary holds such bytes) is printed with replacement
// characters rather than failing the command. Nothing in it reaches a
// terminal raw: besides JSON's own escapes of the bytes below 0x20, DEL and
// the C1 controls (U+0080..U+009F) are written as \u escapes.
#ifndef ORVANEL_TOOLS_JSON_OUTPUT_H_
#define ORVANEL_TOOLS_JSON_OUTPUT_H_

#include <nlohmann/json.hpp>
#include <string>

#include "brain.h"
#include "operations/listing_text.h"
#include "records/sentence.h"

namespace orvanel::cli {

// Objects keep their keys in the order they were written.
using Json = nlohmann::ordered_json;

// The ids in use of `s` (positions 1..count, at most 30) as an array.
Json WordIds(const Sentence& s);

// {"words": [ids], "text": listing text} for a sentence of `role`.
Json SentenceJson(const Brain& brain, const Sentence& s, SentenceRole role);

// Returns `value` as one line of text, without a line break.
std::string JsonText(const Json& value);

// Prints `value` on one line of standard output.
void PrintJson(const Json& value);

// Prints one JSON array on one line of standard output an element at a
// time, so that a listing of any length holds one element in memory. The
// text is byte for byte what PrintJson prints for the whole array. The
// array opens with its first element or at Close(); an array left unclosed
// (the listing failed half-way) stays so, and no reader takes what was
// printed for a whole document.
class JsonArrayPrinter {
 public:
  // Prints `element` after those added before it.
  void Add(const Json& element);

  // Closes the array ("[]" when nothing was added) and ends the line.
  void Close();

 private:
  bool open_ = false;
};

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_JSON_OUTPUT_H_
