// The program's icon: a speech bubble with two lines of words and the spark
// of an idea. It is drawn once, as data/icons/orvanel.svg; the build renders
// it in the usual sizes from 16 to 256 pixels and builds those into the
// program, the same pictures that are installed into the icon theme for the
// menu entry. Both windows show it. Needs a QGuiApplication to exist.
#ifndef ORVANEL_UI_PROGRAM_ICON_H_
#define ORVANEL_UI_PROGRAM_ICON_H_

#include <QIcon>

namespace orvanel::ui {

// Returns the icon with every rendered size, or a null icon when the
// program was built without them.
QIcon ProgramIcon();

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_PROGRAM_ICON_H_
