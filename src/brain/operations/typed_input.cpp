/*
 * Turns typed text into what the tokenizer gets, plus a warning or a refusal for the user. A
 * single text is read, then judged by its role; a whole exchange reads its three texts that way
 * and merges the outcomes into one message.
 */
#include "operations/typed_input.h"

#include <utility>

#include "text/typed_text.h"
#include "util/message_text.h"

namespace orvanel {

std::string DroppedNotice(const std::vector<std::string>& dropped) {
  std::vector<std::string> named;
  for (size_t i = 0; i < dropped.size() && i < kDroppedNamed; ++i) {
    named.push_back(CutForMessage(dropped[i]));
  }
  std::string notice = DroppedWarning(named);
  if (dropped.size() > kDroppedNamed) {
    notice +=
        " and " + std::to_string(dropped.size() - kDroppedNamed) + " more";
  }
  return notice;
}

InputReading ReadInput(std::string_view typed, TextReading reading,
                       TextRole role) {
  InputReading result;
  if (reading == TextReading::kExact) {
    result.text = std::string(typed);
    return result;
  }
  TypedText read = ReadTypedText(typed);
  // Refusal is tested first, so it excludes a warning. An optional text with nothing left falls
  // through and is only warned about.
  if (role == TextRole::kSentence && NothingLeftToRead(read)) {
    result.refusal = NothingReadable(CutForMessage(typed));
  } else if (!read.dropped.empty()) {
    result.warning = DroppedNotice(read.dropped);
  }
  // Moved last, because the notice above still reads the dropped runs.
  result.text = std::move(read.text);
  result.dropped = std::move(read.dropped);
  return result;
}

ExchangeReading ReadExchange(std::string_view input, std::string_view response,
                             std::string_view alternate, TextReading reading) {
  const InputReading in = ReadInput(input, reading);
  const InputReading out = ReadInput(response, reading);
  const InputReading other = ReadInput(alternate, reading, TextRole::kOptional);
  ExchangeReading result;
  if (in.refused()) {
    result.refusal = "the input: " + in.refusal;
  } else if (out.refused()) {
    result.refusal = "the response: " + out.refusal;
  }
  // The runs are pooled and the notice built anew, so the limit of ten covers all three texts: 6,
  // 5 and 1 runs give ten named "and 2 more".
  std::vector<std::string> dropped;
  for (const InputReading* text : {&in, &out, &other}) {
    dropped.insert(dropped.end(), text->dropped.begin(), text->dropped.end());
  }
  if (!result.refused() && !dropped.empty()) {
    result.warning = DroppedNotice(dropped);
  }
  result.input = in.text;
  result.response = out.text;
  result.alternate = other.text;
  return result;
}

}  // namespace orvanel
