#include "learning_runner.h"

#include <exception>
#include <utility>

namespace orvanel::ui {

LearningRunner::LearningRunner(QObject* parent)
    : QObject(parent),
      replay_([](const EvaluationSource& source,
                 const EvaluationOptions& options,
                 const EvaluationHooks& hooks) {
        return Replay(source, options, hooks);
      }) {
  progress_timer_.setInterval(kProgressIntervalMs);
  connect(&progress_timer_, &QTimer::timeout, this,
          &LearningRunner::ReportProgress);
}

LearningRunner::~LearningRunner() {
  if (!IsRunning()) return;
  stop_ = true;
  // Nobody may be told any more; the worker only needs to end.
  worker_.join();
}

void LearningRunner::Start(EvaluationSource source, EvaluationOptions options) {
  Q_ASSERT(!IsRunning());
  stop_ = false;
  done_ = 0;
  total_ = 0;  // unknown until the replay's first report
  reported_done_ = -1;
  result_.reset();
  failure_.clear();
  failed_ = false;
  const uint64_t run = ++runs_;
  clock_.start();
  worker_ = std::thread([this, run, source = std::move(source), options] {
    EvaluationHooks hooks;
    hooks.stop = [this] { return stop_.load(); };
    hooks.progress = [this](size_t done, size_t total) {
      total_ = static_cast<int64_t>(total);
      done_ = static_cast<int64_t>(done);
    };
    try {
      result_ = replay_(source, options, hooks);
    } catch (const std::exception& error) {
      failed_ = true;
      failure_ = QString::fromUtf8(error.what());
    } catch (...) {
      failed_ = true;
    }
    // Queued to the runner's thread; dropped if the runner is gone by then.
    QMetaObject::invokeMethod(
        this, [this, run] { FinishRun(run); }, Qt::QueuedConnection);
  });
  progress_timer_.start();
}

void LearningRunner::WaitForFinished() { FinishRun(runs_); }

void LearningRunner::FinishRun(uint64_t run) {
  // A run that WaitForFinished has already finished leaves its queued call
  // behind, possibly until a later run has started: that call does nothing.
  if (run != runs_ || !IsRunning()) return;
  worker_.join();
  progress_timer_.stop();
  elapsed_ms_ = clock_.elapsed();
  ReportProgress();
  report_.reset();
  error_.clear();
  if (failed_) {
    outcome_ = Outcome::kFailed;
    error_ = failure_;
  } else if (!result_) {
    outcome_ = Outcome::kCancelled;
  } else {
    outcome_ = Outcome::kDone;
    report_ = std::move(result_);
  }
  result_.reset();
  emit Finished();
}

void LearningRunner::ReportProgress() {
  const int64_t done = done_;
  if (done == reported_done_) return;
  reported_done_ = done;
  emit Progressed(done, total_);
}

}  // namespace orvanel::ui
