// The conversation window's answer on a large history: from the Enter that
// asks to the moment the answer is painted on the screen.
//
// A person who presses Enter should see the answer within one frame (16.7
// ms at 60 Hz), however long the history. Each iteration types a sentence
// into the input line, sends Enter to it as the keyboard does, and runs the
// event loop until the new exchange's answer label has received its first
// paint; the time is the whole span, Best Response, the transcript's layout
// and the painting included. The answer is then skipped (Escape), untimed,
// so the transcript grows as it does in a long conversation.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; on a
// scratch copy of the data set of N history records (range 0), since a
// question adds its new words to the dictionary. Reports, besides the mean,
// `worst_ms` and `within_frame`, the share of answers painted within 16.7 ms.
// Before any Qt header: the data generator has a member named "slots",
// which Qt defines as a macro.
// clang-format off
#include "bench_data.h"
// clang-format on

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conversation_window.h"
#include "message_boxes.h"
#include "think_runner.h"

namespace orvanel::bench {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// Errors have nowhere to go in a benchmark but the log.
class LoggedBoxes : public ui::MessageBoxes {
 public:
  void ShowError(QWidget*, const QString& message) override {
    std::fprintf(stderr, "error box: %s\n", qPrintable(message));
  }
  void ShowMessage(QWidget*, const QString& message) override {
    std::fprintf(stderr, "message box: %s\n", qPrintable(message));
  }
  bool AskRetry(QWidget*, const QString& message) override {
    std::fprintf(stderr, "retry question: %s\n", qPrintable(message));
    return false;
  }
};

// Notes the first paint of a chosen widget.
class PaintWatch : public QObject {
 public:
  void Watch(QWidget* widget) {
    painted_ = false;
    widget->installEventFilter(this);
  }
  bool painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted_ = true;
      watched->removeEventFilter(this);
    }
    return false;
  }

 private:
  bool painted_ = false;
};

void SendKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

// Sentences made of the generated vocabulary, so most are answered from the
// history rather than by chance.
std::string Question(const Brain& brain, int64_t n) {
  const auto& words = brain.word_list().items();
  if (words.empty()) return "hello there";
  std::string text;
  for (int64_t k = 0; k < 4; ++k) {
    if (!text.empty()) text += ' ';
    text += words[static_cast<size_t>((n * 7 + k * 13) % words.size())];
  }
  return text;
}

class ConversationBench : public BenchDataFixture</*kScratch=*/true> {};

BENCHMARK_DEFINE_F(ConversationBench, EnterToPaintedAnswer)
(benchmark::State& state) {
  LoggedBoxes boxes;
  ui::ThinkRunner thinker(data_->brain());
  ui::ConversationWindow window(data_->brain(), thinker, boxes);
  window.resize(640, 480);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    state.SkipWithError("the conversation window was never shown");
    return;
  }
  PaintWatch watch;
  double worst_ms = 0;
  int64_t within_frame = 0;
  int64_t asked = 0;
  for (auto _ : state) {
    window.inputLine->setText(
        QString::fromStdString(Question(data_->brain(), asked)));
    const int views_before = window.exchangeViews().size();
    const auto start = std::chrono::steady_clock::now();
    SendKey(window.inputLine, Qt::Key_Return);
    if (window.exchangeViews().size() == views_before) {
      state.SkipWithError("Enter asked nothing");
      return;
    }
    watch.Watch(window.exchangeViews().last()->answerLabel);
    while (!watch.painted()) QApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    state.SetIterationTime(ms / 1000.0);
    worst_ms = std::max(worst_ms, ms);
    if (ms <= kFrameMs) ++within_frame;
    ++asked;
    SendKey(QApplication::focusWidget(), Qt::Key_Escape);  // skip it
    QApplication::processEvents();
  }
  state.counters["worst_ms"] = worst_ms;
  state.counters["within_frame"] =
      asked == 0 ? 0 : static_cast<double>(within_frame) / asked;
}

// N = history records; 200 questions make one long conversation.
BENCHMARK_REGISTER_F(ConversationBench, EnterToPaintedAnswer)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanel::bench

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
