// Keeps a top-level window's outer rectangle, frame included, where the
// window was designed to be.
//
// The windows are designed by their outer size and place (the frame and
// title bar included), while Qt positions a window's client area. The
// frame's thickness is known only once the window system has decorated the
// window, and may be learned some time after the window is shown. So
// KeepOuterGeometry watches the window and fits its client area into
// `outer` whenever the frame margins it has learned change; a user who
// moves or resizes the window afterwards is left alone, since that does not
// change the margins. Without a frame (no window manager) the client area
// is `outer` itself.
//
// The watcher is a child of `window` and dies with it. UI thread only.
#ifndef ORVANEL_UI_OUTER_GEOMETRY_H_
#define ORVANEL_UI_OUTER_GEOMETRY_H_

#include <QRect>

class QWidget;

namespace orvanel::ui {

void KeepOuterGeometry(QWidget* window, const QRect& outer);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_OUTER_GEOMETRY_H_
