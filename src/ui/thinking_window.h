// ThinkingWindow, the thinking window: a small window saying "Thinking..." with
// a blinking label, shown while the brain thinks, and a thin bar under the
// label telling how far the thinking has got.
//
// The main window creates a new thinking window for every Think, with
// itself as owner, shows it before Think starts and closes it when Think
// has returned; closing only hides it. The window stays above the other
// windows, its owner included, and is always placed at the designed spot,
// whatever became of an earlier one. It takes no input of its own.
//
// The main window keeps the most recent one (MainWindow::thinking_window).
// UI thread only.
#ifndef ORVANEL_UI_THINKING_WINDOW_H_
#define ORVANEL_UI_THINKING_WINDOW_H_

#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "blinking_label.h"
#include "theories/think_progress.h"

namespace orvanel::ui {

class ThinkingWindow : public QWidget {
  Q_OBJECT

 public:
  // Outer rectangle, frame and title bar included, as designed.
  static constexpr QRect kOuterGeometry{385, 286, 141, 84};

  // Creates the window hidden, owned by `owner`.
  explicit ThinkingWindow(QWidget* owner = nullptr);

  // Shows how far Think has got: the bar fills with the current phase's
  // share of its work, and its tooltip gives the phase's own label, the
  // counts done and in all, and the rules appended and rescored so far.
  void ShowProgress(const ThinkProgress::Snapshot& progress);

  // The designed window's control names, which the window tests rely on.
  BlinkingLabel* RzLabel1;
  QProgressBar* progressBar;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_THINKING_WINDOW_H_
