// Exchange: one turn of a conversation with the brain, from the question
// to the record it became (or did not).
//
// The conversation window asks the brain through an Exchange, and so may
// any other front end that talks in turns, so they share one set of rules:
//
//   - An exchange is made by asking (Ask): the sentence is tokenised, the
//     brain gives its Best or Wild Response, and the exchange keeps its
//     own copy of the sentence, the answer, the surety, the response ID and
//     the brain's explanation. Nothing later (a box edited, another
//     question asked) changes what it will store.
//   - It waits for its rating. Add stores it at most once, with the rating
//     and an optional better answer, through Brain::AddToHistory; a failed
//     add leaves it waiting so the user can try again. Skip ends it without
//     storing anything. Once added or skipped, a further Add does nothing
//     and says so.
//   - The exchange added last can be undone: its record is forgotten the
//     way every record is forgotten (ForgetHistoryRecords, which rewrites
//     the history safely), and only while the record at its index is still
//     the one it added.
//
// The words a front end shows under an answer and after an add come from
// the brain too (conversation_text.h), so every front end words them alike.
//
// An exchange refers to the brain it asked, which must outlive it. The
// brain's rules on threads apply: one thread at a time, none while Think
// runs.
#ifndef ORVANEL_BRAIN_OPERATIONS_EXCHANGE_H_
#define ORVANEL_BRAIN_OPERATIONS_EXCHANGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brain.h"
#include "history/history_add.h"
#include "records/records.h"
#include "response_explanation.h"

namespace orvanel {

class Exchange {
 public:
  enum class Ask { kBest, kWild };
  enum class State {
    kWaiting,  // answered, waiting for its rating
    kAdded,    // stored as record index()
    kSkipped,  // ended without storing
    kUndone,   // stored, then forgotten again
  };

  // Asks `brain` about `sentence` (its words join the dictionary): a Best
  // Response with every theory's answer in the explanation, or a Wild
  // Response, for which the sentence only brings its words in. Errors of
  // the theories (a damaged rules file) pass out unchanged.
  Exchange(Brain& brain, std::string sentence, Ask ask);

  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  Exchange(Exchange&&) = default;

  const std::string& sentence() const { return sentence_; }
  const std::string& response() const { return response_; }
  int32_t surety() const { return surety_; }
  int32_t response_id() const { return response_id_; }
  Ask ask() const { return ask_; }
  // Why the brain answered so, as it said right after this question.
  const ResponseExplanation& explanation() const { return explanation_; }

  State state() const { return state_; }
  bool waiting() const { return state_ == State::kWaiting; }

  // Once added (and after an undo): the record's 0-based index; -1 before.
  int32_t index() const { return index_; }
  // After Add: the rating and better answer it was stored with.
  uint8_t rating() const { return rating_; }
  const std::string& better_answer() const { return better_answer_; }

  // Stores the exchange with `rating` and `better_answer` (may be empty),
  // when it is waiting. Returns the brain's outcome; a failure leaves the
  // exchange waiting. When it is not waiting, nothing is stored and the
  // outcome is kNotAddable with a reason saying why (AddMessage words it).
  AddOutcome Add(uint8_t rating, std::string_view better_answer);

  // Ends a waiting exchange without storing it; false when it was not
  // waiting.
  bool Skip();

  struct UndoOutcome {
    bool undone = false;
    std::string reason;  // when not undone: why, in a sentence
  };

  // Forgets the record this exchange added, when it is still the record
  // at its index, by way of ForgetHistoryRecords; the brain's history is
  // closed for the rewrite and opened again. REQUIRES: the caller holds
  // the data directory's lock (a session that writes). Never raises: a
  // refusal (the history damaged or shared, the record gone or changed,
  // the brain writing nothing) comes back as the reason, and the history
  // is left as it was.
  UndoOutcome Undo();

 private:
  Brain* brain_;
  std::string sentence_;
  std::string response_;
  int32_t surety_ = 0;
  int32_t response_id_ = 0;
  Ask ask_;
  ResponseExplanation explanation_;

  State state_ = State::kWaiting;
  int32_t index_ = -1;
  HistoryRecord record_;
  uint8_t rating_ = kNeutral;
  std::string better_answer_;
};

// What a user is told about `outcome` of Exchange::Add when nothing was
// stored: the exchange's own reason for a repeated Add, otherwise the
// brain's AddOutcome::Message().
std::string AddMessage(const AddOutcome& outcome);

// One exchange of the history as a front end shows it.
struct PastExchange {
  int32_t index = 0;
  std::string sentence;
  std::string response;
  std::string better_answer;
  uint8_t rating = kNeutral;
  int32_t response_id = 0;
};

// The last `count` records of `brain`'s history (fewer when it holds
// fewer), oldest first, in words.
std::vector<PastExchange> LastExchanges(Brain& brain, int32_t count);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_EXCHANGE_H_
