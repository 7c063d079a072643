// User text quoted in a message, cut to a readable length.
//
// An error that quotes what the user gave (an import line's rating or id
// field, an option's value, an answer in a chat) must stay one line a
// person can read, however long the text: a 10 MB field must not give a
// 10 MB error line. Every such quote goes through CutForMessage, which
// keeps the first kQuotedCharacters characters and marks the cut with "…".
//
// Characters are UTF-8 sequences, and a cut never splits one; a byte that
// is not part of a valid sequence counts as one character of its own (the
// terminal later shows it as \xNN, see terminal_text.h).
//
// File names are not cut: a message is of no use unless it names the file
// whole.
//
// Pure function; safe from any thread.
#ifndef ORVANEL_BRAIN_UTIL_MESSAGE_TEXT_H_
#define ORVANEL_BRAIN_UTIL_MESSAGE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanel {

// How many characters of a quoted text a message shows.
inline constexpr size_t kQuotedCharacters = 60;

// The mark of a cut: U+2026 HORIZONTAL ELLIPSIS.
inline constexpr char kCutMark[] = "\xE2\x80\xA6";

// Returns `text` when it has at most kQuotedCharacters characters,
// otherwise its first kQuotedCharacters characters followed by kCutMark.
std::string CutForMessage(std::string_view text);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_UTIL_MESSAGE_TEXT_H_
