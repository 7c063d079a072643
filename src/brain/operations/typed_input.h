// What a front end hands the tokenizer for a text the user typed, and what
// it must tell the user about it.
//
// A newer front end (orvanel-cli, unless --exact-text) reads typed text
// (text/typed_text.h) before the tokenizer: typographic marks and accented
// Latin letters fold to what was meant, and what still cannot be read is
// left out but named. The main window hands the tokenizer the text as
// typed (TextReading::kExact), and so does the tool with --exact-text.
//
// The rule of what is said lives here, so that every front end says the
// same: a sentence (the input to answer, a record's input or response) in
// which nothing can be read is refused with one sentence, never answered
// or stored as an empty one; a sentence that lost only part of itself is
// read and the loss named in one warning line. An alternate is optional:
// when nothing of it can be read, the record simply has none, and the
// warning names what was left out.
//
// The warning and the refusal are ready for a terminal: what they quote is
// escaped already and must not be escaped again.
//
// Pure functions; safe from any thread.
#ifndef ORVANEL_BRAIN_OPERATIONS_TYPED_INPUT_H_
#define ORVANEL_BRAIN_OPERATIONS_TYPED_INPUT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

enum class TextReading {
  kTyped,  // folded by ReadTypedText, what is left out is said
  kExact,  // handed to the tokenizer byte for byte, nothing said
};

struct InputReading {
  std::string text;                  // for the tokenizer
  std::vector<std::string> dropped;  // what was left out, as typed
  std::string warning;  // DroppedNotice(dropped), or empty; never with
                        // a refusal
  std::string refusal;  // NothingReadable(typed cut short), or empty

  bool refused() const { return !refusal.empty(); }
};

// Whether an input may be refused for holding nothing readable.
enum class TextRole { kSentence, kOptional };

// How many runs of left-out text a warning names, each cut for a message
// (util/message_text.h); the rest are counted.
inline constexpr size_t kDroppedNamed = 10;

// The warning for `dropped`: DroppedWarning of the first kDroppedNamed
// runs, each cut to a readable length, and "and N more" for the rest.
// REQUIRES: !dropped.empty().
std::string DroppedNotice(const std::vector<std::string>& dropped);

// Reads one text. kExact gives `typed` back with no warning and no
// refusal. kTyped refuses a kSentence in which nothing can be read; a
// kOptional text is never refused, only warned about.
InputReading ReadInput(std::string_view typed, TextReading reading,
                       TextRole role = TextRole::kSentence);

struct ExchangeReading {
  std::string input;
  std::string response;
  std::string alternate;
  std::string warning;  // one line for what the three lost together
  // "the response: nothing in 'Привет' can be read: ...", naming the first
  // of input and response in which nothing can be read, or empty.
  std::string refusal;

  bool refused() const { return !refusal.empty(); }
};

// Reads the three texts of a record the user gives whole ("add").
ExchangeReading ReadExchange(std::string_view input, std::string_view response,
                             std::string_view alternate, TextReading reading);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_TYPED_INPUT_H_
