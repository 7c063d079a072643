// ThinkRunner: Think on a worker thread, stopped on request, its end and
// its errors reported on the owner's thread.

#include "think_runner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

#include "brain.h"
#include "theories/theorizer.h"
#include "util/errors.h"

// Runs a scripted Think through ThinkRunner and checks its signals, its stopping and its
// destruction. BrainThatThinks wraps a lambda in a ScriptedTheory, the brain's single theory, so
// each test decides what the worker thread does. Finished and Progressed come back through the
// test thread's event loop, so a test has to wait on a spy, process events or call WaitForFinished
// to see them. Each test declares its brain before its runner, so the runner is destroyed first,
// while the brain still exists. The two metatype declarations let QVariant, and so QSignalSpy,
// hold the signals' arguments.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(orvanel::ThinkProgress::Snapshot)

namespace orvanel::testing {
namespace {

// An upper limit only: the waits end as soon as their condition holds, so a passing test doesn't
// spend this time.
constexpr int kTimeoutMs = 10000;

// A theory whose Think does whatever the test says.
constexpr ThinkPhase kScriptedPhase{"scripting", "lines"};

// Forwards Think to the test's function and answers the other calls with empty or zero values. The
// function runs on whichever thread calls Think, so what it shares with the test must be atomic or
// otherwise synchronised.
class ScriptedTheory : public Theorizer {
 public:
  ScriptedTheory(Brain& brain, std::function<void(Brain&)> think)
      : Theorizer(brain.theory_context()),
        brain_(brain),
        think_(std::move(think)) {
    id_ = 1;
  }
  Sentence Response() override { return {}; }
  int32_t surety() const override { return 0; }
  void Consider(Sentence) override {}
  void Think() override { think_(brain_); }
  std::string_view ShortName() const override { return "scripted"; }

 private:
  // A reference, so the brain has to outlive its theory.
  Brain& brain_;
  std::function<void(Brain&)> think_;
};

// The factory keeps its own copy of `think`, so it stays valid after this function returns. Locals
// that a test's lambda captures by reference still have to outlive the thinking.
std::unique_ptr<Brain> BrainThatThinks(std::function<void(Brain&)> think) {
  return std::make_unique<Brain>("", [think](Brain& brain) {
    Brain::TheorizerList list;
    list.push_back(std::make_unique<ScriptedTheory>(brain, think));
    return list;
  });
}

// Thinks until asked to stop.
void ThinkUntilStopped(Brain& brain) {
  while (!brain.stop_flag().load()) std::this_thread::yield();
}

}  // namespace

class ThinkRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests. Arguments of a queued signal are copied from one thread to the
  // other, for which Qt has to know their types at run time.
  void initTestCase() {
    qRegisterMetaType<std::exception_ptr>();
    qRegisterMetaType<ThinkProgress::Snapshot>();
  }

  void thinksOnAnotherThreadAndReportsOnOwnersThread() {
    std::atomic<bool> on_worker{false};
    const auto ui_thread = std::this_thread::get_id();
    auto brain = BrainThatThinks(
        [&](Brain&) { on_worker = std::this_thread::get_id() != ui_thread; });
    ui::ThinkRunner runner(*brain);
    std::thread::id finished_on;
    // Starts non-null, so the null seen at the end must have come from Finished.
    std::exception_ptr error = std::make_exception_ptr(1);
    connect(&runner, &ui::ThinkRunner::Finished, this,
            [&](std::exception_ptr e) {
              finished_on = std::this_thread::get_id();
              error = e;
            });
    QSignalSpy finished(&runner, &ui::ThinkRunner::Finished);

    runner.Start();
    // Think may already have returned here, yet the runner counts as running until its end is
    // handled on this thread.
    QVERIFY(runner.IsRunning());
    QVERIFY(finished.wait(kTimeoutMs));
    QCOMPARE(finished.count(), 1);
    QVERIFY(on_worker);
    QVERIFY(finished_on == ui_thread);
    QVERIFY(!error);
    QVERIFY(!runner.IsRunning());
  }

  void deliversTheExceptionThinkRaised() {
    auto brain = BrainThatThinks(
        [](Brain&) { throw IoError("cannot write orvanel.ars"); });
    ui::ThinkRunner runner(*brain);
    QSignalSpy finished(&runner, &ui::ThinkRunner::Finished);
    runner.Start();
    QVERIFY(finished.wait(kTimeoutMs));
    // The first index picks the emission, the second its argument.
    const auto error = finished.at(0).at(0).value<std::exception_ptr>();
    QVERIFY(error);
    QVERIFY_THROWS_EXCEPTION(IoError, std::rethrow_exception(error));
  }

  void requestStopEndsAThinkThatWatchesTheFlag() {
    auto brain = BrainThatThinks(ThinkUntilStopped);
    ui::ThinkRunner runner(*brain);
    QSignalSpy finished(&runner, &ui::ThinkRunner::Finished);
    runner.Start();
    QVERIFY(!finished.wait(50));  // still thinking
    runner.RequestStop();
    QVERIFY(finished.wait(kTimeoutMs));
    QCOMPARE(finished.count(), 1);
  }

  void reportsProgressWhileThinking() {
    // Reports 3 of 10 and then stays in Think, so the progress has to arrive while the run is
    // still going on.
    auto brain = BrainThatThinks([](Brain& b) {
      b.progress().BeginPhase(kScriptedPhase, 10);
      b.progress().SetDone(3);
      ThinkUntilStopped(b);
    });
    ui::ThinkRunner runner(*brain);
    QSignalSpy progressed(&runner, &ui::ThinkRunner::Progressed);
    runner.Start();
    // Looks at the latest report until it shows 3, since earlier ones may show the state before
    // SetDone.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return !progressed.isEmpty() &&
                 progressed.last()
                         .at(0)
                         .value<ThinkProgress::Snapshot>()
                         .done == 3;
        },
        kTimeoutMs));
    const auto last = progressed.last().at(0).value<ThinkProgress::Snapshot>();
    // The phase is compared by address: the snapshot has to point at kScriptedPhase itself.
    QCOMPARE(last.phase, &kScriptedPhase);
    QCOMPARE(last.total, int64_t{10});
    // The stop must come first: this Think ends only on request, and WaitForFinished would block
    // for good.
    runner.RequestStop();
    runner.WaitForFinished();
  }

  void waitForFinishedFinishesBeforeReturningAndOnlyOnce() {
    std::atomic<int> thinks{0};
    auto brain = BrainThatThinks([&](Brain& b) {
      // The first run returns at once; the second stays until stopped, so that it is surely
      // running when the first run's leftover report is processed.
      if (++thinks == 2) ThinkUntilStopped(b);
    });
    ui::ThinkRunner runner(*brain);
    QSignalSpy finished(&runner, &ui::ThinkRunner::Finished);

    runner.Start();
    runner.WaitForFinished();
    // No event loop has run since Start, so WaitForFinished itself must have emitted Finished.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!runner.IsRunning());

    // The first run's queued report arrives while a second run thinks: it
    // must neither finish the second run nor wait for it.
    runner.Start();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QVERIFY(runner.IsRunning());

    runner.RequestStop();
    QVERIFY(finished.wait(kTimeoutMs));
    QCOMPARE(finished.count(), 2);
    // Gives a leftover report of the second run the chance to arrive; the count must stay at 2.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 2);
  }

  void waitForFinishedWithoutThinkDoesNothing() {
    auto brain = BrainThatThinks([](Brain&) {});
    ui::ThinkRunner runner(*brain);
    QSignalSpy finished(&runner, &ui::ThinkRunner::Finished);
    runner.WaitForFinished();
    QCOMPARE(finished.count(), 0);
  }

  void destroyingTheRunnerStopsAndWaitsForThink() {
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    auto brain = BrainThatThinks([&](Brain& b) {
      started = true;
      ThinkUntilStopped(b);
      returned = true;
    });
    {
      ui::ThinkRunner runner(*brain);
      runner.Start();
      // Makes sure that Think has been entered, so the destructor meets a run in progress.
      QVERIFY(QTest::qWaitFor([&] { return started.load(); }, kTimeoutMs));
    }
    // Already true without further waiting: the destructor asked for the stop and returned only
    // after Think had.
    QVERIFY(returned);
    QCoreApplication::processEvents();  // the dropped report harms nobody
  }
};

}  // namespace orvanel::testing

// No widgets are used, so a QCoreApplication is enough; its event loop still delivers the queued
// signals.
QTEST_GUILESS_MAIN(orvanel::testing::ThinkRunnerTest)
#include "think_runner_test.moc"
