// Giving a widget the role a screen reader announces.
//
// Qt describes a widget it has no special knowledge of (a plain QWidget, a
// scroll area holding other widgets) by the generic "filler" role, which a
// screen reader announces as nothing in particular. SetAccessibleRole gives
// such a widget a role of its own, so that the rating bar is announced as a
// group of choices and the conversation's transcript as a pane to read.
//
// Call it while building the widget, before anything asked for the widget's
// accessible interface: Qt keeps the first interface it made. UI thread
// only.
#ifndef ORVANEL_UI_ACCESSIBLE_ROLE_H_
#define ORVANEL_UI_ACCESSIBLE_ROLE_H_

#include <QAccessible>
#include <QWidget>

namespace orvanel::ui {

void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_ACCESSIBLE_ROLE_H_
