// Text from the data files or from the user, made safe to show on a
// terminal.
//
// A damaged dictionary or a crafted import file can hold bytes a terminal
// acts on: ESC starts a sequence that recolours, moves the cursor, retitles
// the window or worse. Wherever such text reaches standard output or
// standard error (error lines, import's per-line errors, check's problems,
// dump's listings) it goes through EscapeForTerminal first, so the terminal
// only ever receives printable text.
//
// What is escaped, everything else being kept as it is:
//
//   a byte below 0x20, and 0x7f        \xNN, two lower-case hex digits:
//                                      ESC is "\x1b", a tab "\x09"
//   a backslash                        "\\", so that a word that really
//                                      holds "\x1b" shows as "\\x1b" and
//                                      every escape reads back to one byte
//   a byte of invalid UTF-8            \xNN for each such byte
//   a C1 control (U+0080..U+009F)      \xc2\xNN: its two bytes; some
//                                      terminals read U+009B as ESC [
//
// Valid UTF-8 other than the C1 controls is printable and passes through,
// so ordinary text, accented letters included, reads the same.
//
// "export" (the import format) does not escape: it refuses a history whose
// words would need escaping, since no import line could bring such a word
// back (see commands_history.cpp). --json output needs none of this: JSON
// escapes the control bytes itself (see json_output.h).
#ifndef ORVANEL_BRAIN_UTIL_TERMINAL_TEXT_H_
#define ORVANEL_BRAIN_UTIL_TERMINAL_TEXT_H_

#include <string>
#include <string_view>

namespace orvanel {

// Returns `text` with the bytes above written as escapes.
std::string EscapeForTerminal(std::string_view text);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_TERMINAL_TEXT_H_
