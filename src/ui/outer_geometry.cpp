#include "outer_geometry.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace orvanel::ui {

namespace {

class OuterGeometryKeeper : public QObject {
 public:
  OuterGeometryKeeper(QWidget* window, const QRect& outer)
      : QObject(window), window_(window), outer_(outer) {
    Fit(QMargins());
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && window_->windowHandle() != nullptr) {
      switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange: {
          const QMargins margins = window_->windowHandle()->frameMargins();
          if (margins != fitted_margins_) Fit(margins);
          break;
        }
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Fit(const QMargins& margins) {
    fitted_margins_ = margins;
    window_->setGeometry(outer_ - margins);
  }

  QWidget* window_;
  QRect outer_;
  QMargins fitted_margins_;
};

}  // namespace

void KeepOuterGeometry(QWidget* window, const QRect& outer) {
  new OuterGeometryKeeper(window, outer);
}

}  // namespace orvanel::ui
