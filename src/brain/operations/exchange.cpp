/*
 * Puts one question to the brain, copies the answer, and later stores, skips or forgets it as a
 * history record. The constructor does all the asking; after it, state_ only moves forward, from
 * kWaiting to kAdded or kSkipped, and from kAdded to kUndone. Add keeps the index and a copy of
 * the stored record, and Undo needs both to recognise its record. LastExchanges stands outside
 * that cycle and turns the tail of the stored history back into text.
 */
#include "operations/exchange.h"

#include <exception>
#include <set>
#include <utility>

#include "operations/history_forget.h"

namespace orvanel {

Exchange::Exchange(Brain& brain, std::string sentence, Ask ask)
    : brain_(&brain), sentence_(std::move(sentence)), ask_(ask) {
  const Sentence input = brain.TextToSentence(sentence_);
  if (ask == Ask::kBest) {
    brain.BestResponse(input);
    // Has to come before explanation() is copied below, or the copy would miss what this call
    // adds.
    brain.CompleteExplanation();
  } else {
    brain.WildResponse();
  }
  response_ = brain.SentenceToText(brain.response());
  surety_ = brain.surety();
  response_id_ = brain.response_id();
  explanation_ = brain.explanation();
}

AddOutcome Exchange::Add(uint8_t rating, std::string_view better_answer) {
  if (state_ != State::kWaiting) {
    AddOutcome repeated;
    repeated.status = AddStatus::kNotAddable;
    repeated.record = record_;
    switch (state_) {
      case State::kAdded:
        repeated.index = index_;
        repeated.reason = "already added as record #" + std::to_string(index_) +
                          "; nothing more was added";
        break;
      case State::kSkipped:
        repeated.reason = "this exchange was skipped; nothing was added";
        break;
      // Only kUndone gets here, since kWaiting was ruled out above.
      default:
        repeated.reason =
            "this exchange was added and undone; nothing was added";
        break;
    }
    return repeated;
  }
  AddOutcome outcome = brain_->AddToHistory(sentence_, response_, better_answer,
                                            rating, response_id_);
  if (outcome.added()) {
    state_ = State::kAdded;
    index_ = outcome.index;
    record_ = outcome.record;
    rating_ = rating;
    better_answer_ = std::string(better_answer);
  }
  return outcome;
}

bool Exchange::Skip() {
  if (state_ != State::kWaiting) return false;
  state_ = State::kSkipped;
  return true;
}

Exchange::UndoOutcome Exchange::Undo() {
  if (state_ != State::kAdded) {
    return {false, "this exchange holds no record to forget"};
  }
  const std::string number = "record #" + std::to_string(index_);
  if (!brain_->write_refusal().empty()) {
    return {false, brain_->write_refusal() + "; " + number + " stays"};
  }
  // The count is tested first so that ReadHistory is never asked for an index past the end: with
  // index_ 7 and 7 records left (0..6), the test stops there. The comparison then catches another
  // record that has moved into the slot.
  if (index_ >= brain_->HistoryCount() ||
      brain_->ReadHistory(index_) != record_) {
    return {false, number +
                       " is no longer this exchange's record; nothing was "
                       "forgotten"};
  }
  // A failure leaves state_ at kAdded, so Undo can be tried again.
  try {
    ForgetFromOpenHistory(*brain_, std::set<int64_t>{index_});
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
  state_ = State::kUndone;
  return {true, {}};
}

std::string AddMessage(const AddOutcome& outcome) {
  if (outcome.status == AddStatus::kNotAddable && !outcome.reason.empty()) {
    return outcome.reason;
  }
  return outcome.Message();
}

std::vector<PastExchange> LastExchanges(Brain& brain, int32_t count) {
  std::vector<PastExchange> past;
  const int32_t total = brain.HistoryCount();
  // With 10 records and count 3 this starts at 7 and reads 7, 8 and 9; with 2 records it starts at
  // 0 instead of going negative.
  const int32_t first = total > count ? total - count : 0;
  for (int32_t i = first; i < total; ++i) {
    const HistoryRecord rec = brain.ReadHistory(i);
    PastExchange exchange;
    exchange.index = i;
    try {
      exchange.sentence = brain.SentenceToText(rec.input);
      exchange.response = brain.SentenceToText(rec.response);
      exchange.better_answer = brain.SentenceToText(rec.alternate);
    } catch (const std::exception&) {
      // The result can therefore be shorter than count and its indexes can have gaps, so use
      // exchange.index, not the position in the vector.
      continue;  // a damaged record: the conversation shows the others
    }
    exchange.rating = rec.rating;
    exchange.response_id = rec.response_id;
    past.push_back(std::move(exchange));
  }
  return past;
}

}  // namespace orvanel
