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
// Reproducible: the same exchanges give the same report, byte for byte,
// in the window as in the tool. Each run (a replay's with and without
// Think, a held-out run) draws from a random stream of its own
// (util/random.h), seeded alike: with the process's seed under
// ORVANEL_RANDOM_SEED (SeedRandom), else with a fixed one. A run so draws
// nothing from the generator the user's brain answers with, even when it
// runs on a worker thread beside the user's chat.
// Threads: Replay uses nothing of the user's brain, so a window may run it
// on a worker thread once the source is taken (on the brain's thread);
// EvaluateAgainst reads the brain, so it runs where the brain may be used.
// Both draw from the process-wide generator: a seeded report repeats only
// when nothing else draws meanwhile.
//
// Errors: a damaged record (RangeError), the theories' file errors and a
// scratch directory that cannot be made (IoError) pass out; the scratch
// directory is removed all the same.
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
#include "evaluation/evaluation_report.h"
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
  // the functions return std::nullopt. While a replay thinks, it is asked
  // every few milliseconds from the replay's thread (Think runs on a second
  // one meanwhile), and Think ends at its next step.
  std::function<bool()> stop;
  // Told how many exchanges are done out of how many (both runs of a
  // replay counted), every few exchanges.
  std::function<void(size_t done, size_t total)> progress;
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
