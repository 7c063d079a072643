// Readable text for sentences, rules and history records in listings.
//
// Listings must show every record, a damaged one included, so rendering
// here never raises: words are joined the way the brain's SentenceToText
// joins them (one blank between words, none before a word that begins with
// "!", "." or "?"), and what no word can stand for is shown plainly:
//
//   pattern variable (id 0 or less)     *k   where k = -id: "*4"
//   template reference (negative id)    <k>  the input's word k: "<4>"
//   any other id that names no word     ?id  "?6001"
//   a Count above 30                    the 30 ids, then "(count 31)"
//
// A word a damaged dictionary fills with control bytes is shown escaped
// (EscapeForTerminal: ESC as "\x1b"), so a listing is always safe to print;
// the --json forms carry this listing text too, and the ids for exactness.
//
// A rule reads `#0  my colour is *4  =>  i like <4>   strength 4`.
//
// The functions only read the brain's dictionary.
#ifndef ORVANEL_BRAIN_OPERATIONS_LISTING_TEXT_H_
#define ORVANEL_BRAIN_OPERATIONS_LISTING_TEXT_H_

#include <cstdint>
#include <string>

#include "brain.h"
#include "records/records.h"
#include "records/sentence.h"

namespace orvanel {

enum class SentenceRole { kPlain, kPattern, kTemplate };

// Returns the listing text of `s` in its `role`.
std::string RenderForListing(const Brain& brain, const Sentence& s,
                             SentenceRole role);

// Returns "#<index>  <pattern>  =>  <template>   strength <n>".
std::string FormatRule(const Brain& brain, int64_t index,
                       const RuleRecord& rule);

// Returns "#<index>  <rating>  <input>  =>  <response>", then
// "   alternate: <alternate>" when there is one, then "   id <n>".
std::string FormatHistoryRecord(const Brain& brain, int64_t index,
                                const HistoryRecord& rec);

// The ids a sentence holds in use: positions 1..count, at most 30.
int UsedWords(const Sentence& s);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_LISTING_TEXT_H_
