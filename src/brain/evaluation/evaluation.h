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
// Reproducible: under ORVANEL_RANDOM_SEED (SeedRandom) two runs give the
// same report; each run of a replay seeds the generator again with the
// seed first, so the runs with and without Think draw alike.
// Threads: the functions below that take an EvaluationSource use nothing of
// the user's brain, so a window may run them on a worker thread; the
// source is taken on the brain's own thread.
#ifndef ORVANEL_BRAIN_EVALUATION_EVALUATION_H_
#define ORVANEL_BRAIN_EVALUATION_EVALUATION_H_

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "brain.h"
#include "operations/history_import.h"
#include "operations/typed_input.h"
#include "util/line_spool.h"

namespace orvanel {

// The exchanges to replay, with the words they are written in, copied out
// of a brain (or read from a file) so that the replay needs nothing else.
struct EvaluationSource {
  DictionaryImage dictionary;          // the words the records' ids name
  std::vector<HistoryRecord> records;  // in teaching order
  std::vector<int64_t> lines;          // 1-based file line of each record,
                                       // or its record number + 1
};

// Copies the brain's dictionary and its whole history (as many records as
// HistoryCount() says; for a read-only history, its snapshot). Brain's
// thread.
EvaluationSource SourceFromBrain(Brain& brain);

// An import-format file (history_lines.h) read for evaluation.
struct FileSource {
  EvaluationSource source;  // its good lines, numbered by their file line
  // "<name>:<line>: <reason>" for each bad line, worded as the import
  // words them; any at all means the file is not to be evaluated.
  LineSpool errors;
  // The good lines that are not read in full (they are evaluated as read).
  ImportLosses losses;
  // The hooks' stop_reason ended the reading early: its answer.
  std::string stopped;
};

// Reads the file at `path` ("-" for standard input) as the import checks
// it (CheckImportFile, named `name` in the messages) and makes its records
// with a copy of `words`, which gains the file's new words; the caller's
// dictionary is not touched. Pass the brain's dictionary to evaluate the
// file against that brain, an empty one to replay it afresh. Raises
// IoError as CheckImportFile does.
FileSource SourceFromFile(const std::string& path, const std::string& name,
                          const DictionaryImage& words,
                          TextReading reading = TextReading::kExact,
                          const ImportHooks& hooks = {});

struct EvaluationOptions {
  // Replay: Think after every this many taught exchanges; 0 never thinks
  // (and runs once).
  int64_t think_every = 25;
  // The learning curve: a point after every this many exchanges, each the
  // hit rate over the last `curve_every` exchanges; below 1 counts as 25.
  int64_t curve_every = 25;
  // The theories of the scratch brains, made over each one; empty: the
  // registry's, as a standard brain has. For tests that must know every
  // answer in advance.
  Brain::TheorizerFactory theories;
};

struct EvaluationHooks {
  // Asked between exchanges; true ends the run early (Cancel, Ctrl-C) and
  // the functions return std::nullopt. A replay's Think, once begun, runs
  // to its end first.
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
  double overlap = 0;     // F1 of the words, 0..1
  int32_t theory_id = 0;  // the ID the answering theory reported
  int32_t surety = 0;
};

// The answers of one registered theory. A rule's answer (ID 4000 + the
// rule's number) counts for the rules theory, 4000: every answer counts for
// the registry entry of the highest ID not above its own. An answer under
// an ID below every entry (no theory answered: ID 0) has a tally of its
// own, named "none", after the registry's.
struct TheoryTally {
  int32_t id = 0;       // the theory's registry ID (100, 200, 300, 4000)
  std::string name;     // its short name
  int64_t answers = 0;  // exchanges it answered
  int64_t scored = 0;   // of those, how many were scored
  int64_t hits = 0;
};

// The scored answers whose surety lies in [low, high], per theory: is a
// surer answer more often right? The bands are fixed, so that reports
// compare (kSuretyBands):
//
//   ..0        a fuzzy match the ratings weigh down (or no answer)
//   1..60      the random theory's lower half
//   61..120    its upper half, and the weakest fuzzy matches
//   121..200   rules of strength 1 to 8 (surety strength * 10 + 120)
//   201..400   rules of strength 9 to 28, good fuzzy matches
//   401..      the strongest
//
// by_surety lists, theory by theory in registry order, the bands that
// hold a scored answer, lowest first.
struct SuretyBand {
  int32_t theory_id = 0;
  int32_t low = 0;
  int32_t high = 0;
  int64_t scored = 0;
  int64_t hits = 0;
};

struct SuretyRange {
  int32_t low;
  int32_t high;
};
inline constexpr SuretyRange kSuretyBands[] = {
    {INT32_MIN, 0}, {1, 60},    {61, 120},
    {121, 200},     {201, 400}, {401, INT32_MAX}};

// A point of the learning curve: the hit rate over the `curve_every`
// exchanges before it (over fewer for a last point after a partial
// stretch). A replay takes one after every curve_every exchanges and one
// after the last; a run against a file has no curve (nothing is taught).
struct CurvePoint {
  int64_t taught = 0;              // exchanges taught when the point was taken
  std::optional<double> hit_rate;  // none when no exchange was scored
  // Replay only: the same, from the run without Think (with think_every 0
  // the one run is that run, and both rates are equal).
  std::optional<double> hit_rate_without_think;
};

struct EvaluationReport {
  enum class Kind { kReplay, kAgainst };
  Kind kind = Kind::kReplay;
  int64_t think_every = 0;
  int64_t curve_every = 0;  // the curve's stretch, as used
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
// exchange of `source`. Its theories answer over its history and its
// rules file, in a scratch brain of its directory that writes nothing and
// holds a copy of its dictionary; the exchanges' sentences are read again
// into that copy, so `source` may be in any dictionary. Returns
// std::nullopt when stopped.
std::optional<EvaluationReport> EvaluateAgainst(
    Brain& brain, const EvaluationSource& source,
    const EvaluationOptions& options, const EvaluationHooks& hooks = {});

// The scored exchanges that missed, worst first (least overlap, then file
// order), at most `count` of them.
std::vector<ScoredExchange> WorstMisses(const EvaluationReport& report,
                                        size_t count);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_EVALUATION_EVALUATION_H_
