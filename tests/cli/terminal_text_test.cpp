// Nothing hostile reaches the terminal: the escaping function, and the
// commands that show text from files or from the user.

#include "util/terminal_text.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "records/dictionary.h"

namespace orvanel::testing {
namespace {

// True when `text` holds a byte a terminal acts on, other than the line
// breaks that end output lines: a byte below 0x20, DEL, or a C1 control
// written as UTF-8.
bool HoldsTerminalControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast matters where char is signed: without it bytes from 0x80 up would be negative,
    // compare below 0x20, and make accented letters count as controls.
    const auto byte = static_cast<uint8_t>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    // C1 controls are U+0080 to U+009F, which UTF-8 writes as 0xC2 followed by 0x80 to 0x9F. The
    // pair 0xC2 0xA0, a no-break space, therefore passes.
    if (byte == 0xC2 && i + 1 < text.size() &&
        static_cast<uint8_t>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// Reads EscapeForTerminal's output back to the bytes it was made from.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Text outside an escape is copied as it stands. A backslash must begin either a doubled
    // backslash or \xHH, and at() throws if the text ends right after it, so a cut escape fails
    // the test.
    if (text[i] != '\\') {
      out += text[i];
    } else if (text.at(i + 1) == '\\') {
      out += '\\';
      ++i;
    } else {
      EXPECT_EQ(text.at(i + 1), 'x') << text;
      // The two digits are read as hexadecimal, so \x1b gives byte 27. Adding 3 here and 1 in the
      // loop header steps over the four characters.
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    }
  }
  return out;
}

// Valid UTF-8 stays whole, while a malformed sequence is escaped one byte at a time. Doubling the
// backslash keeps a word that really holds \x1b apart from an escaped ESC byte.
TEST(EscapeForTerminalTest, EscapesWhatATerminalObeysAndKeepsPrintableText) {
  // The NUL case passes its length because a plain literal would stop at the NUL. Some literals
  // are split in two because a hex escape takes in any hex digit that follows, such as the b after
  // \xac.
  static const struct {
    const char* name;
    std::string text;
    std::string shown;
  } kCases[] = {
      {"empty", "", ""},
      {"plain words and punctuation", "don't, x-ray! 42?", "don't, x-ray! 42?"},
      {"colour sequence", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"title sequence ended by BEL", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
      {"tab, line feed, carriage return", "\t\n\r", "\\x09\\x0a\\x0d"},
      {"last control byte and space", "\x1f ", "\\x1f "},
      {"DEL", "\x7f", "\\x7f"},
      {"backslash", "back\\slash", "back\\\\slash"},
      {"a word really holding \\x1b", "\\x1b", "\\\\x1b"},
      {"two-byte UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"three-byte UTF-8",
       "a\xe2\x82\xac"
       "b",
       "a\xe2\x82\xac"
       "b"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
      {"C1 CSI",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},
      {"first and last C1", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
      {"no-break space after the C1 range", "\xc2\xa0", "\xc2\xa0"},
      {"stray continuation byte", "a\x80", "a\\x80"},
      {"byte never in UTF-8", "\xff", "\\xff"},
      {"lead byte at the end", "ok\xc3", "ok\\xc3"},
      {"lead byte before ASCII", "\xc3(", "\\xc3("},
      {"cut three-byte sequence", "\xe2\x82", "\\xe2\\x82"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"overlong three-byte", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeForTerminal(c.text), c.shown);
  }
}

// The two assertions belong together: the first alone would accept a function that drops bytes,
// the second one that changes nothing. Reading back unchanged also means that two different texts
// cannot be shown alike.
TEST(EscapeForTerminalTest, AnyBytesComeOutSafeAndReadBackUnchanged) {
  // Random byte strings, leaning on the bytes that matter.
  static const unsigned char kBytes[] = {
      0x00, 0x07, 0x09, 0x0a, 0x1b, 0x1f, 0x20, '[',  '\\',
      'x',  '1',  'b',  'a',  0x7f, 0x80, 0x9b, 0xa0, 0xbf,
      0xc2, 0xc3, 0xe0, 0xe2, 0xed, 0xf0, 0xf4, 0xff};
  // A fixed seed gives the same strings on each run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 random(20240611);
  // Both bounds are inclusive, hence the minus one; sizeof equals the number of entries because
  // they are single bytes.
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += kBytes[pick(random)];
    const std::string shown = EscapeForTerminal(text);
    // ASSERT rather than EXPECT stops at the first bad string instead of reporting up to 20000 of
    // them.
    ASSERT_FALSE(HoldsTerminalControl(shown)) << shown;
    ASSERT_EQ(Unescape(shown), text) << shown;
  }
}

// ---- the commands ----

// A word a damaged or crafted dictionary might hold.
const std::string kColourWord = "\x1b[31mred\x1b[0m";
// Written out by hand instead of computed with EscapeForTerminal, so the command tests do not take
// their expected text from the function they exercise.
const std::string kShownColourWord = "\\x1b[31mred\\x1b[0m";

class HostileTextTest : public CliTest {
 protected:
  // Writes a dictionary of `words`, byte for byte, with a history record
  // and a rule that use every word.
  void WriteFiles(const std::vector<std::string>& words) {
    DictionaryImage image;
    for (const std::string& word : words) {
      image.words[image.word_count++] = WordEntry::From(word);
    }
    std::vector<unsigned char> dic(kDictionaryFileSize);
    image.Encode(dic.data());
    data().WriteBytes("orvanel.dic", dic);

    Sentence ids;  // every word, in order
    for (int id = 1; id <= image.word_count; ++id) {
      ids.count = static_cast<uint8_t>(id);
      ids.SetWord(id, static_cast<int16_t>(id));
    }
    HistoryRecord rec;
    rec.input = ids;
    rec.response = Sentence::Of({1});
    rec.alternate = ids;
    rec.rating = kGood;
    std::vector<unsigned char> hst(kHistoryRecordSize);
    EncodeHistoryRecord(rec, hst.data());
    data().WriteBytes("orvanel.hst", hst);

    RuleRecord rule;
    rule.pattern = ids;
    rule.response_template = ids;
    rule.strength = 1;
    std::vector<unsigned char> ars(kRuleRecordSize);
    EncodeRuleRecord(rule, ars.data());
    data().WriteBytes("orvanel.ars", ars);
  }
};

// The first line has a bad rating and the second, after an empty alternate, a bad id. Both must be
// reported from one run, each with its own line number.
TEST_F(HostileTextTest, ImportErrorsShowTheLinesEscaped) {
  const CliResult result = Run({"import", "-"},
                               "hi\tyo\t\x1b[31mgood\x1b[0m\n"
                               "hi\tyo\tgood\t\t\x1b]0;owned\x07\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(HoldsTerminalControl(result.err)) << result.err;
  EXPECT_NE(result.err.find("<stdin>:1: rating \"\\x1b[31mgood\\x1b[0m\""),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("<stdin>:2: id \"\\x1b]0;owned\\x07\""),
            std::string::npos)
      << result.err;
  // Neither line was valid, so the import must not even have created the history file.
  EXPECT_FALSE(data().Exists("orvanel.hst"));
}

TEST_F(HostileTextTest, ErrorLinesShowFileNamesAndArgumentsEscaped) {
  const CliResult missing = Run({"import", data().File("\x1b[2Jin.tsv")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(HoldsTerminalControl(missing.err)) << missing.err;
  // The match starts at the slash before the file name, which keeps the test independent of the
  // temporary directory's path.
  EXPECT_NE(missing.err.find("/\\x1b[2Jin.tsv: cannot open"), std::string::npos)
      << missing.err;

  // Here the control sequence is the command itself. An unknown command exits with 2, whereas the
  // file that could not be opened gave 1.
  const CliResult unknown = RunBare({"\x1b[2J"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_FALSE(HoldsTerminalControl(unknown.err)) << unknown.err;
  EXPECT_NE(unknown.err.find("unknown command '\\x1b[2J'"), std::string::npos)
      << unknown.err;
}

TEST_F(HostileTextTest, CheckNamesAControlByteWordEscaped) {
  WriteFiles({"hi", kColourWord});
  const CliResult result = Run({"check"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(HoldsTerminalControl(result.out)) << result.out;
  const std::vector<std::string> lines = Lines(result.out);
  // One finding and the summary: the history record and the rule that use the word add no findings
  // of their own. ASSERT guards the indexing below.
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(lines[0], data().path() + "/orvanel.dic word 2: \"" +
                          kShownColourWord +
                          "\" is not a word the tokenizer makes (lower-case "
                          "a-z, 0-9, - and ', or one of ! , . : ; ? alone)");
  EXPECT_EQ(lines[1], "check: 1 problem found");
}

TEST_F(HostileTextTest, DumpListsControlByteWordsEscaped) {
  // Covers three kinds of control: ESC, DEL and a C1 control in UTF-8. The last literal is split
  // so that the 2 is not read as part of the hex escape.
  WriteFiles({"hi", kColourWord, "del\x7f",
              "csi\xc2\x9b"
              "2J"});
  const CliResult dict = Run({"dump", "dict"});
  ASSERT_EQ(dict.status, 0) << dict.err;
  EXPECT_EQ(dict.out, "    1  hi\n    2  " + kShownColourWord +
                          "\n    3  del\\x7f\n    4  csi\\xc2\\x9b2J\n");

  // The record's input and alternate and both sides of the rule use the four words in order, so
  // one expected string serves for both dumps.
  const std::string shown_words =
      "hi " + kShownColourWord + " del\\x7f csi\\xc2\\x9b2J";
  const CliResult history = Run({"dump", "history"});
  ASSERT_EQ(history.status, 0) << history.err;
  EXPECT_EQ(history.out, "#0  good     " + shown_words +
                             "  =>  hi   alternate: " + shown_words +
                             "   id 0\n");
  const CliResult rules = Run({"dump", "rules"});
  ASSERT_EQ(rules.status, 0) << rules.err;
  EXPECT_EQ(rules.out,
            "#0  " + shown_words + "  =>  " + shown_words + "   strength 1\n");
}

TEST_F(HostileTextTest, DumpJsonCarriesTheExactWordsWithoutRawControlBytes) {
  const std::vector<std::string> words = {"hi", kColourWord, "del\x7f",
                                          "csi\xc2\x9b"
                                          "2J"};
  WriteFiles(words);
  for (const char* what : {"dict", "history", "rules"}) {
    SCOPED_TRACE(what);
    const CliResult result = Run({"dump", what, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    // This asks for more than valid JSON, which may carry DEL and C1 characters unescaped; here
    // they have to be written as escapes too.
    EXPECT_FALSE(HoldsTerminalControl(result.out)) << result.out;
  }
  // Parsing undoes the JSON escapes, so the words must come back byte for byte, without the
  // backslash form of the plain dump.
  const auto dict = RunJson({"dump", "dict", "--json"});
  ASSERT_EQ(dict.size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(dict[i]["word"], words[i]);
  }
}

TEST_F(HostileTextTest, ExportRefusesAWordNoImportLineCouldBringBack) {
  WriteFiles({"hi", kColourWord});
  const CliResult result = Run({"export"});
  EXPECT_EQ(result.status, 1);
  // The refusal must leave standard output empty, so that no partial export could be taken for a
  // whole one.
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(HoldsTerminalControl(result.err)) << result.err;
  EXPECT_NE(
      result.err.find("record 0 field Input: word 2 \"" + kShownColourWord +
                      "\" cannot be written as an import line (run "
                      "'orvanel-cli check')"),
      std::string::npos)
      << result.err;

  // A backslash is printable but imports as a separator: refused too.
  WriteFiles({"hi", "a\\b"});
  const CliResult backslash = Run({"export"});
  EXPECT_EQ(backslash.status, 1);
  // The message shows the backslash doubled, as the escaping does; the C++ literal doubles it once
  // more, hence four.
  EXPECT_NE(backslash.err.find("word 2 \"a\\\\b\" cannot be written"),
            std::string::npos)
      << backslash.err;
}

// The word that the plain export refuses can be exported as JSON, which has an escape for the ESC
// byte.
TEST_F(HostileTextTest, ExportJsonCarriesTheWordEscapedByJson) {
  WriteFiles({"hi", kColourWord});
  const CliResult result = Run({"export", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(HoldsTerminalControl(result.out)) << result.out;
  // The whole output parses as one JSON value because WriteFiles stores a single history record.
  const auto record = nlohmann::json::parse(result.out);
  EXPECT_EQ(record["input"], "hi " + kColourWord);
  EXPECT_EQ(record["alternate"], "hi " + kColourWord);
}

}  // namespace
}  // namespace orvanel::testing
