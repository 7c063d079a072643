// The registry of theories: which theories a standard brain asks, in
// which order, under which ID and short name.
//
// One row per theory, in the order the brain asks them (and draws from
// them for a Wild Response): random (100), fuzzy matcher (200), fuzzy
// matcher 2 (300) and rules (4000). A row's factory makes its theory over a
// TheoryContext (theories/theory_context.h) with the row's ID and short
// name, and the row names the counters the theory keeps while it thinks
// (think_progress.h), so a display can show them before any Think. Adding a
// theory to the brain takes one row here; the brain, the window and the
// tool read the list and need not know which theories exist.
//
// The table is a constant; the theories made from it belong to the caller
// and must not outlive the context they were made over.
#ifndef ORVANEL_BRAIN_THEORY_REGISTRY_H_
#define ORVANEL_BRAIN_THEORY_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "theories/theorizer.h"
#include "theories/theory_context.h"
#include "theories/think_progress.h"

namespace orvanel {

// The IDs the registry gives the two fuzzy matchers, one class scanning
// either way (theories/fuzzy_matcher_theory.h).
inline constexpr int32_t kFuzzyMatcherID = 200;   // first to last
inline constexpr int32_t kFuzzyMatcher2ID = 300;  // last to first

struct TheoryEntry {
  int32_t id;
  std::string_view short_name;
  std::unique_ptr<Theorizer> (*make)(const TheoryContext& context,
                                     const TheoryEntry& entry);
  std::span<const ThinkCounter* const> counters;  // declared in this order
};

// Every registered theory, in registry order.
std::span<const TheoryEntry> TheoryRegistry();

// The entry registered under `id`, or nullptr.
const TheoryEntry* FindTheory(int32_t id);

// The theory registered under `id`, made over `context`, or nullptr when
// no theory has that ID.
std::unique_ptr<Theorizer> MakeTheory(int32_t id, const TheoryContext& context);

// The counters of every registered theory at 0, in registry order: what a
// standard brain's progress holds before its first Think.
std::vector<ThinkCount> RegisteredThinkCounts();

// Every registered theory, made over `context`, in registry order.
std::vector<std::unique_ptr<Theorizer>> MakeRegisteredTheories(
    const TheoryContext& context);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_THEORY_REGISTRY_H_
