#include "word_filter.h"

#include <algorithm>
#include <sstream>

namespace orvanel::ui {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

WordFilter::WordFilter(const Brain& brain, const std::string& typed) {
  std::istringstream pieces(typed);
  std::string piece;
  const auto& words = brain.word_list().items();
  while (pieces >> piece) {
    piece = Lower(piece);
    IdSet ids;
    for (size_t i = 0; i < words.size() && i < kMaxDictionaryWords; ++i) {
      if (Lower(words[i]).find(piece) != std::string::npos) ids.set(i + 1);
    }
    if (ids.none()) matches_none_ = true;
    pieces_.push_back(ids);
  }
}

bool WordFilter::Matches(
    std::initializer_list<const Sentence*> sentences) const {
  if (matches_none_) return false;
  for (const IdSet& piece : pieces_) {
    bool found = false;
    for (const Sentence* s : sentences) {
      const int used = std::min<int>(s->count, kMaxWords);
      for (int i = 0; i < used && !found; ++i) {
        const int id = s->words[i];
        found = id >= 1 && id <= kMaxDictionaryWords && piece.test(id);
      }
      if (found) break;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace orvanel::ui
