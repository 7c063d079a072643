// LearningRunner: runs the brain's Replay (evaluation/evaluation.h) on a
// worker thread, so the knowledge window stays responsive and Cancel can
// reach it.
//
// Start() takes an EvaluationSource the caller copied out of the brain on
// the brain's thread (SourceFromBrain); the worker owns that copy and
// touches nothing else of the program, so the user's brain and files are
// free while it runs (the replay works in a scratch brain of its own).
// While the replay runs the runner reports its progress with Progressed()
// every `kProgressIntervalMs` when it moved; when it has returned, with a
// report, stopped through Cancel() or by an exception, the runner joins
// the thread and emits Finished(). Both signals are emitted on the thread
// that owns the runner (the UI thread); outcome(), report() and error()
// then say how the run ended.
//
// The destructor cancels a running replay and waits for it: the replay
// asks for the stop between exchanges, so that wait is at most one
// exchange's work. UI thread only, apart from the worker itself.
#ifndef ORVANEL_UI_LEARNING_RUNNER_H_
#define ORVANEL_UI_LEARNING_RUNNER_H_

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "evaluation/evaluation.h"

namespace orvanel::ui {

class LearningRunner : public QObject {
  Q_OBJECT

 public:
  static constexpr int kProgressIntervalMs = 100;

  // What runs on the worker: Replay, or a stand-in a test gives.
  using ReplayFunction = std::function<std::optional<EvaluationReport>(
      const EvaluationSource&, const EvaluationOptions&,
      const EvaluationHooks&)>;

  enum class Outcome { kNone, kDone, kCancelled, kFailed };

  explicit LearningRunner(QObject* parent = nullptr);
  ~LearningRunner() override;

  LearningRunner(const LearningRunner&) = delete;
  LearningRunner& operator=(const LearningRunner&) = delete;

  // Replaces Replay with `replay` for the runs started from now on.
  void SetReplay(ReplayFunction replay) { replay_ = std::move(replay); }

  // Replays `source` with `options` on a worker thread.
  // REQUIRES: !IsRunning().
  void Start(EvaluationSource source, EvaluationOptions options);

  // True from Start() until Finished() has been emitted.
  bool IsRunning() const { return worker_.joinable(); }

  // Asks the running replay to stop at its next look between exchanges;
  // it then ends as kCancelled. Does nothing when none runs.
  void Cancel() { stop_ = true; }

  // Blocks until the running replay has returned, then emits Finished().
  // Does nothing when none runs.
  void WaitForFinished();

  // How the last finished run ended; kNone before the first.
  Outcome outcome() const { return outcome_; }
  // The last finished run's report, when it ended as kDone.
  const std::optional<EvaluationReport>& report() const { return report_; }
  // What the last run raised, when it ended as kFailed.
  const QString& error() const { return error_; }
  // How long the last finished run took, in milliseconds.
  qint64 elapsed_ms() const { return elapsed_ms_; }

 signals:
  void Progressed(qint64 done, qint64 total);
  void Finished();

 private:
  void FinishRun(uint64_t run);
  void ReportProgress();

  ReplayFunction replay_;
  std::thread worker_;
  uint64_t runs_ = 0;  // number of Start() calls so far
  std::atomic<bool> stop_ = false;
  std::atomic<int64_t> done_ = 0;
  std::atomic<int64_t> total_ = 0;
  int64_t reported_done_ = -1;
  // Written by the worker before it ends, read after the join.
  std::optional<EvaluationReport> result_;
  QString failure_;
  bool failed_ = false;

  Outcome outcome_ = Outcome::kNone;
  std::optional<EvaluationReport> report_;
  QString error_;
  qint64 elapsed_ms_ = 0;
  QElapsedTimer clock_;
  QTimer progress_timer_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_LEARNING_RUNNER_H_
