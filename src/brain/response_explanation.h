// ResponseExplanation: why the brain gave its last answer.
//
// BestResponse and WildResponse leave one of these behind in the brain
// (Brain::Explanation()), so every front end that says why an
// answer was given (the surety box's tooltip, the knowledge window's "Last
// answer" tab, "orvanel-cli explain") reads the choice the brain made
// instead of working it out again.
//
// After a Best Response it lists every theory that considered the input, in
// registry order, with the ID it reported, its short name, its surety and
// the answer the brain took from it; which theories reached the highest
// surety (more than one means the answer was drawn among them); and which
// one was kept. After a Wild Response it lists the one theory that was
// drawn. A plain value: copy it freely; the brain's copy changes only with
// the next BestResponse or WildResponse.
#ifndef ORVANEL_BRAIN_RESPONSE_EXPLANATION_H_
#define ORVANEL_BRAIN_RESPONSE_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/sentence.h"

namespace orvanel {

// What one theory said.
struct TheoryAnswer {
  size_t position = 0;  // its index in the brain's registry
  int32_t id = 0;       // its ID as read after it answered
  std::string name;     // its ShortName()
  int32_t surety = 0;
  // The last response the brain took from it. Best Response asks only the
  // theories that take the lead or are drawn, so the others have none
  // until Brain::CompleteExplanation asks them.
  std::optional<Sentence> answer;
};

struct ResponseExplanation {
  enum class Kind {
    kNone,  // no response asked for yet
    kBest,  // Best Response: every theory considered the input
    kWild,  // Wild Response: one theory drawn at random
  };

  Kind kind = Kind::kNone;
  // Best: every theory in registry order (fewer when one of them raised).
  // Wild: the theory drawn.
  std::vector<TheoryAnswer> theories;
  // Best: indexes into `theories` of those at the highest surety, in
  // registry order; empty when no surety rose above -100000.
  std::vector<size_t> tied;
  // Index into `theories` of the answer kept; empty when no theory answered
  // (or the request failed before the choice).
  std::optional<size_t> kept;
  // False while the request runs, and after one that ended with an
  // exception: the lists then hold what the brain had got to.
  bool finished = false;

  // The answer kept, or null.
  const TheoryAnswer* Kept() const { return kept ? &theories[*kept] : nullptr; }
  // True when the kept answer was drawn among several equally sure ones.
  bool Tie() const { return tied.size() > 1; }
  // The IDs of the tied theories, in registry order.
  std::vector<int32_t> TiedIds() const {
    std::vector<int32_t> ids;
    for (const size_t i : tied) ids.push_back(theories[i].id);
    return ids;
  }
};

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_RESPONSE_EXPLANATION_H_
