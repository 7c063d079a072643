// ThinkRunner: runs the brain's Think on a worker thread, so the windows
// stay responsive and "Stop" can reach it.
//
// Start() launches Brain::Think() on a new std::thread. While it
// runs, the runner reads the brain's ThinkProgress every
// `kProgressIntervalMs` and reports it with Progressed(); when Think has
// returned, normally, on a stop request or by an exception, the runner
// joins the thread and emits Finished() with the exception, if any. Both
// signals are emitted on the thread that owns the runner (the UI thread).
//
// While Think runs, the worker thread is the brain's only user: the owner
// must call no other brain operation, and must not destroy the brain, until
// Finished() has been emitted. The exceptions are stop_flag() and
// Progress(), which the brain makes safe to touch from here. RequestStop()
// sets stop_flag(); Think ends at its next look at the flag.
//
// WaitForFinished() blocks until Think has returned and emits Finished()
// before it returns, so an owner that is closing can wait, tidy up and then
// free the brain. The destructor requests a stop and waits in the same way.
#ifndef ORVANEL_UI_THINK_RUNNER_H_
#define ORVANEL_UI_THINK_RUNNER_H_

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <thread>

#include "theories/think_progress.h"

namespace orvanel {
class Brain;
}

namespace orvanel::ui {

class ThinkRunner : public QObject {
  Q_OBJECT

 public:
  static constexpr int kProgressIntervalMs = 200;

  explicit ThinkRunner(Brain& brain, QObject* parent = nullptr);
  ~ThinkRunner() override;

  ThinkRunner(const ThinkRunner&) = delete;
  ThinkRunner& operator=(const ThinkRunner&) = delete;

  // Starts Think on a worker thread. Does not touch stop_flag().
  // REQUIRES: !IsRunning().
  void Start();

  // True from Start() until Finished() has been emitted.
  bool IsRunning() const { return worker_.joinable(); }

  // Asks the running Think to stop at its next look at stop_flag().
  void RequestStop();

  // Blocks until Think has returned, then emits Finished(). Does nothing
  // when no Think runs.
  void WaitForFinished();

 signals:
  void Progressed(const orvanel::ThinkProgress::Snapshot& progress);
  // `error` holds what Think raised, or is null when it returned normally.
  void Finished(std::exception_ptr error);

 private:
  // Joins the worker of run number `run` and emits Finished(), unless that
  // run has been finished already.
  void FinishRun(uint64_t run);
  void ReportProgress();

  Brain& brain_;
  std::thread worker_;
  uint64_t runs_ = 0;         // number of Start() calls so far
  std::exception_ptr error_;  // written by the worker before it ends
  QTimer progress_timer_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_THINK_RUNNER_H_
