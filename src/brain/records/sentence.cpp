#include "records/sentence.h"

#include "util/coding.h"
#include "util/errors.h"

namespace orvanel {

void CheckWordPosition(int position) {
  if (position < 1 || position > kMaxWords) {
    ThrowOutOfRange("sentence position", position, 1, kMaxWords);
  }
}

int16_t Sentence::Word(int position) const {
  CheckWordPosition(position);
  return words[static_cast<size_t>(position - 1)];
}

int16_t& Sentence::WordRef(int position) {
  CheckWordPosition(position);
  return words[static_cast<size_t>(position - 1)];
}

Sentence Sentence::Of(std::initializer_list<int16_t> ids) {
  Sentence s;
  for (int16_t id : ids) {
    s.SetWord(s.count + 1, id);
    ++s.count;
  }
  return s;
}

bool SameSentence(const Sentence& a, const Sentence& b) {
  if (a.count != b.count) return false;
  for (int i = 1; i <= a.count; ++i) {
    if (a.Word(i) != b.Word(i)) return false;
  }
  return true;
}

bool HasWord(int16_t id, const Sentence& s) {
  for (int i = 1; i <= s.count; ++i) {
    if (s.Word(i) == id) return true;
  }
  return false;
}

int WordPosition(int16_t id, const Sentence& s) {
  int last = 0;
  for (int i = 1; i <= s.count; ++i) {
    if (s.Word(i) == id) last = i;
  }
  return last;
}

void EncodeSentence(const Sentence& s, uint8_t* out) {
  out[sentence_layout::kCount] = s.count;
  for (int i = 0; i < kMaxWords; ++i) {
    EncodeInt16(out + sentence_layout::WordOffset(i),
                s.words[static_cast<size_t>(i)]);
  }
}

Sentence DecodeSentence(const uint8_t* in) {
  Sentence s;
  s.count = in[sentence_layout::kCount];
  for (int i = 0; i < kMaxWords; ++i) {
    s.words[static_cast<size_t>(i)] = StoredWord(in, i);
  }
  return s;
}

}  // namespace orvanel
