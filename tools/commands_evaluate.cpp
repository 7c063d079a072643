// evaluate: how often the brain answers right, replaying its history (or a
// file) through a scratch brain, or answering a file read-only.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "commands.h"
#include "evaluation/evaluation.h"
#include "evaluation_output.h"
#include "interruption.h"
#include "json_output.h"
#include "number_options.h"
#include "plural.h"
#include "session.h"
#include "terminal_think.h"
#include "util/terminal_text.h"

namespace orvanel::cli {

namespace {

// These ranges serve twice: as the check when the command line is parsed and again in WholeNumber
// when the text is converted, so the two cannot disagree. Zero is a legal think interval, meaning
// never, while the curve interval starts at 1 because a point needs at least one exchange.
inline constexpr WholeNumberRange kThinkEveryRange = {0, INT32_MAX};
inline constexpr WholeNumberRange kCurveEveryRange = {1, INT32_MAX};
inline constexpr WholeNumberRange kMissesRange = {0, INT32_MAX};

// At most one of replay and against is set, which the option declarations enforce; with both empty
// the brain's own history is replayed. The numeric defaults are text so that they take the same
// conversion as typed values.
struct EvaluateOptions {
  std::string replay;              // an import-format file to replay, or empty
  std::string against;             // an import-format file to answer, or empty
  std::string think_every = "25";  // as typed: see number_options.h
  std::string curve_every = "25";
  std::string misses = "10";
  std::string tsv;  // where to write one row per exchange, or empty
  bool json = false;
  bool quiet = false;
};

// Draws the bar at most ten times a second, and clears it when it goes.
class ProgressShown {
 public:
  explicit ProgressShown(bool show) : show_(show) {}
  // A bar that was never drawn is not cleared, so a quiet or redirected run gets no stray control
  // output from here.
  ~ProgressShown() {
    if (drawn_) ClearProgressBar();
  }
  // A copy would carry drawn_ along and clear the bar a second time when destroyed.
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

  void Tell(size_t done, size_t total) {
    if (!show_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call draws at once, because drawn_ is still false. After that, calls less than 100
    // ms after the last drawing are dropped: calls at 0, 40, 99 and 100 ms draw at 0 and 100. The
    // last count told may therefore go undrawn.
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    DrawProgressBar("evaluating", static_cast<int64_t>(done),
                    static_cast<int64_t>(total));
  }

 private:
  const bool show_;
  bool drawn_ = false;
  // Holds a meaningful time only once drawn_ is true; Tell tests them in that order.
  std::chrono::steady_clock::time_point last_;
};

// The name messages give the file at `path`.
std::string FileName(const std::string& path) {
  return path == "-" ? "<stdin>" : path;
}

// Reads an import-format file for evaluation with a copy of `words`; a
// file with a bad line, or none to evaluate, ends the command as the
// import's refusal does.
EvaluationSource ReadFile(const std::string& path, const DictionaryImage& words,
                          const GlobalOptions& global,
                          const InterruptionLatch& latch) {
  const std::string name = FileName(path);
  ImportHooks hooks;
  // An empty reason lets the reading go on; a non-empty one comes back in file.stopped. The latch
  // is held by reference and must outlive the reading.
  hooks.stop_reason = [&latch] {
    return latch.signal() == 0 ? std::string()
                               : "interrupted by " + latch.SignalName();
  };
  FileSource file = SourceFromFile(path, name, words, ReadingOf(global), hooks);
  // Tested before the bad lines, so an interrupted reading exits with the signal's status even if
  // it had already met some.
  if (!file.stopped.empty()) {
    throw CommandInterrupted("evaluate: " + file.stopped, latch.ExitStatus());
  }
  if (!file.errors.empty()) {
    int64_t line = 0;
    std::string error;
    while (file.errors.Next(&line, &error)) {
      std::fprintf(stderr, "%s\n", EscapeForTerminal(error).c_str());
    }
    throw CommandError("evaluate: nothing evaluated: " +
                       Plural(static_cast<int64_t>(file.errors.size()),
                              "bad line", "bad lines"));
  }
  // Losses, unlike bad lines, do not end the command. The notice goes to standard error, leaving
  // standard output to the report.
  if (!file.losses.empty()) {
    std::fprintf(stderr, "%s: evaluate: %s\n", kToolName,
                 DescribeLosses(file.losses).c_str());
  }
  if (file.source.records.empty()) {
    throw CommandError("evaluate: " + name +
                       " holds no exchange; nothing to evaluate");
  }
  // The source is a member of a local, which a plain return would copy; the move spares copying
  // its records.
  return std::move(file.source);
}

// The brain's own history, read as a snapshot without the lock.
EvaluationSource ReadHistory(const GlobalOptions& global) {
  DataSession session = OpenSession(global, SessionKind::kReader);
  // Built while the session is open but used after it has ended, so the source must not refer back
  // to the session's brain.
  EvaluationSource source = SourceFromBrain(session.brain());
  session.Abandon();
  if (source.records.empty()) {
    throw CommandError(
        "evaluate: the history holds no exchange; nothing to evaluate "
        "(teach the brain, or import lessons, first)");
  }
  return source;
}

using OutputFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Opened before the run, so a path that cannot be written costs no run.
OutputFile OpenTsv(const std::string& path) {
  // Without --tsv the holder is null: RunEvaluate then skips the writing, and unique_ptr does not
  // call fclose on null.
  if (path.empty()) return OutputFile(nullptr, &std::fclose);
  OutputFile out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out) {
    throw CommandError(path + ": cannot write: " + std::strerror(errno));
  }
  return out;
}

void WriteTsv(const std::string& path, std::FILE* out,
              const EvaluationReport& report) {
  WriteReportTsv(report, out);
  // The flush brings a full disk to light here, since the result of the later fclose is discarded.
  // ferror also catches a write that failed earlier, inside WriteReportTsv.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw CommandError(path + ": cannot write: " + std::strerror(errno));
  }
}

// Runs the evaluation `options` ask for; std::nullopt when stopped.
std::optional<EvaluationReport> Evaluate(const GlobalOptions& global,
                                         const EvaluateOptions& options,
                                         const InterruptionLatch& latch,
                                         const EvaluationHooks& hooks) {
  EvaluationOptions run;
  run.think_every = WholeNumber(options.think_every, kThinkEveryRange);
  run.curve_every = WholeNumber(options.curve_every, kCurveEveryRange);
  if (!options.against.empty()) {
    // The file is read with this brain's dictionary, and the session stays open until
    // EvaluateAgainst has finished with the brain.
    DataSession session = OpenSession(global, SessionKind::kReader);
    const EvaluationSource source = ReadFile(
        options.against, session.brain().dictionary_image(), global, latch);
    std::optional<EvaluationReport> report =
        EvaluateAgainst(session.brain(), source, run, hooks);
    session.Abandon();
    return report;
  }
  if (!options.replay.empty()) {
    // A file replayed starts from no words at all, as a new brain would.
    const auto no_words = std::make_unique<DictionaryImage>();
    return Replay(ReadFile(options.replay, *no_words, global, latch), run,
                  hooks);
  }
  return Replay(ReadHistory(global), run, hooks);
}

int RunEvaluate(const GlobalOptions& global, const EvaluateOptions& options) {
  // Made before any file is opened or read, so a signal during those steps is latched too.
  const InterruptionLatch latch;
  const OutputFile tsv = OpenTsv(options.tsv);
  std::optional<EvaluationReport> report;
  {
    // The inner block destroys the bar before the report or a stop message is printed, and an
    // exception clears it on the way out. Standard error decides whether it shows, so piping the
    // report elsewhere does not hide it.
    ProgressShown bar(!options.quiet && ::isatty(STDERR_FILENO) != 0);
    EvaluationHooks hooks;
    hooks.stop = [&latch] { return latch.signal() != 0; };
    hooks.progress = [&bar](size_t done, size_t total) {
      bar.Tell(done, total);
    };
    report = Evaluate(global, options, latch, hooks);
  }
  // Only a stop during the evaluation itself arrives here as an empty report; one during the
  // reading of a file has already thrown from ReadFile.
  if (!report) {
    throw CommandInterrupted(
        "evaluate: stopped by " + latch.SignalName() + "; nothing was changed",
        latch.ExitStatus());
  }
  // Written before the report is printed, so a failed write ends the command with nothing on
  // standard output.
  if (tsv) WriteTsv(options.tsv, tsv.get(), *report);
  const auto misses =
      static_cast<size_t>(WholeNumber(options.misses, kMissesRange));
  if (options.json) {
    PrintJson(ReportJson(*report, misses));
  } else {
    MissNames names;
    if (!options.against.empty()) names.file = FileName(options.against);
    std::fputs(ReportTable(*report, names, misses).c_str(), stdout);
  }
  // A low hit rate is still a success: the exit status says that the evaluation ran, not how well
  // the brain did.
  return kExitOk;
}

}  // namespace

void AddEvaluateCommand(CommandSet& commands) {
  const GlobalOptions& global = commands.options();
  // The parser fills these fields and the callback reads them after this function has returned;
  // the callback's shared pointer keeps them alive until then.
  auto options = std::make_shared<EvaluateOptions>();
  CLI::App* evaluate = commands.Add(
      "evaluate",
      "Measure how often the brain answers right, in memory, changing no "
      "file: replay the history (or a file) exchange by exchange, asking "
      "each input before teaching it, or answer a file read-only",
      [&global, options] { return RunEvaluate(global, *options); });
  CLI::Option* replay =
      evaluate
          ->add_option("--replay", options->replay,
                       "Replay this import-format file (- for standard "
                       "input) instead of the history, from no words")
          ->type_name("FILE");
  CLI::Option* against =
      evaluate
          ->add_option("--against", options->against,
                       "Let the brain, read-only, answer every line of this "
                       "import-format file, and list the worst misses")
          ->type_name("FILE")
          ->excludes(replay);
  // Excluded with --against, which teaches nothing. The default of 25 does not trigger the
  // exclusion; only typing the option does.
  evaluate
      ->add_option("--think-every", options->think_every,
                   "Replay: think after every N exchanges taught, 0 never "
                   "(default: 25); a replay that thinks runs again without, "
                   "to show what Think adds")
      ->type_name("N")
      ->check(WholeNumberCheck(kThinkEveryRange))
      ->excludes(against);
  evaluate
      ->add_option("--curve-every", options->curve_every,
                   "The learning curve: a point after every K exchanges, "
                   "the hit rate over those K (default: 25)")
      ->type_name("K")
      ->check(WholeNumberCheck(kCurveEveryRange));
  evaluate
      ->add_option("--misses", options->misses,
                   "With --against: how many of the worst misses to list "
                   "(default: 10)")
      ->type_name("N")
      ->check(WholeNumberCheck(kMissesRange));
  // A - here is an ordinary file name, unlike in --replay and --against, where it means standard
  // input.
  evaluate
      ->add_option("--tsv", options->tsv,
                   "Also write one row per exchange to FILE: index, "
                   "input, answer, right answer, hit, overlap, theory "
                   "ID, surety")
      ->type_name("FILE");
  evaluate->add_flag("--json", options->json,
                     "Print the report as one JSON document");
  // Silences the bar alone; notices of losses and bad lines are still printed.
  evaluate->add_flag("--quiet,-q", options->quiet, "Draw no progress bar");
  evaluate->footer(
      "An exchange's right answer is its alternate, else its response when "
      "rated fair or good; other exchanges are not scored. A hit repeats "
      "the right answer's words; overlap is the share of words in common "
      "(F1). The same exchanges give the same report byte for byte; "
      "ORVANEL_RANDOM_SEED=N picks other random draws.");
}

}  // namespace orvanel::cli
