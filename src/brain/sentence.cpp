#include "sentence.h"

#include "coding.h"
#include "errors.h"
#include "records.h"

namespace orvanel {

void CheckWordPosition(int position) {
  if (position < 1 || position > kMaxWords) {
    ThrowOutOfRange("sentence position", position, 1, kMaxWords);
  }
}

int16_t TSentence::Word(int position) const {
  CheckWordPosition(position);
  return Words[static_cast<size_t>(position - 1)];
}

int16_t& TSentence::WordRef(int position) {
  CheckWordPosition(position);
  return Words[static_cast<size_t>(position - 1)];
}

TSentence TSentence::Of(std::initializer_list<int16_t> ids) {
  TSentence s;
  for (int16_t id : ids) {
    s.SetWord(s.Count + 1, id);
    ++s.Count;
  }
  return s;
}

bool SameSentence(const TSentence& a, const TSentence& b) {
  if (a.Count != b.Count) return false;
  for (int i = 1; i <= a.Count; ++i) {
    if (a.Word(i) != b.Word(i)) return false;
  }
  return true;
}

bool HasWord(int16_t id, const TSentence& s) {
  for (int i = 1; i <= s.Count; ++i) {
    if (s.Word(i) == id) return true;
  }
  return false;
}

int WordPosition(int16_t id, const TSentence& s) {
  int last = 0;
  for (int i = 1; i <= s.Count; ++i) {
    if (s.Word(i) == id) last = i;
  }
  return last;
}

void EncodeSentence(const TSentence& s, uint8_t* out) {
  out[sentence_layout::kCount] = s.Count;
  for (int i = 0; i < kMaxWords; ++i) {
    EncodeInt16(out + sentence_layout::WordOffset(i),
                s.Words[static_cast<size_t>(i)]);
  }
}

TSentence DecodeSentence(const uint8_t* in) {
  TSentence s;
  s.Count = in[sentence_layout::kCount];
  for (int i = 0; i < kMaxWords; ++i) {
    s.Words[static_cast<size_t>(i)] = StoredWord(in, i);
  }
  return s;
}

}  // namespace orvanel
