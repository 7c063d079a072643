// Evaluation: how often the brain answers right, and how that grows as it
// is taught, measured without touching the user's files.
//
// Both front ends ("orvanel-cli evaluate" and the knowledge window's
// Learning tab) call these functions and only show the report; neither
// scores an answer itself.
//
// Two ways to measure:
//
//   Replay   takes the exchanges in order. Before teaching exchange i it
//            asks a scratch brain that holds exchanges 0..i-1 (and the
//            rules of a Think run after every `think_every` taught
//            exchanges) for the answer to exchange i's input, scores it,
//            and then teaches exchange i as it was recorded. The scratch
//            brain lives in memory and in a private temporary directory
//            that is removed afterwards. When Think is on, the replay runs
//            a second time without Think, so the curve shows what Think
//            adds.
//   Against  the user's brain, read-only, answers each exchange of an
//            import-format file; nothing is taught.
//
// Scoring. An exchange's right answer is its alternate when it has one,
// else its response when rated fair or good; other exchanges are counted
// but not scored. An answer is a hit when its words equal the right
// answer's words (punctuation tokens aside); `overlap` is the F1 of the two
// word multisets, for near misses.
//
// Reproducible: under ORVANEL_RANDOM_SEED two runs give the same report.
// Threads: the functions below that take an EvaluationSource use nothing of
// the user's brain, so a window may run them on a worker thread; the
// source is taken on the brain's own thread.
#ifndef ORVANEL_BRAIN_EVALUATION_EVALUATION_H_
#define ORVANEL_BRAIN_EVALUATION_EVALUATION_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brain.h"

namespace orvanel {

// The exchanges to replay, with the words they are written in, copied out
// of a brain (or read from a file) so that the replay needs nothing else.
struct EvaluationSource {
  DictionaryImage dictionary;           // the words the records' ids name
  std::vector<HistoryRecord> records;   // in teaching order
  std::vector<int64_t> lines;           // 1-based file line of each record,
                                        // or its record number + 1
};

// Copies the brain's dictionary and its whole history. Brain's thread.
EvaluationSource SourceFromBrain(Brain& brain);

struct EvaluationOptions {
  // Replay: Think after every this many taught exchanges; 0 never thinks
  // (and runs once).
  int64_t think_every = 25;
  // The learning curve: a point after every this many exchanges, each the
  // hit rate over the last `curve_every` exchanges.
  int64_t curve_every = 25;
};

struct EvaluationHooks {
  // Asked between exchanges; true ends the run early (Cancel, Ctrl-C) and
  // the functions return std::nullopt.
  std::function<bool()> stop;
  // Told how many exchanges are done out of how many (both runs of a
  // replay counted), every few exchanges.
  std::function<void(size_t done, size_t total)> progress;
};

// One exchange as it was asked and scored.
struct ScoredExchange {
  int64_t index = 0;  // 0-based, in teaching order
  int64_t line = 0;   // as EvaluationSource::lines
  std::string input;
  std::string answer;        // what the brain said
  std::string right_answer;  // empty when not scored
  bool scored = false;
  bool hit = false;
  double overlap = 0;  // F1 of the words, 0..1
  int32_t theory_id = 0;  // the ID the answering theory reported
  int32_t surety = 0;
};

struct TheoryTally {
  int32_t id = 0;         // the theory's registry ID (100, 200, 300, 4000)
  std::string name;       // its short name
  int64_t answers = 0;    // exchanges it answered
  int64_t scored = 0;     // of those, how many were scored
  int64_t hits = 0;
};

// The scored answers whose surety lies in [low, high], per theory.
struct SuretyBand {
  int32_t theory_id = 0;
  int32_t low = 0;
  int32_t high = 0;
  int64_t scored = 0;
  int64_t hits = 0;
};

struct CurvePoint {
  int64_t taught = 0;  // exchanges taught when the point was taken
  std::optional<double> hit_rate;  // none when no exchange was scored
  // Replay only: the same, from the run without Think.
  std::optional<double> hit_rate_without_think;
};

struct EvaluationReport {
  enum class Kind { kReplay, kAgainst };
  Kind kind = Kind::kReplay;
  int64_t think_every = 0;
  int64_t exchanges = 0;
  int64_t scored = 0;
  int64_t hits = 0;
  std::vector<TheoryTally> by_theory;  // registry order
  std::vector<SuretyBand> by_surety;
  std::vector<CurvePoint> curve;
  // Every exchange of the run (with Think, for a replay), in order.
  std::vector<ScoredExchange> exchanges_scored;
};

// Replays `source`. Returns std::nullopt when stopped through the hooks.
std::optional<EvaluationReport> Replay(const EvaluationSource& source,
                                       const EvaluationOptions& options,
                                       const EvaluationHooks& hooks = {});

// `brain` (read-only: nothing is added, saved or thought) answers every
// exchange of `source`. Returns std::nullopt when stopped.
std::optional<EvaluationReport> EvaluateAgainst(
    Brain& brain, const EvaluationSource& source,
    const EvaluationOptions& options, const EvaluationHooks& hooks = {});

// The scored exchanges that missed, worst first (least overlap, then file
// order), at most `count` of them.
std::vector<ScoredExchange> WorstMisses(const EvaluationReport& report,
                                        size_t count);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_EVALUATION_H_
