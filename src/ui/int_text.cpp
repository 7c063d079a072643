#include "int_text.h"

#include <limits>
#include <string>

#include "ui_text.h"
#include "util/errors.h"
#include "util/message_text.h"

namespace orvanel::ui {

namespace {

[[noreturn]] void ThrowNotAnInteger(const QString& text) {
  // A pasted page of text must not make a page-long error box.
  const std::string quoted = CutForMessage(text.toStdString());
  throw ConversionError(QString::fromUtf8(text::kNotAnInteger)
                            .arg(QString::fromStdString(quoted))
                            .toStdString());
}

}  // namespace

int32_t StrToInt(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) ThrowNotAnInteger(text);

  // Accumulate as a negative number: its range reaches one further than
  // the positive one, so INT32_MIN converts without overflow.
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') ThrowNotAnInteger(text);
    value = value * 10 - (c - u'0');
    if (value < kLowest) ThrowNotAnInteger(text);
  }
  if (!negative) {
    value = -value;
    if (value > std::numeric_limits<int32_t>::max()) ThrowNotAnInteger(text);
  }
  return static_cast<int32_t>(value);
}

}  // namespace orvanel::ui
