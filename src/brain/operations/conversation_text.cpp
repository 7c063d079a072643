/*
 * Words the status lines for an answer, for what became of an exchange and for a Think run. Each
 * function builds its string from its argument alone, apart from the registry lookup that lets
 * TheoryName recognise the rules theory.
 */
#include "operations/conversation_text.h"

#include <cstdint>
#include <string_view>

#include "records/ratings.h"
#include "rules/rules_theory.h"
#include "theory_registry.h"

namespace orvanel {

namespace {

// "rule #3 (id 4003)" or "fuzzy matcher (id 200)". The rules theory
// answers under one ID per rule, so its answers name the rule; every other
// theory is named by its short name in the registry.
std::string TheoryName(std::string_view name, int32_t id) {
  std::string text(name);
  const TheoryEntry* rules = FindTheory(RulesTheory::kID);
  // Without a registry entry, or with an ID below the theory's base, the plain name is used, so a
  // rule number is never negative.
  if (rules != nullptr && name == rules->short_name && id >= rules->id) {
    text = "rule #" + std::to_string(id - rules->id);
  }
  return text + " (id " + std::to_string(id) + ")";
}

// "1.2 s", rounded to a tenth.
std::string Seconds(const ThinkReport& report) {
  // Adding 50 before dividing rounds to the nearest tenth: a count of 1249 gives 12 and "1.2 s",
  // 1250 gives 13 and "1.3 s".
  const int64_t tenths = (report.duration.count() + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

std::string AnswerLine(const Exchange& exchange) {
  const TheoryAnswer* kept = exchange.explanation().Kept();
  if (kept == nullptr) return "no theory answered";
  std::string line = exchange.ask() == Exchange::Ask::kWild ? "wild: " : "";
  line += TheoryName(kept->name, exchange.response_id());
  return line + ", surety " + std::to_string(exchange.surety());
}

std::string StateLine(const Exchange& exchange) {
  const std::string number = "record #" + std::to_string(exchange.index());
  switch (exchange.state()) {
    case Exchange::State::kWaiting:
      return {};
    case Exchange::State::kAdded: {
      std::string line =
          "added as " + number + " (" + RatingName(exchange.rating());
      if (!exchange.better_answer().empty()) line += ", with a better answer";
      return line + ")";
    }
    case Exchange::State::kSkipped:
      return "skipped: nothing stored";
    case Exchange::State::kUndone:
      return number + " forgotten";
  }
  // Reached only by a value outside the four states, since each case returns.
  return {};
}

std::string ThinkOutcomeLine(const ThinkReport& report) {
  std::string line = report.end == ThinkReport::End::kFinished ? "Thought in "
                     : report.end == ThinkReport::End::kStopped
                         ? "Stopped after "
                         : "Thinking failed after ";
  line += Seconds(report);
  // The first count follows a colon and later ones a comma; with no counts the line ends after the
  // time.
  const char* between = ": ";
  for (const ThinkCount& count : report.counts) {
    const ThinkCounter& counter = *count.counter;
    // Zero takes the plural form, and a counter whose chosen form is null falls back to its label.
    const char* counted = count.value == 1 ? counter.one : counter.many;
    line += between + std::to_string(count.value) + " " +
            (counted ? counted : counter.label);
    between = ", ";
  }
  return line;
}

}  // namespace orvanel
