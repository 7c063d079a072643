// Decimal text to a signed 32-bit integer, as the ID box needs it.
//
// StrToInt accepts an optional "+" or "-" followed by one or more decimal
// digits whose value fits in 32 bits, and nothing else: no spaces, no
// grouping, no other base. Anything else raises orvanel::ConversionError
// with the message "'<text>' is not a valid integer value" (a long text cut
// by CutForMessage), which the default error box then shows. Pure
// function; safe from any thread.
#ifndef ORVANEL_UI_INT_TEXT_H_
#define ORVANEL_UI_INT_TEXT_H_

#include <QString>
#include <cstdint>

namespace orvanel::ui {

int32_t StrToInt(const QString& text);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_INT_TEXT_H_
