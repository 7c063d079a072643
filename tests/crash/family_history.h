// A generated history that "think" mines into many rules.
//
// The history is made of families of similar exchanges. A family shares an
// input frame of 3 to 8 words in which one to three positions are slots;
// each slot takes one of a few words, so the inputs of a family differ only
// there. Most records carry an alternate made from the family's alternate
// frame with the slot words repeated in it, which is exactly what mining
// generalises: every pair of a family whose inputs differ in some slots
// yields a pattern with variables there, and different slot choices yield
// different patterns. The other records have no alternate and a response
// that the family's rules either predict or not, with a random rating, so
// rescoring has both kinds to weigh.
//
// The words are made of syllables and are new to an empty dictionary; a
// history of 4,000 records uses fewer than 3,000 of the 5,000 words. The
// same records and seed always give the same lines.
#ifndef ORVANEL_TESTS_CRASH_FAMILY_HISTORY_H_
#define ORVANEL_TESTS_CRASH_FAMILY_HISTORY_H_

#include <cstdint>
#include <string>
#include <vector>

namespace orvanel::testing {

// Returns `records` import lines, "input<TAB>response<TAB>rating" with
// "<TAB>alternate" when the record has one.
std::vector<std::string> MakeFamilyHistory(int records, uint32_t seed);

// Joins `lines`, from `first` up to (not including) `last`, one per line.
std::string JoinLines(const std::vector<std::string>& lines, size_t first,
                      size_t last);

}  // namespace orvanel::testing

#endif  // ORVANEL_TESTS_CRASH_FAMILY_HISTORY_H_
