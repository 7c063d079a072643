/*
 * Turns a CLI11 parse error into one plain sentence about what was typed. DescribeUsageError picks
 * a describer by the error's class, and that describer takes the message text apart by the fixed
 * phrases CLI11 puts in it, then rebuilds it with Label for the option and Quoted for the value.
 * The parsed app is consulted for two things the text does not settle: what kind of value an
 * option takes, and which arguments were left over. The phrases must match CLI11's wording to the
 * letter; text that is not recognised passes through nearly as it came, so a changed phrase costs
 * clarity but loses no message.
 */
#include "option_errors.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
  // of reading past its end.
  return text.substr(0, prefix.size()) == prefix;
}

// Splits "NAME: REST" at the first ": "; false when there is none.
bool SplitAtColon(const std::string& text, std::string& name,
                  std::string& rest) {
  // Only the first ": " splits, so later ones stay in `rest`: "--dir: File does not exist: a"
  // gives "--dir" and "File does not exist: a". On failure both outputs keep what they held.
  const size_t at = text.find(": ");
  if (at == std::string::npos) return false;
  name = text.substr(0, at);
  rest = text.substr(at + 2);
  return true;
}

// How a sentence names an option: as typed for "--dir", "the index" for a
// positional argument named "index".
std::string Label(const std::string& name) {
  if (StartsWith(name, "-")) return name;
  return "the " + name;
}

// A value as the sentence quotes it, shortened by `cut` when there is one.
std::string Quoted(const std::string& value, QuoteCut cut = nullptr) {
  return "'" + (cut != nullptr ? cut(value) : value) + "'";
}

// Finds the option `name` in `app` or in a subcommand it parsed.
const CLI::Option* FindOption(const CLI::App& app, const std::string& name) {
  // The app itself is searched before its subcommands, so its own option wins when a subcommand
  // has one of the same name.
  if (const CLI::Option* option = app.get_option_no_throw(name)) {
    return option;
  }
  for (const CLI::App* sub : app.get_subcommands()) {
    if (const CLI::Option* option = FindOption(*sub, name)) return option;
  }
  return nullptr;
}

enum class ValueKind { kNone, kWholeNumber, kNumber, kOther };

ValueKind KindOf(const CLI::App& app, const std::string& name) {
  const CLI::Option* option = FindOption(app, name);
  // A name that cannot be found still gets a sentence, the general one for kOther.
  if (option == nullptr) return ValueKind::kOther;
  // Tested before the type name, since an option that accepts no items takes no value whatever its
  // type is called.
  if (option->get_items_expected_max() == 0) return ValueKind::kNone;  // flag
  const std::string type = option->get_type_name();
  // Compared by prefix because CLI11 appends the descriptions of an option's validators to its
  // type name.
  if (StartsWith(type, "INT") || StartsWith(type, "UINT")) {
    return ValueKind::kWholeNumber;
  }
  if (StartsWith(type, "FLOAT") || StartsWith(type, "NUMBER")) {
    return ValueKind::kNumber;
  }
  return ValueKind::kOther;
}

bool IsWholeNumber(const std::string& text) {
  // One leading sign is skipped, and at least one digit must follow: "-5" passes, while "", "-"
  // and "1.5" do not.
  size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// CLI11 joins all the values of an option with commas; the sentence quotes
// the first one that is no whole number, or all of them when each one is (a
// value out of the type's range).
std::string OffendingValue(const std::string& joined, ValueKind kind) {
  if (kind != ValueKind::kWholeNumber) return joined;
  size_t start = 0;
  // `<=` lets an empty last piece be looked at too: for "3," the second round starts at 2, the
  // size, and returns the empty value after the comma. With "3,x,5" the second round returns "x".
  while (start <= joined.size()) {
    const size_t comma = joined.find(',', start);
    const size_t end = comma == std::string::npos ? joined.size() : comma;
    const std::string value = joined.substr(start, end - start);
    if (!IsWholeNumber(value)) return value;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return joined;
}

// "1000000000.000000" -> "1000000000", "-1.500000" -> "-1.5".
std::string TrimNumber(std::string number) {
  // Without a point the zeros are part of the value: "100" would shrink to "1".
  if (number.find('.') == std::string::npos) return number;
  while (!number.empty() && number.back() == '0') number.pop_back();
  // The zeros go first, which can leave a bare point: "10.000000" becomes "10." and then "10".
  if (!number.empty() && number.back() == '.') number.pop_back();
  return number;
}

// "{dict,history,rules}" -> "dict, history or rules".
std::string Choices(std::string set) {
  if (set.size() >= 2 && set.front() == '{' && set.back() == '}') {
    set = set.substr(1, set.size() - 2);
  }
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t comma; (comma = set.find(',', start)) != std::string::npos;
       start = comma + 1) {
    items.push_back(set.substr(start, comma - start));
  }
  // The piece after the last comma has no comma to end it, so it is added here. The list therefore
  // holds at least one item, even for a set without commas.
  items.push_back(set.substr(start));
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // Only the last item gets " or " before it: two items read "a or b", three "a, b or c".
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

std::string LowerFirst(std::string text) {
  if (!text.empty()) {
    text[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

std::string DescribeConversion(const CLI::App& app, const std::string& message,
                               QuoteCut cut) {
  static constexpr std::string_view kCouldNot = "Could not convert: ";
  if (StartsWith(message, kCouldNot)) {
    const std::string rest = message.substr(kCouldNot.size());
    // The first " = " ends the name, so a value that holds " = " itself stays whole. "Could not
    // convert: --count = 3,x" for an INT option gives "--count must be a whole number, not 'x'".
    const size_t equals = rest.find(" = ");
    if (equals != std::string::npos) {
      const std::string name = rest.substr(0, equals);
      const ValueKind kind = KindOf(app, name);
      const std::string value = OffendingValue(rest.substr(equals + 3), kind);
      switch (kind) {
        case ValueKind::kWholeNumber:
          // A value such as 99999999999 is well formed, so calling it "not a whole number" would
          // mislead; the conversion is taken to have failed on its size.
          if (IsWholeNumber(value)) {
            return Label(name) + ": " + Quoted(value, cut) + " is out of range";
          }
          return Label(name) + " must be a whole number, not " +
                 Quoted(value, cut);
        case ValueKind::kNumber:
          return Label(name) + " must be a number, not " + Quoted(value, cut);
        case ValueKind::kNone:
          return Label(name) + " takes no value";
        case ValueKind::kOther:
          return Quoted(value, cut) + " is not a value " + Label(name) +
                 " takes";
      }
    }
  }
  std::string name;
  std::string rest;
  if (SplitAtColon(message, name, rest)) {
    if (rest == "too many inputs for a flag" ||
        StartsWith(rest, "Should be true/false")) {
      return Label(name) + " takes no value";
    }
  }
  return LowerFirst(message);
}

std::string DescribeValidation(const std::string& message, QuoteCut cut) {
  std::string name;
  std::string rest;
  if (!SplitAtColon(message, name, rest)) return LowerFirst(message);
  const std::string label = Label(name);
  struct Pattern {
    std::string_view prefix;
    std::string_view before;  // the sentence: before + 'value' + after
    std::string_view after;
  };
  static constexpr Pattern kPathPatterns[] = {
      {"Directory does not exist: ", "there is no directory ", ""},
      {"Directory is actually a file: ", "", " is a file, not a directory"},
      {"File does not exist: ", "there is no file ", ""},
      {"File is actually a directory: ", "", " is a directory, not a file"},
      {"Path does not exist: ", "there is nothing at ", ""},
  };
  for (const Pattern& pattern : kPathPatterns) {
    if (StartsWith(rest, pattern.prefix)) {
      // No `cut` is passed for a path, so a long one is quoted whole, unlike the other values in
      // this method.
      const std::string path = rest.substr(pattern.prefix.size());
      return label + ": " + std::string(pattern.before) + Quoted(path) +
             std::string(pattern.after);
    }
  }
  // Range: "Value X not in range A to B", "Value X could not be converted".
  static constexpr std::string_view kValue = "Value ";
  if (StartsWith(rest, kValue)) {
    const std::string body = rest.substr(kValue.size());
    static constexpr std::string_view kNotInRange = " not in range ";
    static constexpr std::string_view kNotConverted = " could not be converted";
    const size_t range_at = body.find(kNotInRange);
    if (range_at != std::string::npos) {
      const std::string bounds = body.substr(range_at + kNotInRange.size());
      const size_t to = bounds.find(" to ");
      if (to != std::string::npos) {
        // "--rate: Value 12 not in range 1.000000 to 10.000000" becomes "--rate must be from 1 to
        // 10, not '12'". The 4 skips " to ".
        return label + " must be from " + TrimNumber(bounds.substr(0, to)) +
               " to " + TrimNumber(bounds.substr(to + 4)) + ", not " +
               Quoted(body.substr(0, range_at), cut);
      }
    }
    // The size test comes first because the subtraction is unsigned and would wrap around for a
    // shorter body.
    if (body.size() > kNotConverted.size() &&
        body.compare(body.size() - kNotConverted.size(), kNotConverted.size(),
                     kNotConverted) == 0) {
      return label + " must be a number, not " +
             Quoted(body.substr(0, body.size() - kNotConverted.size()), cut);
    }
  }
  // A set: "X not in {a,b,c}".
  const size_t not_in = rest.rfind(" not in {");
  // The last match is taken, as the quoted value comes before the set and may hold the same words.
  // Skipping 8 characters passes " not in " but keeps the brace, which Choices strips along with
  // the closing one.
  if (not_in != std::string::npos && rest.back() == '}') {
    return label + " must be " + Choices(rest.substr(not_in + 8)) + ", not " +
           Quoted(rest.substr(0, not_in), cut);
  }
  return label + ": " + rest;  // the program's own validator's words
}

std::string DescribeMismatch(const std::string& message) {
  std::string name;
  std::string rest;
  if (SplitAtColon(message, name, rest)) {
    // "--dir: 1 required TEXT missing": the option ended the line.
    if (rest.find(" required ") != std::string::npos && rest.size() > 8 &&
        rest.compare(rest.size() - 8, 8, " missing") == 0) {
      return Label(name) + " needs a value";
    }
    // The capital M here and the small l below both matter, as the comparison is exact.
    if (StartsWith(rest, "At Most ")) {
      return Label(name) + " was given too many values";
    }
    if (StartsWith(rest, "At least ")) {
      return Label(name) + " was given too few values";
    }
  }
  static constexpr std::string_view kTo = " arguments to ";
  const size_t to = message.find(kTo);
  const size_t comma = message.rfind(", got ");
  // `comma > to` keeps the length below from wrapping; as kTo holds no comma, the two phrases
  // cannot overlap. "Expected exactly 2 arguments to --pair, got 1" yields "--pair".
  if (StartsWith(message, "Expected ") && to != std::string::npos &&
      comma != std::string::npos && comma > to) {
    const std::string option =
        message.substr(to + kTo.size(), comma - to - kTo.size());
    return Label(option) + " was given the wrong number of values";
  }
  return LowerFirst(message);
}

// "The following argument was not expected: X" (or "arguments were"). The
// arguments are taken from what the parse left over, in the order given,
// since the message joins them with spaces, last first.
std::string DescribeExtras(const CLI::App& app, const std::string& message,
                           QuoteCut cut) {
  std::vector<std::string> extras = app.remaining(true);
  // With nothing left over in the app, the text after the colon stands in as a single argument,
  // however many it lists.
  if (extras.empty()) {
    std::string ignored;
    std::string rest;
    if (!SplitAtColon(message, ignored, rest) || rest.empty()) {
      return LowerFirst(message);
    }
    extras.push_back(rest);
  }
  if (extras.size() == 1) {
    const std::string& extra = extras.front();
    // The dash test applies to a lone leftover; several are listed together as arguments, options
    // among them.
    if (StartsWith(extra, "-")) return "unknown option " + Quoted(extra, cut);
    return "unexpected argument " + Quoted(extra, cut);
  }
  std::string text = "unexpected arguments ";
  for (size_t i = 0; i < extras.size(); ++i) {
    if (i > 0) text += i + 1 == extras.size() ? " and " : ", ";
    text += Quoted(extras[i], cut);
  }
  return text;
}

std::string DescribeRequired(const std::string& message) {
  static constexpr std::string_view kIsRequired = " is required";
  // Handled apart because "A subcommand" holds a space and would fail the name test below.
  if (message == "A subcommand is required") return "a command is required";
  if (message.size() > kIsRequired.size() &&
      message.compare(message.size() - kIsRequired.size(), kIsRequired.size(),
                      kIsRequired) == 0) {
    const std::string name =
        message.substr(0, message.size() - kIsRequired.size());
    // A space means the front part is a phrase and not an option's name, so the message keeps its
    // own wording.
    if (name.find(' ') == std::string::npos) {
      return Label(name) + " is missing";
    }
  }
  return LowerFirst(message);
}

// "A excludes B" and "A requires B".
std::string DescribeRelation(const std::string& message, std::string_view verb,
                             std::string_view how) {
  const size_t at = message.find(verb);
  if (at == std::string::npos) return LowerFirst(message);
  const std::string first = message.substr(0, at);
  const std::string second = message.substr(at + verb.size());
  // Only "together" is compared; any other `how` selects the "needs" sentence.
  if (how == "together") {
    return Label(first) + " and " + Label(second) + " cannot be given together";
  }
  return Label(first) + " needs " + Label(second) + " as well";
}

}  // namespace

// `error` must refer to the object that was thrown: a copy made as a plain ParseError loses its
// derived class, fails each cast and gets only its first letter lowered. `app` must be the one
// that raised it, still holding the state of that parse, or option kinds and leftovers will not
// fit the message.
std::string DescribeUsageError(const CLI::App& app,
                               const CLI::ParseError& error, QuoteCut cut) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ConversionError*>(&error)) {
    return DescribeConversion(app, message, cut);
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error)) {
    return DescribeValidation(message, cut);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    return DescribeMismatch(message);
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    return DescribeExtras(app, message, cut);
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error)) {
    return DescribeRequired(message);
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
    return DescribeRelation(message, " excludes ", "together");
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error)) {
    return DescribeRelation(message, " requires ", "needs");
  }
  return LowerFirst(message);
}

}  // namespace orvanel
