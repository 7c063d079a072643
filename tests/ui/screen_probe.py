#!/usr/bin/python3
"""Reads what Orvanel's windows show, through the accessibility bus.

The driven window tests click and type with xdotool, as a person would, and
use this to see the effect of each step: what a text box holds, which
windows are showing, which has the focus, what a message box says. The
program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus
whose accessibility bus is up (x_session.sh starts both).

usage: screen_probe.py text BOX-NAME   the text of the box so named (its
                                       label's caption), exit 1 if none
       screen_probe.py dialog          what the showing dialog says (its
                                       labels, one a line), exit 1 if none
       screen_probe.py describe        every window of the program: its
                                       role, title and state, the focused
                                       control, every box's text and every
                                       label of a dialog
       screen_probe.py controls TITLE  every focusable control of the
                                       window so titled, one a line: its
                                       role, a tab, its name (empty when it
                                       has none), a tab, its description
                                       (a line break written \\n); exit 1
                                       if no such window shows
       screen_probe.py labels TITLE    the text of every label showing in
                                       the window so titled, one a line;
                                       exit 1 if no such window shows
       screen_probe.py focus           the role and name of the control
                                       holding the focus, exit 1 if none
"""
import sys

import pyatspi

APPLICATION_PREFIX = "Orvanel"
TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
              pyatspi.ROLE_PASSWORD_TEXT}


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop
            if app is not None and app.name.startswith(APPLICATION_PREFIX)]


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def states_of(accessible):
    state = accessible.getState()
    names = []
    for wanted, name in ((pyatspi.STATE_SHOWING, "showing"),
                         (pyatspi.STATE_ACTIVE, "active"),
                         (pyatspi.STATE_FOCUSED, "focused"),
                         (pyatspi.STATE_MODAL, "modal")):
        if state.contains(wanted):
            names.append(name)
    return names


def box_text(name):
    for app in applications():
        for accessible in descendants(app):
            if accessible.getRole() in TEXT_ROLES and accessible.name == name:
                return text_of(accessible)
    return None


def dialog_text():
    for app in applications():
        for window in app:
            if window is None or window.getRole() not in (
                    pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                continue
            if not window.getState().contains(pyatspi.STATE_SHOWING):
                continue
            return [accessible.name for accessible in descendants(window)
                    if accessible.getRole() == pyatspi.ROLE_LABEL
                    and accessible.name]
    return None


def window_titled(title):
    for app in applications():
        for window in app:
            if window is not None and window.name == title and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                return window
    return None


def focusable_controls(title):
    """(role, name, description) of every focusable control of the window.

    A control counts whether or not it is enabled or showing now: a control
    that is greyed until an answer waits must still be named for when it
    is not."""
    window = window_titled(title)
    if window is None:
        return None
    def one_line(text):  # a label of several lines stays one entry
        return (text or "").replace("\n", "\\n").replace("\t", " ")
    return [(accessible.getRoleName(), one_line(accessible.name),
             one_line(accessible.description))
            for accessible in descendants(window)
            if accessible.getState().contains(pyatspi.STATE_FOCUSABLE)]


def labels_of(title):
    window = window_titled(title)
    if window is None:
        return None
    return [accessible.name for accessible in descendants(window)
            if accessible.getRole() == pyatspi.ROLE_LABEL and accessible.name
            and accessible.getState().contains(pyatspi.STATE_SHOWING)]


def focused_control():
    for app in applications():
        for accessible in descendants(app):
            if accessible.getState().contains(pyatspi.STATE_FOCUSED):
                return accessible
    return None


def describe():
    apps = applications()
    if not apps:
        print("accessibility: no Orvanel program on the bus")
        return
    for app in apps:
        for window in app:
            if window is None:
                continue
            print("window %s %r [%s]" % (window.getRoleName(), window.name,
                                         " ".join(states_of(window))))
            for accessible in descendants(window):
                role = accessible.getRole()
                states = states_of(accessible)
                if "focused" in states:
                    print("  focus: %s %r" % (accessible.getRoleName(),
                                              accessible.name))
                if role in TEXT_ROLES:
                    print("  box %r holds %r" % (accessible.name,
                                                 text_of(accessible)))
                elif role == pyatspi.ROLE_LABEL and window.getRole() in (
                        pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
                    print("  says %r" % accessible.name)


def main(argv):
    if len(argv) == 3 and argv[1] == "text":
        text = box_text(argv[2])
        if text is None:
            return 1
        print(text)
        return 0
    if len(argv) == 2 and argv[1] == "dialog":
        lines = dialog_text()
        if lines is None:
            return 1
        print("\n".join(lines))
        return 0
    if len(argv) == 3 and argv[1] == "controls":
        controls = focusable_controls(argv[2])
        if controls is None:
            return 1
        for control in controls:
            print("\t".join(control))
        return 0
    if len(argv) == 3 and argv[1] == "labels":
        lines = labels_of(argv[2])
        if lines is None:
            return 1
        print("\n".join(lines))
        return 0
    if len(argv) == 2 and argv[1] == "focus":
        control = focused_control()
        if control is None:
            return 1
        print("%s\t%s" % (control.getRoleName(), control.name))
        return 0
    if len(argv) == 2 and argv[1] == "describe":
        describe()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
