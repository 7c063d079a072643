// The program's icon: a speech bubble with two lines of words and a spark
// of an idea, 32 x 32 pixels in the 16 colours of the classic VGA palette.
// Both windows show it. Needs a QGuiApplication to exist.
#ifndef ORVANEL_UI_PROGRAM_ICON_H_
#define ORVANEL_UI_PROGRAM_ICON_H_

#include <QIcon>

namespace orvanel::ui {

QIcon ProgramIcon();

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_PROGRAM_ICON_H_
