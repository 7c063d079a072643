#include "outer_geometry.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace orvanel::ui {

namespace {

class OuterGeometryKeeper : public QObject {
 public:
  OuterGeometryKeeper(QWidget* window, const QRect& outer)
      : QObject(window), window_(window), outer_(outer) {
    window_->setGeometry(outer_);
    window->installEventFilter(this);
    // The window system may learn the frame without telling the window by
    // an event, so look again for a while after the window is shown.
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
      if (++polls_ > kPolls) {
        poll_.stop();
        return;
      }
      if (window_->windowHandle() != nullptr) FitOnceTheFrameIsKnown();
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && !done_ && window_->windowHandle() != nullptr) {
      switch (event->type()) {
        case QEvent::Show:
          if (!poll_.isActive()) poll_.start();
          FitOnceTheFrameIsKnown();
          break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
          FitOnceTheFrameIsKnown();
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void FitOnceTheFrameIsKnown() {
    const Qt::WindowStates state = window_->windowState();
    if (state &
        (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
      Finish();  // the user has taken the window over
      return;
    }
    const QMargins margins = window_->windowHandle()->frameMargins();
    if (margins.isNull()) return;  // no frame yet, or no window manager
    window_->setGeometry(outer_ - margins);
    Finish();
  }

  void Finish() {
    done_ = true;
    poll_.stop();
    window_->removeEventFilter(this);
    deleteLater();
  }

  static constexpr int kPollMs = 50;
  static constexpr int kPolls = 60;  // three seconds

  QWidget* window_;
  QRect outer_;
  bool done_ = false;
  QTimer poll_;
  int polls_ = 0;
};

}  // namespace

void KeepOuterGeometry(QWidget* window, const QRect& outer) {
  new OuterGeometryKeeper(window, outer);
}

}  // namespace orvanel::ui
