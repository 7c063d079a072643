#include "text/typed_text.h"

#include "text/token_bytes.h"
#include "util/terminal_text.h"

namespace orvanel {

// A first reading that folds nothing: ASCII passes, every run of other
// bytes is dropped and named.
TypedText ReadTypedText(std::string_view typed) {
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
