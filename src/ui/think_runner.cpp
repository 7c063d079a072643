#include "think_runner.h"

#include <utility>

#include "brain.h"

namespace orvanel::ui {

ThinkRunner::ThinkRunner(Brain& brain, QObject* parent)
    : QObject(parent), brain_(brain) {
  progress_timer_.setInterval(kProgressIntervalMs);
  connect(&progress_timer_, &QTimer::timeout, this,
          &ThinkRunner::ReportProgress);
}

ThinkRunner::~ThinkRunner() {
  if (!IsRunning()) return;
  RequestStop();
  // Nobody may be told any more; just let Think end before the brain goes.
  worker_.join();
}

void ThinkRunner::Start() {
  Q_ASSERT(!IsRunning());
  error_ = nullptr;
  const uint64_t run = ++runs_;
  worker_ = std::thread([this, run] {
    try {
      brain_.Think();
    } catch (...) {
      error_ = std::current_exception();
    }
    // Queued to the runner's thread; dropped if the runner is gone by then.
    QMetaObject::invokeMethod(
        this, [this, run] { FinishRun(run); }, Qt::QueuedConnection);
  });
  progress_timer_.start();
}

void ThinkRunner::RequestStop() { brain_.stop_flag() = true; }

void ThinkRunner::WaitForFinished() { FinishRun(runs_); }

void ThinkRunner::FinishRun(uint64_t run) {
  // A run that WaitForFinished has already finished leaves its queued call
  // behind, possibly until a later run has started: that call does nothing.
  if (run != runs_ || !IsRunning()) return;
  worker_.join();
  progress_timer_.stop();
  ReportProgress();
  emit Finished(std::exchange(error_, nullptr));
}

void ThinkRunner::ReportProgress() {
  emit Progressed(brain_.progress().Read());
}

}  // namespace orvanel::ui
