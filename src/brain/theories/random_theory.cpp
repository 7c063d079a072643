#include "theories/random_theory.h"

#include <string_view>

#include "records/records.h"
#include "util/buffer_lease.h"
#include "util/random.h"

namespace orvanel {

namespace {

struct PronounSwapRow {
  std::string_view word;
  std::string_view replacement;
};

// Looked up in this order; the first row whose word matches applies.
constexpr PronounSwapRow kPronounSwaps[] = {
    {"i", "you"}, {"me", "you"}, {"you", "i"}, {"are", "am"}, {"am", "are"},
};

}  // namespace

RandomTheory::RandomTheory(const TheoryContext& context) : Theorizer(context) {
  id_ = kID;
}

void RandomTheory::Consider(Sentence input) {
  Randomize();
  input_ = input;
  surety_ = Random(120) + 1;
}

int16_t RandomTheory::RandomWord() const {
  return static_cast<int16_t>(Random(context_.words().word_count()) + 1);
}

Sentence RandomTheory::FreshSentence() const {
  Sentence s;
  s.count = static_cast<uint8_t>(Random(kMaxFreshWords) + 1);
  for (int p = 1; p <= s.count; ++p) s.SetWord(p, RandomWord());
  return s;
}

void RandomTheory::Mutate(Sentence& s) const {
  const int replacements = Random(s.count) + 1;
  for (int n = 0; n < replacements; ++n) {
    const int16_t word = RandomWord();  // the word is drawn before the place
    const int position = Random(s.count) + 1;
    // With Count 0 this writes position 1, beyond the end: s stays empty.
    s.SetWord(position, word);
  }
}

Sentence RandomTheory::MutatedAlternate() const {
  Sentence s = FreshSentence();
  HistorySource& history = context_.history();
  // The size is read once for all the tries: each read asks the operating
  // system, and a history with few alternates takes up to 100 tries.
  const int32_t records = history.HistoryCount();
  if (records <= 0) return s;
  // A history of no more records than there are tries is read whole, in
  // one call, which never reads more than the tries would one by one. A
  // record the read did not reach (the file shrank meanwhile) counts as
  // empty, as a failed read of it does.
  const bool read_whole = records <= kAlternateAttempts;
  const size_t whole_size =
      read_whole ? static_cast<size_t>(records) * kHistoryRecordSize : 0;
  BufferLease lease(whole_size);
  uint8_t* const whole = lease.Bytes(whole_size);
  const size_t records_read =
      read_whole ? history.ReadHistoryRecords(0, records, whole) : 0;
  const auto draw = [&](int32_t index) {
    if (!read_whole) return history.ReadHistory(index);
    if (static_cast<size_t>(index) >= records_read) return HistoryRecord{};
    return DecodeHistoryRecord(whole +
                               static_cast<size_t>(index) * kHistoryRecordSize);
  };
  for (int attempt = 0; attempt < kAlternateAttempts; ++attempt) {
    const HistoryRecord rec = draw(Random(records));
    if (rec.alternate.count > 0) {
      s = rec.alternate;
      Mutate(s);
      return s;
    }
  }
  return s;
}

Sentence RandomTheory::PronounSwap() const {
  Sentence s = input_;
  for (int p = 1; p <= s.count; ++p) {
    const std::string_view word = context_.words().WordText(s.Word(p));
    for (const PronounSwapRow& row : kPronounSwaps) {
      if (word != row.word) continue;
      if (const int id = context_.words().WordId(row.replacement); id > 0) {
        s.SetWord(p, static_cast<int16_t>(id));
      }
      break;
    }
  }
  return s;
}

Sentence RandomTheory::Response() {
  Randomize();
  const int mode = Random(11);
  if (mode <= 2) return FreshSentence();
  if (mode <= 5) {
    Sentence s = input_;
    Mutate(s);
    return s;
  }
  if (mode <= 9) return MutatedAlternate();
  return PronounSwap();
}

}  // namespace orvanel
