// Reading typed text: text as people type it today, handed to the tokenizer
// as the words they meant.
//
// The tokenizer reads the letters a-z (capitals lowered), the digits, '-'
// and '\'' as word letters, "!,.:;?" as punctuation and every other byte as
// a separator, and it stays exactly so: the files hold only such words and
// the main window hands it the text as it was typed. The newer front ends
// (orvanel-cli unless --exact-text) first pass the text through
// ReadTypedText, which reads UTF-8 and folds what has a plain form:
//
//   typographic marks   curly and modifier apostrophes and primes, and
//                       curly single quotes, to "'" (so 'single' reads as
//                       typed on a plain keyboard), curly double quotes to
//                       '"', the ellipsis to "...", en and em dashes and the
//                       minus sign to '-' between two letters or digits and
//                       to a blank elsewhere, no-break and the other Unicode
//                       spaces to ' ', full-width forms to their ASCII
//                       letters (compatibility normalisation);
//   Latin letters       with marks to their base letters: e for é, u for ü,
//                       ss for ß, ae for æ, oe for œ, o for ø, l for ł, d for
//                       đ and ð, th for þ, i for ı and İ.
//
// What still has no plain form (letters of other scripts, emoji, symbols,
// bytes that are not UTF-8) becomes a blank, so it separates words as
// before, but never silently: each run of such characters is named once in
// `dropped`, as typed. A character here is what a reader sees as one (a
// grapheme cluster): a letter with its combining marks, an emoji with its
// skin-tone modifier or a sequence of emoji joined into one. A run is a
// row of adjacent unreadable characters, ended by anything readable, a
// blank included. Invisible format characters (soft hyphens, joiners, the
// byte order mark) are removed without a word: nobody typed them to be
// read. Text that is all ASCII comes back byte for byte, without a look
// into Unicode's tables.
//
// Pure functions; safe from any thread (each thread keeps its own copy of
// ICU's tables for the fold).
#ifndef ORVANEL_BRAIN_TEXT_TYPED_TEXT_H_
#define ORVANEL_BRAIN_TEXT_TYPED_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

struct TypedText {
  std::string text;                  // ASCII, for the tokenizer
  std::vector<std::string> dropped;  // what could not be read, in order
};

// Folds `typed` (UTF-8, possibly broken) as the header says.
TypedText ReadTypedText(std::string_view typed);

// True when `typed` lost something and what is left holds no byte the
// tokenizer reads (text/token_bytes.h): such an input is refused with
// NothingReadable, not answered as an empty sentence.
bool NothingLeftToRead(const TypedText& typed);

// The refusal of an input in which nothing can be read, one sentence
// without a final full stop: "nothing in 'Привет' can be read: Orvanel
// reads Latin letters, digits, - and '". Control bytes of `typed` are shown
// escaped.
std::string NothingReadable(std::string_view typed);

// The warning that names what was left out of an input, one line without a
// final full stop: "left out what cannot be read: '你好', '🙂'". Control
// bytes are shown escaped. REQUIRES: !dropped.empty().
std::string DroppedWarning(const std::vector<std::string>& dropped);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_TEXT_TYPED_TEXT_H_
