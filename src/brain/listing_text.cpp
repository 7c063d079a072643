#include "listing_text.h"

#include <algorithm>
#include <cstdio>

#include "ratings.h"
#include "terminal_text.h"

namespace orvanel {

namespace {

std::string TokenFor(const TOrvanelBrain& brain, int16_t id,
                     SentenceRole role) {
  if (role == SentenceRole::kPattern && id <= 0) {
    return "*" + std::to_string(-id);
  }
  if (role == SentenceRole::kTemplate && id < 0) {
    return "<" + std::to_string(-id) + ">";
  }
  if (id >= 1 && id <= brain.WordCount()) {
    return EscapeForTerminal(brain.Words(id));
  }
  return "?" + std::to_string(id);
}

}  // namespace

int UsedWords(const TSentence& s) { return std::min<int>(s.Count, kMaxWords); }

std::string RenderForListing(const TOrvanelBrain& brain, const TSentence& s,
                             SentenceRole role) {
  std::string text;
  const int used = UsedWords(s);
  for (int i = 0; i < used; ++i) {
    const std::string token = TokenFor(brain, s.Words[i], role);
    const bool joins =
        !token.empty() &&
        (token[0] == '!' || token[0] == '.' || token[0] == '?') &&
        // "?6001" is a placeholder, not the punctuation mark "?".
        !(token[0] == '?' && token.size() > 1);
    if (i > 0 && !joins) text += ' ';
    text += token;
  }
  if (s.Count > kMaxWords) {
    if (!text.empty()) text += ' ';
    text += "(count " + std::to_string(s.Count) + ")";
  }
  return text;
}

std::string FormatRule(const TOrvanelBrain& brain, int64_t index,
                       const TRuleRec& rule) {
  return "#" + std::to_string(index) + "  " +
         RenderForListing(brain, rule.Pattern, SentenceRole::kPattern) +
         "  =>  " +
         RenderForListing(brain, rule.Template, SentenceRole::kTemplate) +
         "   strength " + std::to_string(rule.Strength);
}

std::string FormatHistoryRecord(const TOrvanelBrain& brain, int64_t index,
                                const THistoryRec& rec) {
  char rating[16];
  std::snprintf(rating, sizeof rating, "%-7s", RatingName(rec.Rating).c_str());
  std::string line =
      "#" + std::to_string(index) + "  " + rating + "  " +
      RenderForListing(brain, rec.Input, SentenceRole::kPlain) + "  =>  " +
      RenderForListing(brain, rec.Response, SentenceRole::kPlain);
  if (rec.Alternate.Count > 0) {
    line += "   alternate: " +
            RenderForListing(brain, rec.Alternate, SentenceRole::kPlain);
  }
  line += "   id " + std::to_string(rec.ResponseID);
  return line;
}

}  // namespace orvanel
