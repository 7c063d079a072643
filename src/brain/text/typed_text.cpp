#include "text/typed_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/parseerr.h>
#include <unicode/stringpiece.h>
#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "text/token_bytes.h"
#include "util/terminal_text.h"

namespace orvanel {

namespace {

// The fold, as ICU transliteration rules, applied to one user-perceived
// character (grapheme cluster) at a time. A filter (kFoldable) decides
// what may be folded at all: Latin letters (the Common ones too,
// such as the mathematical and letterlike forms NFKC makes Latin of),
// marks, decimal digits, punctuation, spaces, the invisible format
// characters, the minus sign and the full-width forms. Symbols, emoji, the
// letters of other scripts and the punctuation of the CJK block (which
// only ever stands beside CJK words, whose loss it would hide as a sentence
// of bare full stops) pass the filter untouched and so stay unreadable:
// a cluster that holds one of them is unreadable without asking ICU.
// Inside the filter, NFKC makes compatibility forms plain (full-width
// letters, ligatures, the ellipsis, no-break spaces) and ICU's Latin-ASCII
// folds what is left: letters with marks to their base letters (NFD, then
// the marks after a Latin letter or digit removed), ß to ss, æ to ae, ł to
// l, þ to th, ı to i, curly quotes, apostrophes, primes and dashes to
// their ASCII forms.
//
// Where Latin-ASCII does not give what the typist meant, a rule before it
// says so (each measured with ICU 72):
//   - every other space, and the zero width space that marks a word
//     boundary, is a blank (Latin-ASCII leaves U+2028, U+2029 and U+200B);
//   - the invisible format characters (soft hyphen, joiners, bidi marks,
//     variation selectors, the byte order mark) are removed: Latin-ASCII
//     makes the soft hyphen in "co\u00ADoperate" a '-';
//   - the low quotes of German and other languages are quotes: Latin-ASCII
//     makes "\u201E" ",," and "\u201A" ",", two commas in the sentence;
//   - the acute accent U+00B4, typed for an apostrophe on keyboards with
//     dead keys ("don\u00B4t"), is an apostrophe: neither fold knows it;
//   - the double prime is a quote (inches), before NFKC makes it two
//     primes;
//   - the Catalan l with a middle dot is an l, before NFKC makes it an l
//     and a middle dot, which no fold knows;
//   - the inverted question and exclamation marks of Spanish are blanks:
//     Latin-ASCII makes "¿Qué tal?" "?Que tal?", a question mark
//     before the words, where the closing mark already makes one after.
constexpr char kFoldable[] = R"(
[[:Latin:] [[:L:] & [:Common:]] [:M:] [:Nd:] [:P:] [:Z:] [:White_Space:]
 [:Default_Ignorable_Code_Point:] [\u00B4 \u2212 \uFF01-\uFF5E]
 - [\u3001-\u303F]]
)";
constexpr char kFoldRules[] = R"(
[[:White_Space:] \u200B] > ' ' ;
[:Default_Ignorable_Code_Point:] > ;
\u201E > '"' ;
\u201A > \' ;
\u00B4 > \' ;
\u2033 > '"' ;
\u013F > L ;
\u0140 > l ;
[\u00A1 \u00BF] > ' ' ;
:: NFKC ;
:: Latin-ASCII ;
)";

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

bool IsLetterOrDigit(char c) {
  c = LowerAscii(c);
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The reading when ICU cannot be had: ASCII passes, every run of other
// bytes is dropped and named. Nothing is lost unsaid.
TypedText DropEveryNonAscii(std::string_view typed) {
  TypedText result;
  result.text.reserve(typed.size());
  std::string run;
  auto end_run = [&] {
    if (run.empty()) return;
    result.dropped.push_back(run);
    result.text.push_back(' ');
    run.clear();
  };
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) < 0x80) {
      end_run();
      result.text.push_back(c);
    } else {
      run.push_back(c);
    }
  }
  end_run();
  return result;
}

enum class Reading : uint8_t {
  kRead,        // folds to ASCII
  kIgnorable,   // folds to nothing: an invisible format character
  kUnreadable,  // has no ASCII form, or is not UTF-8
};

// The fold of one character, remembered. Most typed text that is not ASCII
// is Latin letters with marks and typographic punctuation, the same few
// dozen characters over and over, and ICU takes about a microsecond to
// fold one, where tokenising a whole line of 30 words takes two. So the folds
// of single characters in the blocks below are asked of ICU once per
// thread and remembered: Latin-1 Supplement and Latin Extended-A and -B
// (U+0080-U+024F), Latin Extended Additional, Vietnamese's precomposed
// letters among them (U+1E00-U+1EFF), and General Punctuation (quotes,
// dashes, spaces, the ellipsis: U+2000-U+206F). A fixed table, so that a
// reading allocates nothing for it.
struct Remembered {
  bool known = false;
  Reading reading = Reading::kUnreadable;
  uint8_t length = 0;
  char text[5] = {};  // a longer fold is not remembered
};

constexpr struct {
  UChar32 first;
  UChar32 last;
} kRememberedBlocks[] = {{0x0080, 0x024F}, {0x1E00, 0x1EFF}, {0x2000, 0x206F}};
constexpr size_t kRememberedCount =
    (0x024F - 0x0080 + 1) + (0x1EFF - 0x1E00 + 1) + (0x206F - 0x2000 + 1);

// Where the fold of `c` is remembered, or kRememberedCount.
size_t RememberedSlot(UChar32 c) {
  size_t base = 0;
  for (const auto& block : kRememberedBlocks) {
    if (c >= block.first && c <= block.last) {
      return base + static_cast<size_t>(c - block.first);
    }
    base += static_cast<size_t>(block.last - block.first + 1);
  }
  return kRememberedCount;
}

// ICU's cluster iterator and the fold. Neither may be used by two threads
// at once, so each thread has its own, cloned from one made for the
// process: parsing the rules takes milliseconds, a clone far less. Both
// are null when ICU could not make them (its data missing).
struct Tools {
  std::unique_ptr<icu::BreakIterator> clusters;
  std::unique_ptr<icu::UnicodeSet> foldable;  // kFoldable
  std::unique_ptr<icu::Transliterator> fold;
  icu::UnicodeString scratch;  // one cluster at a time, its room reused
  std::array<Remembered, kRememberedCount> remembered{};
};

Tools MakeTools() {
  Tools tools;
  UErrorCode status = U_ZERO_ERROR;
  tools.clusters.reset(icu::BreakIterator::createCharacterInstance(
      icu::Locale::getRoot(), status));
  tools.foldable = std::make_unique<icu::UnicodeSet>(
      icu::UnicodeString::fromUTF8(kFoldable), status);
  UParseError where;
  tools.fold.reset(icu::Transliterator::createFromRules(
      "orvanel-typed-text",
      icu::UnicodeString::fromUTF8(std::string(":: ") + kFoldable + " ;" +
                                   kFoldRules),
      UTRANS_FORWARD, where, status));
  if (U_FAILURE(status) || !tools.clusters || !tools.fold) return Tools{};
  tools.foldable->freeze();
  return tools;
}

Tools& ThreadTools() {
  static const Tools prototype = MakeTools();
  thread_local Tools tools = [] {
    Tools copy;
    if (prototype.clusters && prototype.fold) {
      copy.clusters.reset(prototype.clusters->clone());
      copy.foldable.reset(prototype.foldable->clone());
      copy.fold.reset(prototype.fold->clone());
    }
    return copy;
  }();
  return tools;
}

// Folds `cluster`, well-formed UTF-8, with ICU.
Reading FoldCluster(std::string_view cluster, Tools& tools,
                    std::string& folded) {
  tools.scratch = icu::UnicodeString::fromUTF8(
      icu::StringPiece(cluster.data(), static_cast<int32_t>(cluster.size())));
  tools.fold->transliterate(tools.scratch);
  for (int32_t i = 0; i < tools.scratch.length(); ++i) {
    const char16_t unit = tools.scratch.charAt(i);
    if (unit >= 0x80) return Reading::kUnreadable;
    folded.push_back(static_cast<char>(unit));
  }
  return folded.empty() ? Reading::kIgnorable : Reading::kRead;
}

// Folds one cluster of `typed` into `folded`.
Reading ReadCluster(std::string_view cluster, Tools& tools,
                    std::string& folded) {
  folded.clear();
  if (IsAscii(cluster)) {
    folded.assign(cluster);
    return Reading::kRead;
  }
  const auto length = static_cast<int32_t>(cluster.size());
  int32_t characters = 0;
  UChar32 last = 0;
  for (int32_t i = 0; i < length; ++characters) {
    U8_NEXT(cluster.data(), i, length, last);
    if (last < 0 || !tools.foldable->contains(last)) {
      return Reading::kUnreadable;
    }
  }
  const size_t slot = characters == 1 ? RememberedSlot(last) : kRememberedCount;
  if (slot == kRememberedCount) return FoldCluster(cluster, tools, folded);
  Remembered& memo = tools.remembered[slot];
  if (memo.known) {
    folded.assign(memo.text, memo.length);
    return memo.reading;
  }
  const Reading reading = FoldCluster(cluster, tools, folded);
  if (folded.size() <= sizeof memo.text) {
    memo.known = true;
    memo.reading = reading;
    memo.length = static_cast<uint8_t>(folded.size());
    std::copy(folded.begin(), folded.end(), memo.text);
  }
  return reading;
}

// Puts the folded clusters together, one after the other. Adjacent
// unreadable clusters make one run, named once and read as one blank;
// invisible ones inside a run stay in it, so the run is named as it was
// typed. A dash that was folded to '-' stays one only between two letters
// or digits, which Finish can tell once the text after it is known.
class Assembly {
 public:
  explicit Assembly(std::string_view typed) : typed_(typed) {
    result_.text.reserve(typed.size());
  }

  void Add(size_t begin, size_t end, Reading reading,
           const std::string& folded) {
    switch (reading) {
      case Reading::kRead:
        EndRun();
        if (folded == "-" && !IsAscii(typed_.substr(begin, end - begin))) {
          dashes_.push_back(result_.text.size());
        }
        result_.text += folded;
        break;
      case Reading::kIgnorable:
        break;
      case Reading::kUnreadable:
        if (run_begin_ == kNoRun) run_begin_ = begin;
        run_end_ = end;
        break;
    }
  }

  TypedText Finish() {
    EndRun();
    std::string& text = result_.text;
    for (const size_t at : dashes_) {
      const bool joins = at > 0 && at + 1 < text.size() &&
                         IsLetterOrDigit(text[at - 1]) &&
                         IsLetterOrDigit(text[at + 1]);
      if (!joins) text[at] = ' ';
    }
    return std::move(result_);
  }

 private:
  static constexpr size_t kNoRun = std::string_view::npos;

  void EndRun() {
    if (run_begin_ == kNoRun) return;
    result_.dropped.emplace_back(
        typed_.substr(run_begin_, run_end_ - run_begin_));
    result_.text.push_back(' ');
    run_begin_ = kNoRun;
  }

  std::string_view typed_;
  TypedText result_;
  size_t run_begin_ = kNoRun;
  size_t run_end_ = 0;
  std::vector<size_t> dashes_;  // where a folded dash stands in the text
};

}  // namespace

TypedText ReadTypedText(std::string_view typed) {
  // ASCII is read as it is, without a call into ICU: most input is, and
  // the tokenizer must see it byte for byte.
  if (IsAscii(typed)) return TypedText{std::string(typed), {}};
  Tools& tools = ThreadTools();
  // The cluster iterator counts in 32 bits; a longer text is nothing that
  // was typed.
  if (!tools.fold ||
      typed.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return DropEveryNonAscii(typed);
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::LocalUTextPointer text(utext_openUTF8(
      nullptr, typed.data(), static_cast<int64_t>(typed.size()), &status));
  tools.clusters->setText(text.getAlias(), status);
  if (U_FAILURE(status)) return DropEveryNonAscii(typed);

  Assembly assembly(typed);
  std::string folded;
  int32_t begin = tools.clusters->first();
  for (int32_t end = tools.clusters->next(); end != icu::BreakIterator::DONE;
       begin = end, end = tools.clusters->next()) {
    const auto from = static_cast<size_t>(begin);
    const auto to = static_cast<size_t>(end);
    const Reading reading =
        ReadCluster(typed.substr(from, to - from), tools, folded);
    assembly.Add(from, to, reading, folded);
  }
  return assembly.Finish();
}

bool NothingLeftToRead(const TypedText& typed) {
  if (typed.dropped.empty()) return false;
  for (const char c : typed.text) {
    if (ClassifyByte(LowerAscii(c)) != ByteClass::kSeparator) return false;
  }
  return true;
}

std::string NothingReadable(std::string_view typed) {
  return "nothing in '" + EscapeForTerminal(typed) +
         "' can be read: Orvanel reads Latin letters, digits, - and '";
}

std::string DroppedWarning(const std::vector<std::string>& dropped) {
  std::string line = "left out what cannot be read: ";
  for (size_t i = 0; i < dropped.size(); ++i) {
    if (i > 0) line += ", ";
    line += "'" + EscapeForTerminal(dropped[i]) + "'";
  }
  return line;
}

}  // namespace orvanel
