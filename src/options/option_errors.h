// Usage errors told as sentences.
//
// CLI11 words its parse errors for programmers ("Could not convert: index =
// abc", "--dir: Directory does not exist: x"). Both programs show the user
// a plain sentence in their place ("the index must be a whole number, not
// 'abc'"), so the help and the errors read alike in the terminal and in the
// manual pages made from them. Stateless; safe from any thread.
#ifndef ORVANEL_OPTIONS_OPTION_ERRORS_H_
#define ORVANEL_OPTIONS_OPTION_ERRORS_H_

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>

namespace orvanel {

// Returns `error`, raised by parsing `app`, as one sentence without a final
// full stop, starting in lower case, for the line "PROGRAM: SENTENCE".
// Options are named as typed ("--dir"), positional arguments as "the NAME".
// A message of the program's own validator keeps its words after the
// option's name ("--rating: 'great' is not a rating ..."). A message this
// function does not know passes through with its first letter lowered.
// `app` is searched, with the subcommands it parsed, for the option the
// message names, to learn the kind of value it takes. When `cut` is given,
// each value the sentence quotes, other than a path, goes through it, so
// that a huge argument still gives a short line.
using QuoteCut = std::string (*)(std::string_view text);
std::string DescribeUsageError(const CLI::App& app,
                               const CLI::ParseError& error,
                               QuoteCut cut = nullptr);

}  // namespace orvanel

#endif  // ORVANEL_OPTIONS_OPTION_ERRORS_H_
