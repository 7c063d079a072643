#include "evaluation/evaluation.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "evaluation/answer_scoring.h"
#include "evaluation/evaluation_tally.h"
#include "evaluation/memory_history.h"
#include "evaluation/scratch_directory.h"
#include "theory_registry.h"
#include "util/random.h"

namespace orvanel {

namespace {

// Progress is told after every this many exchanges, and after the last.
constexpr size_t kProgressStep = 8;

// What a curve_every below 1 stands for.
constexpr int64_t kDefaultCurveEvery = 25;

bool Stopped(const EvaluationHooks& hooks) {
  return hooks.stop && hooks.stop();
}

void Tell(const EvaluationHooks& hooks, size_t done, size_t total) {
  if (hooks.progress && (done % kProgressStep == 0 || done == total)) {
    hooks.progress(done, total);
  }
}

// The seed of every run's own generator when the process has none: the
// same exchanges give the same report, in the window as in the tool.
constexpr uint64_t kEvaluationSeed = 0x0E7A1;

// A run draws from a generator of its own, seeded alike for every run, so
// it repeats itself whatever ran before it, and draws nothing from the
// generator the user's brain answers with (a window's replay runs beside
// the user's chat). ORVANEL_RANDOM_SEED (RandomSeed) picks another seed.
uint64_t RunSeed() { return RandomSeed().value_or(kEvaluationSeed); }

// Asks `brain` for the answer to `rec`'s input and scores it; `index` and
// `line` say which exchange it is.
ScoredExchange AskAndScore(Brain& brain, const HistoryRecord& rec, size_t index,
                           int64_t line) {
  brain.BestResponse(rec.input);
  ScoredExchange e;
  e.index = static_cast<int64_t>(index);
  e.line = line;
  e.input = brain.SentenceToText(rec.input);
  e.answer = brain.SentenceToText(brain.response());
  e.theory_id = brain.response_id();
  e.surety = brain.surety();
  const Sentence right = RightAnswer(rec);
  const AnswerScore score =
      ScoreAnswer(brain.dictionary_image(), brain.response(), right);
  e.scored = score.scored;
  e.hit = score.hit;
  e.overlap = score.overlap;
  if (score.scored) e.right_answer = brain.SentenceToText(right);
  return e;
}

// The theories `options` ask for.
Brain::TheorizerFactory TheoriesOf(const EvaluationOptions& options) {
  if (options.theories) return options.theories;
  return [](Brain& brain) {
    return MakeRegisteredTheories(brain.theory_context());
  };
}

// The brain a replay teaches: the theories over a history in memory, a
// copy of the source's words, and its rules in a directory of its own.
struct ReplayBrain {
  ReplayBrain(const EvaluationSource& source,
              const Brain::TheorizerFactory& theories)
      : brain(directory.path(), theories) {
    brain.ReadHistoryFrom(&history);
    brain.UseDictionary(source.dictionary);
    history.Reserve(source.records.size());
  }

  ScratchDirectory directory;
  MemoryHistory history;
  Brain brain;
};

using Run = std::vector<ScoredExchange>;

// Runs `brain`'s Think on a second thread while this one asks hooks.stop
// every few milliseconds, so that a long Think ends at its next step once
// a stop is asked for. Returns true when it was stopped.
// Think draws from the run's `stream`, on whichever thread.
bool ThinkUnlessStopped(Brain& brain, RandomStream& stream,
                        const EvaluationHooks& hooks) {
  if (!hooks.stop) {
    brain.Think();
    return false;
  }
  brain.stop_flag() = false;
  std::future<void> thinking =
      std::async(std::launch::async, [&brain, &stream] {
        const DrawFrom draws(stream);
        brain.Think();
      });
  bool stopped = false;
  while (thinking.wait_for(std::chrono::milliseconds(10)) !=
         std::future_status::ready) {
    if (!stopped && hooks.stop()) {
      stopped = true;
      brain.stop_flag() = true;
    }
  }
  thinking.get();  // raises what Think raised
  return stopped;
}

// One run of a replay, counting its exchanges in the progress from
// `done_before` on; std::nullopt when stopped.
std::optional<Run> ReplayRun(const EvaluationSource& source,
                             const EvaluationOptions& options,
                             int64_t think_every, const EvaluationHooks& hooks,
                             size_t done_before, size_t total) {
  RandomStream stream(RunSeed());
  const DrawFrom draws(stream);
  ReplayBrain scratch(source, TheoriesOf(options));
  Run run;
  run.reserve(source.records.size());
  const auto every = static_cast<size_t>(std::max<int64_t>(think_every, 0));
  for (size_t i = 0; i < source.records.size(); ++i) {
    if (Stopped(hooks)) return std::nullopt;
    if (every > 0 && i > 0 && i % every == 0 &&
        ThinkUnlessStopped(scratch.brain, stream, hooks)) {
      return std::nullopt;
    }
    const int64_t line =
        i < source.lines.size() ? source.lines[i] : static_cast<int64_t>(i) + 1;
    run.push_back(AskAndScore(scratch.brain, source.records[i], i, line));
    scratch.history.Append(source.records[i]);
    Tell(hooks, done_before + i + 1, total);
  }
  return run;
}

// The report of `run`; `without_think` gives the curve's second rates.
EvaluationReport Assemble(EvaluationReport::Kind kind,
                          const EvaluationOptions& options, Run run,
                          const Run* without_think) {
  EvaluationReport report;
  report.kind = kind;
  report.think_every = kind == EvaluationReport::Kind::kReplay
                           ? std::max<int64_t>(options.think_every, 0)
                           : 0;
  report.exchanges = static_cast<int64_t>(run.size());
  for (const ScoredExchange& e : run) {
    report.scored += e.scored ? 1 : 0;
    report.hits += e.hit ? 1 : 0;
  }
  report.by_theory = TallyByTheory(run);
  report.by_surety = TallyBySurety(run);
  if (kind == EvaluationReport::Kind::kReplay) {
    const int64_t every =
        options.curve_every > 0 ? options.curve_every : kDefaultCurveEvery;
    report.curve_every = every;
    report.curve = LearningCurve(run, without_think, every);
  }
  report.exchanges_scored = std::move(run);
  return report;
}

// `rec` (in `from`'s words) in the words of `to`, which gains any it lacks.
HistoryRecord InWordsOf(const Brain& from, Brain& to,
                        const HistoryRecord& rec) {
  HistoryRecord out = rec;
  out.input = to.TextToSentence(from.SentenceToText(rec.input));
  out.response = to.TextToSentence(from.SentenceToText(rec.response));
  out.alternate = to.TextToSentence(from.SentenceToText(rec.alternate));
  return out;
}

}  // namespace

std::optional<EvaluationReport> Replay(const EvaluationSource& source,
                                       const EvaluationOptions& options,
                                       const EvaluationHooks& hooks) {
  const bool thinks = options.think_every > 0;
  const size_t n = source.records.size();
  const size_t total = thinks ? 2 * n : n;
  // One run after the other, never side by side: they share the generator.
  std::optional<Run> with =
      ReplayRun(source, options, options.think_every, hooks, 0, total);
  if (!with) return std::nullopt;
  std::optional<Run> without;
  if (thinks) {
    without = ReplayRun(source, options, 0, hooks, n, total);
    if (!without) return std::nullopt;
  }
  const Run* second = thinks ? &*without : &*with;
  return Assemble(EvaluationReport::Kind::kReplay, options, *with, second);
}

std::optional<EvaluationReport> EvaluateAgainst(
    Brain& brain, const EvaluationSource& source,
    const EvaluationOptions& options, const EvaluationHooks& hooks) {
  Brain reader("", Brain::TheorizerFactory{});
  reader.RefuseWrites("an evaluation writes nothing");
  reader.UseDictionary(source.dictionary);
  Brain scratch(brain.files().directory, TheoriesOf(options));
  scratch.RefuseWrites("an evaluation writes nothing");
  scratch.ReadHistoryFrom(&brain);
  scratch.UseDictionary(brain.dictionary_image());
  RandomStream stream(RunSeed());
  const DrawFrom draws(stream);
  Run run;
  const size_t n = source.records.size();
  run.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (Stopped(hooks)) return std::nullopt;
    const int64_t line =
        i < source.lines.size() ? source.lines[i] : static_cast<int64_t>(i) + 1;
    run.push_back(AskAndScore(
        scratch, InWordsOf(reader, scratch, source.records[i]), i, line));
    Tell(hooks, i + 1, n);
  }
  return Assemble(EvaluationReport::Kind::kAgainst, options, std::move(run),
                  nullptr);
}

std::vector<ScoredExchange> WorstMisses(const EvaluationReport& report,
                                        size_t count) {
  std::vector<ScoredExchange> misses;
  for (const ScoredExchange& e : report.exchanges_scored) {
    if (e.scored && !e.hit) misses.push_back(e);
  }
  std::stable_sort(misses.begin(), misses.end(),
                   [](const ScoredExchange& a, const ScoredExchange& b) {
                     return a.overlap < b.overlap;
                   });
  if (misses.size() > count) misses.resize(count);
  return misses;
}

}  // namespace orvanel
