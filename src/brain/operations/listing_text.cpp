/*
 * Renders records as one line of listing text, working from single ids up to whole records. Each
 * id becomes a token according to the sentence's role, the tokens are joined with the spacing
 * rule, and the two record formatters put labels and numbers around the result. Dictionary words
 * are escaped as they are looked up, so the later steps join finished text.
 */
#include "operations/listing_text.h"

#include <algorithm>
#include <cstdio>

#include "records/ratings.h"
#include "util/terminal_text.h"

namespace orvanel {

namespace {

// The role decides before the dictionary is asked: -4 gives "*4" in a pattern, "<4>" in a template
// and "?-4" in a plain sentence. Zero is a variable only in a pattern; elsewhere it gives "?0".
std::string TokenFor(const Brain& brain, int16_t id, SentenceRole role) {
  if (role == SentenceRole::kPattern && id <= 0) {
    return "*" + std::to_string(-id);
  }
  if (role == SentenceRole::kTemplate && id < 0) {
    return "<" + std::to_string(-id) + ">";
  }
  if (id >= 1 && id <= brain.word_count()) {
    return EscapeForTerminal(brain.WordText(id));
  }
  return "?" + std::to_string(id);
}

}  // namespace

int UsedWords(const Sentence& s) { return std::min<int>(s.count, kMaxWords); }

std::string RenderForListing(const Brain& brain, const Sentence& s,
                             SentenceRole role) {
  std::string text;
  const int used = UsedWords(s);
  for (int i = 0; i < used; ++i) {
    const std::string token = TokenFor(brain, s.words[i], role);
    // An empty token does not join, so it still gets its blank.
    const bool joins =
        !token.empty() &&
        (token[0] == '!' || token[0] == '.' || token[0] == '?') &&
        // "?6001" is a placeholder, not the punctuation mark "?".
        !(token[0] == '?' && token.size() > 1);
    if (i > 0 && !joins) text += ' ';
    text += token;
  }
  if (s.count > kMaxWords) {
    if (!text.empty()) text += ' ';
    text += "(count " + std::to_string(s.count) + ")";
  }
  return text;
}

std::string FormatRule(const Brain& brain, int64_t index,
                       const RuleRecord& rule) {
  return "#" + std::to_string(index) + "  " +
         RenderForListing(brain, rule.pattern, SentenceRole::kPattern) +
         "  =>  " +
         RenderForListing(brain, rule.response_template,
                          SentenceRole::kTemplate) +
         "   strength " + std::to_string(rule.strength);
}

std::string FormatHistoryRecord(const Brain& brain, int64_t index,
                                const HistoryRecord& rec) {
  char rating[16];
  // Pads short ratings to seven characters so the columns line up; snprintf cuts a longer name at
  // 15.
  std::snprintf(rating, sizeof rating, "%-7s", RatingName(rec.rating).c_str());
  std::string line =
      "#" + std::to_string(index) + "  " + rating + "  " +
      RenderForListing(brain, rec.input, SentenceRole::kPlain) + "  =>  " +
      RenderForListing(brain, rec.response, SentenceRole::kPlain);
  if (rec.alternate.count > 0) {
    line += "   alternate: " +
            RenderForListing(brain, rec.alternate, SentenceRole::kPlain);
  }
  line += "   id " + std::to_string(rec.response_id);
  return line;
}

}  // namespace orvanel
