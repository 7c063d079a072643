/*
 * Finds theories by ID and builds them from one constant table of factory functions. Single
 * lookups go through FindTheory and then the entry's factory pointer, while the bulk functions
 * walk the table from first row to last, so row order decides the order of both the theories and
 * their counters.
 */
#include "theory_registry.h"

#include "rules/rules_theory.h"
#include "theories/fuzzy_matcher_theory.h"
#include "theories/random_theory.h"

namespace orvanel {

namespace {

// Ignores the entry, so a theory made this way takes nothing from its row.
template <typename Theory>
std::unique_ptr<Theorizer> Make(const TheoryContext& context,
                                const TheoryEntry&) {
  return std::make_unique<Theory>(context);
}

// The scan order is a template argument because the table's factory pointer has no parameter for
// it. ID and name come from the row, since two rows share this class.
template <ScanOrder kOrder>
std::unique_ptr<Theorizer> MakeFuzzyMatcher(const TheoryContext& context,
                                            const TheoryEntry& entry) {
  return std::make_unique<FuzzyMatcherTheory>(context, entry.id,
                                              entry.short_name, kOrder);
}

constexpr TheoryEntry kRegistry[] = {
    {RandomTheory::kID, RandomTheory::kShortName, Make<RandomTheory>, {}},
    {kFuzzyMatcherID,
     "fuzzy matcher",
     MakeFuzzyMatcher<ScanOrder::kFirstToLast>,
     {}},
    {kFuzzyMatcher2ID,
     "fuzzy matcher 2",
     MakeFuzzyMatcher<ScanOrder::kLastToFirst>,
     {}},
    {RulesTheory::kID, RulesTheory::kShortName, Make<RulesTheory>,
     RulesTheory::kCounters},
};

}  // namespace

std::span<const TheoryEntry> TheoryRegistry() { return kRegistry; }

// The first match wins, so a row repeating an earlier ID would be unreachable here yet still built
// by MakeRegisteredTheories.
const TheoryEntry* FindTheory(int32_t id) {
  for (const TheoryEntry& entry : kRegistry) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

std::unique_ptr<Theorizer> MakeTheory(int32_t id,
                                      const TheoryContext& context) {
  const TheoryEntry* entry = FindTheory(id);
  return entry == nullptr ? nullptr : entry->make(context, *entry);
}

std::vector<ThinkCount> RegisteredThinkCounts() {
  std::vector<ThinkCount> counts;
  for (const TheoryEntry& entry : kRegistry) {
    for (const ThinkCounter* counter : entry.counters) {
      counts.push_back({counter, 0});
    }
  }
  return counts;
}

std::vector<std::unique_ptr<Theorizer>> MakeRegisteredTheories(
    const TheoryContext& context) {
  std::vector<std::unique_ptr<Theorizer>> theories;
  for (const TheoryEntry& entry : kRegistry) {
    theories.push_back(entry.make(context, entry));
  }
  return theories;
}

}  // namespace orvanel
