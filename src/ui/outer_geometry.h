// Places a top-level window's outer rectangle, frame included, where the
// window was designed to be, when it is first shown.
//
// The windows are designed by their outer size and place (the frame and
// title bar included), while Qt positions a window's client area. The
// frame's thickness is known only once the window system has decorated the
// window, and may be learned some time after the window is shown. So
// KeepOuterGeometry fits the client area into `outer` at once (no frame
// known yet), and fits it again when the frame margins are first learned:
// at an event of the window, or at a look every 50 ms during the first
// three seconds after it is shown.
// From then on the window is the user's and the window manager's: a
// maximise, a restore, a move or a drag of the border is left alone, and
// the designed rectangle is never applied again, not even when the frame
// changes (a maximised window may lose its border). A window whose state
// leaves normal (maximised, minimised, full screen) before its frame is
// known is left alone from then on, too. Without a window manager the
// frame stays unknown and the client area is `outer` itself.
//
// The watcher is a child of `window` and goes once its work is done, or
// with the window. UI thread only.
#ifndef ORVANEL_UI_OUTER_GEOMETRY_H_
#define ORVANEL_UI_OUTER_GEOMETRY_H_

#include <QRect>

class QWidget;

namespace orvanel::ui {

void KeepOuterGeometry(QWidget* window, const QRect& outer);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_OUTER_GEOMETRY_H_
