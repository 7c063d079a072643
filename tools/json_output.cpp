#include "json_output.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace orvanel::cli {

namespace {

// nlohmann-json escapes the bytes below 0x20 but passes DEL and the C1
// controls (U+0080..U+009F, which some terminals obey) through raw; this
// writes them as \u escapes too. `json` is valid UTF-8 (the dump replaces
// anything else), so 0xC2 is always the lead byte of a character, and
// outside strings JSON holds only ASCII, so every hit lies inside a string.
std::string EscapeDeleteAndC1(const std::string& json) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<uint8_t>(json[i]);
    uint8_t code = 0;
    if (byte == 0x7F) {
      code = 0x7F;
    } else if (byte == 0xC2 && i + 1 < json.size() &&
               static_cast<uint8_t>(json[i + 1]) <= 0x9F) {
      code = static_cast<uint8_t>(json[++i]);
    } else {
      out += json[i];
      continue;
    }
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 0x0F];
  }
  return out;
}

}  // namespace

Json WordIds(const Sentence& s) {
  Json ids = Json::array();
  for (int i = 0; i < UsedWords(s); ++i) ids.push_back(s.words[i]);
  return ids;
}

Json SentenceJson(const Brain& brain, const Sentence& s, SentenceRole role) {
  return {{"words", WordIds(s)}, {"text", RenderForListing(brain, s, role)}};
}

std::string JsonText(const Json& value) {
  return EscapeDeleteAndC1(
      value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void PrintJson(const Json& value) {
  const std::string text = JsonText(value);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void JsonArrayPrinter::Add(const Json& element) {
  // The whole array's text is its elements' texts joined by commas:
  // dump(-1) puts nothing else between them, and the escapes of
  // JsonText never reach across an element's end.
  std::fputc(open_ ? ',' : '[', stdout);
  open_ = true;
  const std::string text = JsonText(element);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void JsonArrayPrinter::Close() {
  if (!open_) std::fputc('[', stdout);
  std::fputs("]\n", stdout);
}

}  // namespace orvanel::cli
