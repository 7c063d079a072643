// Numbers on orvanel-cli's command line.
//
// CLI11 reads an option declared as a number with base detection ("010"
// is eight, "0x10" sixteen), so the tool declares none that way. A numeric
// option or argument is kept as typed and WholeNumberCheck has the brain's
// reader (decimal_numbers.h) judge it during the parse: a refusal is a
// usage error in the reader's words ("--id: \"0x10\" is not a whole number
// from -2147483648 to 2147483647 in decimal digits"). The command then
// takes the value with WholeNumber, which reads the text the same way.
#ifndef ORVANEL_TOOLS_NUMBER_OPTIONS_H_
#define ORVANEL_TOOLS_NUMBER_OPTIONS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "util/decimal_numbers.h"

namespace orvanel::cli {

// A CLI11 check: empty for a text ReadWholeNumber takes in `range`,
// otherwise its refusal.
std::function<std::string(const std::string&)> WholeNumberCheck(
    WholeNumberRange range);

// The value of `text`. REQUIRES: WholeNumberCheck(range) accepted it.
int64_t WholeNumber(const std::string& text, WholeNumberRange range);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_NUMBER_OPTIONS_H_
