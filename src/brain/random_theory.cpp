#include "random_theory.h"

#include <string_view>

#include "brain.h"
#include "buffer_lease.h"
#include "random.h"
#include "records.h"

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

TRandomTheory::TRandomTheory(TOrvanelBrain& brain) : TTheorizer(brain) {
  ID = kID;
}

void TRandomTheory::Consider(TSentence input) {
  Randomize();
  Input = input;
  Surety = Random(120) + 1;
}

int16_t TRandomTheory::RandomWord() const {
  return static_cast<int16_t>(Random(Brain.WordCount()) + 1);
}

TSentence TRandomTheory::FreshSentence() const {
  TSentence s;
  s.Count = static_cast<uint8_t>(Random(kMaxFreshWords) + 1);
  for (int p = 1; p <= s.Count; ++p) s.SetWord(p, RandomWord());
  return s;
}

void TRandomTheory::Mutate(TSentence& s) const {
  const int replacements = Random(s.Count) + 1;
  for (int n = 0; n < replacements; ++n) {
    const int16_t word = RandomWord();  // the word is drawn before the place
    const int position = Random(s.Count) + 1;
    // With Count 0 this writes position 1, beyond the end: s stays empty.
    s.SetWord(position, word);
  }
}

TSentence TRandomTheory::MutatedAlternate() const {
  TSentence s = FreshSentence();
  // The size is read once for all the tries: each read asks the operating
  // system, and a history with few alternates takes up to 100 tries.
  const int32_t records = Brain.HistoryCount();
  if (records <= 0) return s;
  // A history of no more records than there are tries is read whole, in
  // one call, which never reads more than the tries would one by one. A
  // record the read did not reach (the file shrank meanwhile) counts as
  // empty, as a failed read of it does.
  const bool read_whole = records <= kAlternateAttempts;
  const size_t whole_size =
      read_whole ? static_cast<size_t>(records) * kHistoryRecSize : 0;
  BufferLease lease(whole_size);
  uint8_t* const whole = lease.Bytes(whole_size);
  const size_t records_read =
      read_whole ? Brain.ReadHistoryRecords(0, records, whole) : 0;
  const auto draw = [&](int32_t index) {
    if (!read_whole) return Brain.GetHistory(index);
    if (static_cast<size_t>(index) >= records_read) return THistoryRec{};
    return DecodeHistoryRec(whole +
                            static_cast<size_t>(index) * kHistoryRecSize);
  };
  for (int attempt = 0; attempt < kAlternateAttempts; ++attempt) {
    const THistoryRec rec = draw(Random(records));
    if (rec.Alternate.Count > 0) {
      s = rec.Alternate;
      Mutate(s);
      return s;
    }
  }
  return s;
}

TSentence TRandomTheory::PronounSwap() const {
  TSentence s = Input;
  for (int p = 1; p <= s.Count; ++p) {
    const std::string_view word = Brain.Words(s.Word(p));
    for (const PronounSwapRow& row : kPronounSwaps) {
      if (word != row.word) continue;
      if (const int id = Brain.WordId(row.replacement); id > 0) {
        s.SetWord(p, static_cast<int16_t>(id));
      }
      break;
    }
  }
  return s;
}

TSentence TRandomTheory::GetResponse() {
  Randomize();
  const int mode = Random(11);
  if (mode <= 2) return FreshSentence();
  if (mode <= 5) {
    TSentence s = Input;
    Mutate(s);
    return s;
  }
  if (mode <= 9) return MutatedAlternate();
  return PronounSwap();
}

}  // namespace orvanel
