// RescoreRules: the second pass of Think, recomputing every rule's Strength.
//
// A rule's strength is the sum, over every history record whose input its
// pattern matches, of the record's contribution: +1 when the record has an
// alternate that the rule's template matches; otherwise, when the template
// matches the record's response, Bad -2, Poor -1, Neutral +1, Fair +1,
// Good +2 (0 for a rating above Good). A record reaches only the rules
// whose fixed pattern words it holds (RuleMatchIndex), each confirmed with
// PatternMatches, so the work grows with the matches, not with rules times
// records.
//
// The rules are taken a chunk at a time (65,536 rules, about 10 MiB with
// their index, so memory stays bounded however many there are): the chunk
// is read in one block, the history is scanned once in blocks for the
// whole chunk, and the chunk's rules are written back in index order, each
// as one whole record. The outcome equals taking
// the rules one by one: on a stop request the rules of earlier chunks carry
// their new strength and the current chunk and later ones keep their old
// one; on an error every rule before the failing one is written first.
// No record is ever half written.
#ifndef ORVANEL_BRAIN_RULES_RULE_RESCORING_H_
#define ORVANEL_BRAIN_RULES_RULE_RESCORING_H_

#include <cstdint>

namespace orvanel {

class RecordFile;
class TheoryContext;

// Rescores rules 0..rule_count-1 of the open `rules_file` against history
// records 0..history_count-1 of the context's history, reporting in its
// progress(). Returns false when it stopped on the context's stop_flag().
// Raises IoError, RangeError (damaged rules or records) and OverflowError as
// the one-by-one pass would.
bool RescoreRules(const TheoryContext& context, RecordFile& rules_file,
                  int32_t history_count, int64_t rule_count);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RULES_RULE_RESCORING_H_
