// dump and check.

#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "records/dictionary.h"
#include "support/record_images.h"
#include "util/coding.h"

namespace orvanel::testing {
namespace {

// Offsets of a damaging edit that are not places in the file.
constexpr size_t kAppend = SIZE_MAX;
// Both sentinels lie far beyond the end of these files, so no real offset can be mistaken for one.
// The loop over the cases must test for them before it uses an offset as a position.
constexpr size_t kDropLastByte = SIZE_MAX - 1;

// What dump printed for the files of WriteFilesWithAwkwardWords when it
// still read each file whole and built the JSON array in memory, line by
// line and element by element; the streamed listings must match it byte
// for byte.
const std::vector<std::string> kDictLines = {
    "    1  my",    "    2  colour",     "    3  is",
    "    4  red",   "    5  nice",       "    6  caf\xc3\xa9",
    "    7  \\x7f", "    8  \\xc2\\x85", "    9  \\xff"};
const std::vector<std::string> kDictElements = {
    R"({"id":1,"word":"my"})",
    R"({"id":2,"word":"colour"})",
    R"({"id":3,"word":"is"})",
    R"({"id":4,"word":"red"})",
    R"({"id":5,"word":"nice"})",
    "{\"id\":6,\"word\":\"caf\xc3\xa9\"}",
    R"({"id":7,"word":"\u007f"})",
    R"({"id":8,"word":"\u0085"})",
    "{\"id\":9,\"word\":\"\xef\xbf\xbd\"}"};
// A rating without a name is printed as its number, padded to the same nine columns as "good" and
// its spaces, so the sentences stay aligned.
const std::vector<std::string> kHistoryLines = {
    "#0  good     my colour is red  =>  red is nice   id 0",
    "#1  good     my colour is red  =>  red is nice   alternate: nice   id "
    "4000",
    "#2  7        my colour is red  =>  red is nice   alternate: caf\xc3\xa9 "
    "\\x7f \\xc2\\x85 \\xff   id -5"};
const std::vector<std::string> kHistoryElements = {
    R"({"index":0,"input":{"words":[1,2,3,4],"text":"my colour is red"},)"
    R"("response":{"words":[4,3,5],"text":"red is nice"},"id":0,"rating":4,)"
    R"("rating_name":"good","alternate":{"words":[],"text":""}})",
    R"({"index":1,"input":{"words":[1,2,3,4],"text":"my colour is red"},)"
    R"("response":{"words":[4,3,5],"text":"red is nice"},"id":4000,)"
    R"("rating":4,"rating_name":"good","alternate":{"words":[5],)"
    R"("text":"nice"}})",
    R"({"index":2,"input":{"words":[1,2,3,4],"text":"my colour is red"},)"
    R"("response":{"words":[4,3,5],"text":"red is nice"},"id":-5,"rating":7,)"
    R"("rating_name":"7","alternate":{"words":[6,7,8,9],"text":"caf)"
    "\xc3\xa9"
    R"( \\x7f \\xc2\\x85 \\xff"}})"};
// A negative id prints as *n in a pattern and as <n> in a template. Id 77 is beyond the nine words
// of the dictionary, so it prints as ?77.
const std::vector<std::string> kRuleLines = {
    "#0  my colour is *4  =>  <4> is nice   strength 3",
    "#1  *1 caf\xc3\xa9 *3  =>  <3> \\xff ?77 <1>   strength -2"};
// The "words" arrays keep the stored signed ids, so the -4 that reads *4 in the pattern and the -4
// that reads <4> in the template look alike here.
const std::vector<std::string> kRuleElements = {
    R"({"index":0,"pattern":{"words":[1,2,3,-4],"text":"my colour is *4"},)"
    R"("template":{"words":[-4,3,5],"text":"<4> is nice"},"strength":3})",
    R"({"index":1,"pattern":{"words":[-1,6,-3],"text":"*1 caf)"
    "\xc3\xa9"
    R"( *3"},"template":{"words":[-3,9,77,-1],"text":"<3> \\xff ?77 <1>"},)"
    R"("strength":-2})"};

// The text listing of `lines`: each ends with a line break.
std::string TextListing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The --json listing of `elements`: one array on one line.
std::string JsonListing(const std::vector<std::string>& elements) {
  std::string text = "[";
  // The comma goes before each element but the first, so an empty list comes out as "[]".
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) text += ",";
    text += elements[i];
  }
  return text + "]\n";
}

// `count` entries that repeat the golden `entries` in turn, each numbered
// by its place: the leading `mark` + index ("#0", "{\"index\":0") becomes
// `mark` + the new index.
std::vector<std::string> Repeated(const std::vector<std::string>& entries,
                                  const std::string& mark, size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    // The entries are taken in rotation, so `entries` must not be empty. With three entries, i = 5
    // picks entries[2].
    const std::string& entry = entries[i % entries.size()];
    const size_t number_end =
        entry.find_first_not_of("0123456789", mark.size());
    // The old number ends at the first non-digit after the mark. For "#2  7 ..." with mark "#" the
    // search starts at position 1 and stops at 2, so at i = 5 the result is "#5  7 ..."; the
    // rating 7 behind the spaces is left alone. Each entry has to begin with `mark` and have text
    // after its number.
    out.push_back(mark + std::to_string(i) + entry.substr(number_end));
  }
  return out;
}

// Writes the data files straight from record images instead of through the tool, so that a test
// knows every byte and can store states that no import would produce.
class CommandsDumpCheckTest : public CliTest {
 protected:
  // A dictionary of `words`, as the program writes it.
  static std::vector<unsigned char> Dictionary(
      const std::vector<std::string>& words) {
    DictionaryImage image;
    for (const std::string& word : words) {
      // The count doubles as the next free index, so the words keep their order and the first one
      // gets id 1. There is no bounds check: callers pass far fewer words than the 5000 entries
      // the image has.
      image.words[image.word_count++] = WordEntry::From(word);
    }
    // The file has one fixed size however few words it holds: 2 bytes of count and 5000 entries of
    // 21 bytes, 105002 in all. The unused entries are written too, and check expects them to be
    // empty.
    std::vector<unsigned char> bytes(kDictionaryFileSize);
    image.Encode(bytes.data());
    return bytes;
  }

  // A clean set: 5 words, a history of three records, a rules file of two.
  void WriteCleanFiles() {
    // The order of the words fixes the ids used below: my is 1, colour 2, is 3, red 4 and nice 5.
    // Sentence 1 2 3 4 therefore reads "my colour is red", and 4 3 5 reads "red is nice".
    data().WriteBytes("orvanel.dic",
                      Dictionary({"my", "colour", "is", "red", "nice"}));
    HistoryRecord first;
    first.input = Sentence::Of({1, 2, 3, 4});
    first.response = Sentence::Of({4, 3, 5});
    first.rating = kGood;
    HistoryRecord second = first;
    second.alternate = Sentence::Of({5});
    second.response_id = 4000;
    // Copied from the first record, not the second, so it has neither an alternate nor a response
    // id.
    HistoryRecord third = first;
    third.rating = kBad;
    data().WriteBytes("orvanel.hst", EncodeHistory({first, second, third}));
    RuleRecord rule;
    // The -4 stands at the fourth place of the pattern, and the template's -4 refers to that
    // place. Check demands that a reference points at a variable inside the pattern, so a change
    // to one side needs the same change to the other.
    rule.pattern = Sentence::Of({1, 2, 3, -4});
    rule.response_template = Sentence::Of({-4, 3, 5});
    rule.strength = 3;
    RuleRecord other;
    other.pattern = Sentence::Of({-1, -2});
    // References may come in another order than the variables and may repeat, and check still has
    // to find this rule clean.
    other.response_template = Sentence::Of({-2, -1, -1});
    other.strength = -2;
    data().WriteBytes("orvanel.ars", EncodeRules({rule, other}));
  }

  // The clean set with words a listing must escape: "café", DEL, the C1
  // control NEL and a byte that is not UTF-8, named by the third history
  // record (rated 7, which has no name) and the second rule.
  void WriteFilesWithAwkwardWords() {
    WriteCleanFiles();
    // The first five words stay as they were, so the ids in the records already written keep their
    // meaning; the new words take ids 6 to 9.
    data().WriteBytes("orvanel.dic",
                      Dictionary({"my", "colour", "is", "red", "nice",
                                  "caf\xc3\xa9", "\x7f", "\xc2\x85", "\xff"}));
    std::vector<unsigned char> history = data().ReadBytes("orvanel.hst");
    // Only the third record is decoded, changed and put back at the same offset, so the first two
    // stay byte for byte those of the clean set.
    HistoryRecord third =
        DecodeHistoryRecord(history.data() + 2 * kHistoryRecordSize);
    third.alternate = Sentence::Of({6, 7, 8, 9});
    third.rating = 7;
    third.response_id = -5;
    EncodeHistoryRecord(third, history.data() + 2 * kHistoryRecordSize);
    data().WriteBytes("orvanel.hst", history);
    std::vector<unsigned char> rules = data().ReadBytes("orvanel.ars");
    RuleRecord second = DecodeRuleRecord(rules.data() + kRuleRecordSize);
    second.pattern = Sentence::Of({-1, 6, -3});
    // Id 9 is the byte that is not UTF-8, and 77 names no word at all, so one template covers both
    // an escaped word and an unknown id.
    second.response_template = Sentence::Of({-3, 9, 77, -1});
    EncodeRuleRecord(second, rules.data() + kRuleRecordSize);
    data().WriteBytes("orvanel.ars", rules);
  }

  // Holds the contents of all three files; the defaulted comparison is equal only when each of
  // them matches byte for byte. It sees changed contents, not a rewrite with the same bytes.
  struct Snapshot {
    std::vector<unsigned char> dic, hst, ars;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Files() const {
    return {data().ReadBytes("orvanel.dic"), data().ReadBytes("orvanel.hst"),
            data().ReadBytes("orvanel.ars")};
  }
};

// ---- dump ----

TEST_F(CommandsDumpCheckTest, DumpDictListsWordsWithIds) {
  WriteCleanFiles();
  const CliResult result = Run({"dump", "dict"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "    1  my\n    2  colour\n    3  is\n    4  red\n    5  nice\n");
  const auto json = RunJson({"dump", "dict", "--json"});
  ASSERT_EQ(json.size(), 5u);
  // JSON objects compare by their members, so this does not depend on the order of the keys. The
  // byte-for-byte test further down is the one that pins the order.
  EXPECT_EQ(json[1], nlohmann::json({{"id", 2}, {"word", "colour"}}));
}

TEST_F(CommandsDumpCheckTest, DumpHistoryNumbersRecordsWithRatingNames) {
  WriteCleanFiles();
  const CliResult result = Run({"dump", "history"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "#0  good     my colour is red  =>  red is nice   id 0\n"
            "#1  good     my colour is red  =>  red is nice   alternate: "
            "nice   id 4000\n"
            "#2  bad      my colour is red  =>  red is nice   id 0\n");
  const auto json = RunJson({"dump", "history", "--json"});
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[1]["input"]["words"], nlohmann::json::array({1, 2, 3, 4}));
  EXPECT_EQ(json[1]["alternate"]["text"], "nice");
  EXPECT_EQ(json[1]["id"], 4000);
  // Rating 0 is a real rating, "bad", and must be listed like the others, not treated as missing.
  EXPECT_EQ(json[2]["rating"], 0);
  EXPECT_EQ(json[2]["rating_name"], "bad");
}

TEST_F(CommandsDumpCheckTest, DumpRulesShowsVariablesAndReferencesPlainly) {
  WriteCleanFiles();
  const CliResult result = Run({"dump", "rules"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "#0  my colour is *4  =>  <4> is nice   strength 3\n"
            "#1  *1 *2  =>  <2> <1> <1>   strength -2\n");
  const auto json = RunJson({"dump", "rules", "--json"});
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["pattern"]["words"], nlohmann::json::array({1, 2, 3, -4}));
  EXPECT_EQ(json[0]["template"]["text"], "<4> is nice");
  EXPECT_EQ(json[1]["strength"], -2);
}

// One history file holds three kinds of damage: an id without a word, a count above the limit and
// a cut-off record. dump has to show what it can and still exit with 0; judging the files is left
// to check.
TEST_F(CommandsDumpCheckTest, DumpListsDamagedRecordsInsteadOfFailing) {
  data().WriteBytes("orvanel.dic", Dictionary({"hi"}));
  // The rating and the response id keep their defaults, which is why the expected line says "bad"
  // and "id 0".
  HistoryRecord rec;
  rec.input = Sentence::Of({1, 77});
  rec.response = Sentence::Of({1});
  std::vector<unsigned char> bytes = EncodeHistory({rec});
  // The first byte of a stored sentence is its count. The image is patched after encoding, and the
  // 30 ids behind the count stay zero.
  bytes[history_layout::kAlternate] = 31;  // Alternate.count above 30
  bytes.push_back(0);                      // and a partial record
  data().WriteBytes("orvanel.hst", bytes);
  const CliResult result = Run({"dump", "history"});
  EXPECT_EQ(result.status, 0);
  std::string alternate;
  // A sentence has room for 30 ids, so a count of 31 must not make dump read a 31st. It lists the
  // 30 stored zeros as ?0 and then gives the count it found.
  for (int i = 0; i < 30; ++i) alternate += "?0 ";
  EXPECT_EQ(result.out, "#0  bad      hi ?77  =>  hi   alternate: " +
                            alternate + "(count 31)   id 0\n");
  // The warning goes to standard error, so the listing on standard output stays usable. Records
  // count from 0, which makes the stray byte after the single record "record 1".
  EXPECT_NE(result.err.find("record 1: ignoring a trailing partial record of "
                            "1 bytes"),
            std::string::npos)
      << result.err;
}

TEST_F(CommandsDumpCheckTest,
       DumpOnAnEmptyDirectoryListsNothingAndCreatesNothing) {
  for (const char* what : {"dict", "history", "rules"}) {
    SCOPED_TRACE(what);
    const CliResult result = Run({"dump", what});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.empty());
    // With --json an empty listing is still a document, the empty array, while the text form
    // prints nothing at all.
    EXPECT_EQ(RunJson({"dump", what, "--json"}), nlohmann::json::array());
  }
  // Looked at after all six runs, so neither form of any listing may leave a file behind, such as
  // an empty dictionary.
  EXPECT_TRUE(std::filesystem::is_empty(data().path()));
}

// dump reads a block of records at a time and prints each as it comes;
// the listing is what it was when the whole file was read first and the
// JSON array built whole.
TEST_F(CommandsDumpCheckTest, DumpPrintsWhatTheWholeFileListingPrinted) {
  WriteFilesWithAwkwardWords();
  // The cases hold references to the golden lists, not copies. The table is built when the test
  // first runs, after the lists at namespace scope have been set up.
  static const struct {
    const char* what;
    const std::vector<std::string>& lines;
    const std::vector<std::string>& elements;
  } kCases[] = {{"dict", kDictLines, kDictElements},
                {"history", kHistoryLines, kHistoryElements},
                {"rules", kRuleLines, kRuleElements}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const CliResult text = Run({"dump", c.what});
    EXPECT_EQ(text.status, 0);
    // Awkward words and unknown ids are no reason for a warning; only the partial record in the
    // next test puts text on standard error.
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, TextListing(c.lines));
    const CliResult json = Run({"dump", c.what, "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.out, JsonListing(c.elements));
  }
}

// Files of several blocks (RecordStream reads 1 MiB: 5577 history
// records, 8322 rules) list every record once, in order, numbered by its
// place, with the partial record after them still noticed.
TEST_F(CommandsDumpCheckTest, DumpListsFilesLargerThanABlockWhole) {
  WriteFilesWithAwkwardWords();
  // The counts are chosen so that each file needs a third block that is only partly filled: two
  // blocks hold 11154 history records, fewer than 12000, and 16644 rules, fewer than 17000.
  static const struct {
    const char* what;
    const char* file;
    size_t record_size;
    size_t records;
    const std::vector<std::string>& lines;
    const std::vector<std::string>& elements;
  } kCases[] = {
      {"history", "orvanel.hst", kHistoryRecordSize, 12000, kHistoryLines,
       kHistoryElements},
      {"rules", "orvanel.ars", kRuleRecordSize, 17000, kRuleLines,
       kRuleElements},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> fixture = data().ReadBytes(c.file);
    // The fixture has no partial record, so the division is exact: 3 history records or 2 rules.
    const size_t fixture_records = fixture.size() / c.record_size;
    std::vector<unsigned char> bytes;
    // Cycles through the fixture's records in the same rotation in which Repeated cycles through
    // the golden entries. Record 5 is a copy of fixture record 2 here and takes the text of entry
    // 2 there, so both must have the same number of entries.
    for (size_t i = 0; i < c.records; ++i) {
      const auto record =
          fixture.begin() +
          static_cast<std::ptrdiff_t>(i % fixture_records * c.record_size);
      bytes.insert(bytes.end(), record,
                   record + static_cast<std::ptrdiff_t>(c.record_size));
    }
    // One byte is too short for a record, so it is the partial one, and its index equals the
    // number of whole records before it.
    bytes.push_back(1);
    data().WriteBytes(c.file, bytes);
    const std::string warning =
        "orvanel-cli: " + data().File(c.file) + " record " +
        std::to_string(c.records) +
        ": ignoring a trailing partial record of 1 bytes\n";

    const CliResult text = Run({"dump", c.what});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, warning);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both listings, thousands of lines
    // each, when they differ.
    EXPECT_TRUE(text.out == TextListing(Repeated(c.lines, "#", c.records)))
        << "the text listing differs";
    const CliResult json = Run({"dump", c.what, "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, warning);
    EXPECT_TRUE(json.out ==
                JsonListing(Repeated(c.elements, "{\"index\":", c.records)))
        << "the JSON listing differs";
    // Puts the small file back, so the next case starts from the set that
    // WriteFilesWithAwkwardWords made.
    data().WriteBytes(c.file, fixture);
  }
}

// A listing that cannot be written (a full disk) fails, saying so, rather
// than ending in success with the output lost.
TEST_F(CommandsDumpCheckTest, DumpFailsWhenItsOutputCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFilesWithAwkwardWords();
  // Standard error is kept in a directory of its own, so the data directory holds nothing but the
  // data files.
  TempDir files;
  for (const char* what : {"dict", "history", "rules"}) {
    for (const char* json : {"", "--json"}) {
      SCOPED_TRACE(std::string(what) + " " + json);
      // Run captures standard output itself, so this test needs a shell to point it at /dev/full,
      // where every write fails for lack of space. The quotes keep paths with spaces whole, and an
      // empty `json` simply adds no argument.
      const int status =
          std::system(("'" + std::string(ORVANEL_CLI_PATH) + "' --dir '" +
                       data().path() + "' dump " + what + " " + json +
                       " >/dev/full 2>'" + files.File("err") + "'")
                          .c_str());
      // std::system returns a wait status, not an exit code. Testing WIFEXITED first keeps a run
      // that a signal ended from passing as exit status 1.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      const std::vector<unsigned char> err = files.ReadBytes("err");
      EXPECT_EQ(std::string(err.begin(), err.end()),
                "orvanel-cli: cannot write the output: No space left on "
                "device\n");
    }
  }
}

// ---- check ----

TEST_F(CommandsDumpCheckTest, CheckPassesACleanSetAndChangesNothing) {
  WriteCleanFiles();
  const Snapshot before = Files();
  const CliResult result = Run({"check"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "check: no problems (5 words, 3 history records, 2 rules)\n");
  EXPECT_TRUE(Files() == before);
}

// A missing dictionary is a problem only when there are records that need it, as the last test
// shows; with no files at all there is nothing to report.
TEST_F(CommandsDumpCheckTest, CheckPassesAnEmptyDirectoryWithoutCreatingFiles) {
  const CliResult result = Run({"check"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(data().path()));
}

TEST_F(CommandsDumpCheckTest, CheckListsEveryProblemWithFileRecordAndField) {
  // Each case damages the clean set in one place, byte by byte.
  static const struct {
    const char* name;
    const char* file;
    // A dictionary offset is 2 bytes of count plus 21 for each entry before it: 2 + 21 * 2 is the
    // length byte of word 3. In a sentence the count byte comes first and two-byte ids follow, so
    // kInput + 1 + 2 * 2 is where the third id starts.
    size_t offset;  // or kAppend, or kDropLastByte
    // Numbers are little-endian: 0x89, 0x13 is 0x1389, or 5001, and 0xFB, 0xFF is -5 as a signed
    // 16-bit id. In the "RED" case the final 0 clears the last letter of "nice", which would
    // otherwise remain behind the shorter word.
    std::vector<unsigned char> bytes;
    // Each is the start of a line after the directory's path, in the order check prints them. Some
    // stop early, as "id 0 names no" does, and leave the rest of the line open.
    std::vector<std::string> problems;
  } kCases[] = {
      {"short dictionary",
       "orvanel.dic",
       kDropLastByte,
       {},
       {"orvanel.dic: size 105001 bytes, expected 105002"}},
      {"word count above 5000",
       "orvanel.dic",
       0,
       {0x89, 0x13},  // 5001
       {"orvanel.dic field WordCount: 5001 is above 5000"}},
      {"word longer than 20",
       "orvanel.dic",
       2 + 21 * 2,
       {25},
       {"orvanel.dic word 3 field length: 25 is above 20"}},
      {"repeated word, in upper case",
       "orvanel.dic",
       2 + 21 * 4,
       {3, 'R', 'E', 'D', 0},
       {"orvanel.dic word 5: \"RED\" is not a word the tokenizer makes",
        "orvanel.dic word 5: \"RED\" repeats word 4"}},
      {"unused entry not empty",
       "orvanel.dic",
       2 + 21 * 7,
       {1, 'x'},
       {"orvanel.dic word 8: entry after WordCount is not empty"}},
      {"history count above 30",
       "orvanel.hst",
       kHistoryRecordSize + history_layout::kResponse,
       {31},
       {"orvanel.hst record 1 field Response.count: 31 is above 30"}},
      {"history id naming no word",
       "orvanel.hst",
       2 * kHistoryRecordSize + history_layout::kInput + 1 + 2 * 2,
       {6, 0},
       {"orvanel.hst record 2 field Input.words[3]: id 6 names no "
        "dictionary word (the dictionary holds 5)"}},
      {"history id zero in use",
       "orvanel.hst",
       history_layout::kInput + 1,
       {0, 0},
       {"orvanel.hst record 0 field Input.words[1]: id 0 names no"}},
      {"rating above 4",
       "orvanel.hst",
       history_layout::kRating,
       {5},
       {"orvanel.hst record 0 field Rating: 5 is above 4"}},
      {"trailing partial history record",
       "orvanel.hst",
       kAppend,
       {1, 2, 3},
       {"orvanel.hst record 3: trailing partial record of 3 bytes"}},
      {"rule count above 30",
       "orvanel.ars",
       rule_layout::kTemplate,
       {200},
       {"orvanel.ars record 0 field Template.count: 200 is above 30"}},
      {"pattern literal naming no word",
       "orvanel.ars",
       rule_layout::kPattern + 1,
       {0x10, 0x27},  // 10000
       {"orvanel.ars record 0 field Pattern.words[1]: id 10000 names no"}},
      {"reference outside the pattern",
       "orvanel.ars",
       rule_layout::kTemplate + 1,
       {0xFB, 0xFF},  // -5
       {"orvanel.ars record 0 field Template.words[1]: reference <5> lies "
        "outside the pattern's 4 words"}},
      {"reference to a literal",
       "orvanel.ars",
       kRuleRecordSize + rule_layout::kPattern + 1 + 2,
       {3, 0},  // *2 -> "is"
       {"orvanel.ars record 1 field Template.words[1]: reference <2> points "
        "at a literal word"}},
      {"template id zero",
       "orvanel.ars",
       rule_layout::kTemplate + 1 + 4,
       {0, 0},
       {"orvanel.ars record 0 field Template.words[3]: id 0 names no"}},
      {"strength overflowing the surety",
       "orvanel.ars",
       rule_layout::kStrength,
       {0xFF, 0xFF, 0xFF, 0x7F},
       {"orvanel.ars record 0 field Strength: 2147483647 makes the surety"}},
      {"trailing partial rule",
       "orvanel.ars",
       kAppend,
       {9},
       {"orvanel.ars record 2: trailing partial record of 1 bytes"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Writes all three files anew, so the damage of one case cannot show up in the next.
    WriteCleanFiles();
    std::vector<unsigned char> bytes = data().ReadBytes(c.file);
    if (c.offset == kDropLastByte) {
      bytes.pop_back();
    } else if (c.offset == kAppend) {
      bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    } else {
      // Overwrites in place and leaves the size as it was, so offset and bytes together must stay
      // inside the file.
      std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
    }
    data().WriteBytes(c.file, bytes);
    const Snapshot before = Files();

    const CliResult result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> lines = Lines(result.out);
    // The exact count, with one more for the summary line, shows that one damaged field does not
    // set off further reports. It is an ASSERT because the loop below indexes `lines`.
    ASSERT_EQ(lines.size(), c.problems.size() + 1) << result.out;
    for (size_t i = 0; i < c.problems.size(); ++i) {
      const std::string expected = data().path() + "/" + c.problems[i];
      // rfind with position 0 can match only at the very start, so this is a prefix test.
      EXPECT_EQ(lines[i].rfind(expected, 0), 0u)
          << lines[i] << "\nexpected: " << expected;
    }
    EXPECT_EQ(lines.back(),
              c.problems.size() == 1
                  ? "check: 1 problem found"
                  : "check: " + std::to_string(c.problems.size()) +
                        " problems found");
    // check only reports: a damaged file must come out of it unrepaired.
    EXPECT_TRUE(Files() == before);
  }
}

TEST_F(CommandsDumpCheckTest, CheckFlagsWordsTheTokenizerCouldNotHaveMade) {
  // Lower-case a-z, 0-9, - and ' make words, and the six punctuation marks
  // stand alone; the tokenizer lowers A-Z and cuts at 20 characters.
  static const char* const kMadeByTheTokenizer[] = {
      "don't", "x-ray", "42", "'", "-", "!",
      ",",     ".",     ":",  ";", "?", "abcdefghijklmnopqrst"};
  // These are std::string and not char pointers because the last one holds a NUL byte, where a
  // pointer's text would end. With its length given as 3, all of "n", NUL and "l" reach the
  // dictionary.
  const std::string kNeverMade[] = {
      "Red", "a b",  "a!",          "!!",     "?a",   "a.b",
      "#",   "a\\b", "caf\xc3\xa9", "tab\tx", "\x7f", std::string("n\0l", 3)};
  const std::vector<std::string> clean(std::begin(kMadeByTheTokenizer),
                                       std::end(kMadeByTheTokenizer));
  data().WriteBytes("orvanel.dic", Dictionary(clean));
  const CliResult passes = Run({"check"});
  EXPECT_EQ(passes.status, 0) << passes.out;

  // One bad word at a time, so each has to be flagged on its own and none can hide behind another.
  for (const std::string& word : kNeverMade) {
    SCOPED_TRACE(word);
    std::vector<std::string> words = clean;
    words.push_back(word);
    data().WriteBytes("orvanel.dic", Dictionary(words));
    const CliResult result = Run({"check"});
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    // The twelve accepted words come first, so the added one is always word 13. The match stops at
    // the opening quote and so does not depend on how an unprintable word is shown.
    EXPECT_EQ(lines[0].rfind(data().path() + "/orvanel.dic word 13: \"", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find("is not a word the tokenizer makes"),
              std::string::npos)
        << lines[0];
  }
}

// check reads the history and the rules a block at a time; problems on both
// sides of a block's edge, in the last record and in a trailing partial
// record are each found once, at the right index, and the counts are whole.
TEST_F(CommandsDumpCheckTest, CheckFindsProblemsAcrossBlockEdgesOfLargeFiles) {
  WriteCleanFiles();
  const std::vector<unsigned char> clean_history =
      data().ReadBytes("orvanel.hst");
  const std::vector<unsigned char> clean_rules =
      data().ReadBytes("orvanel.ars");
  // 1 MiB blocks hold 5577 history records and 8322 rules.
  constexpr size_t kHistoryRecords = 12000;
  // Enough to run past the first block, so rule 8322, the first of the second block, exists.
  constexpr size_t kRules = 9000;
  std::vector<unsigned char> history;
  for (size_t i = 0; i < kHistoryRecords; ++i) {
    // Repeats only the first clean record, so any problem found later comes from the edits below.
    history.insert(history.end(), clean_history.begin(),
                   clean_history.begin() + kHistoryRecordSize);
  }
  std::vector<unsigned char> rules;
  for (size_t i = 0; i < kRules; ++i) {
    rules.insert(rules.end(), clean_rules.begin(),
                 clean_rules.begin() + kRuleRecordSize);
  }
  data().WriteBytes("orvanel.hst", history);
  data().WriteBytes("orvanel.ars", rules);
  // Run once before the damage, to show that a block's edge alone raises no problem and that the
  // totals cover all blocks.
  const CliResult clean = Run({"check"});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out,
            "check: no problems (5 words, 12000 history records, 9000 "
            "rules)\n");

  // Indexes start at 0, so 5576 is the last record of the first block, 5577 the first of the
  // second, and 11999 the last whole record of the file.
  for (const size_t index : {size_t{5576}, size_t{5577}, kHistoryRecords - 1}) {
    history[index * kHistoryRecordSize + history_layout::kRating] = 7;
  }
  history.push_back(1);
  // The first byte of the pattern is its count. A count above 30 is reported once, with no further
  // lines about the pattern's words or the template's references.
  rules[8322 * kRuleRecordSize + rule_layout::kPattern] = 31;
  data().WriteBytes("orvanel.hst", history);
  data().WriteBytes("orvanel.ars", rules);
  const CliResult result = Run({"check"});
  EXPECT_EQ(result.status, 1);
  const std::string hst = data().File("orvanel.hst");
  // The whole output is compared, which also fixes the order: the history by rising index, its
  // partial record, then the rules. Three ratings, one partial record and one count make the 5 of
  // the summary.
  EXPECT_EQ(result.out,
            hst + " record 5576 field Rating: 7 is above 4 (good)\n" + hst +
                " record 5577 field Rating: 7 is above 4 (good)\n" + hst +
                " record 11999 field Rating: 7 is above 4 (good)\n" + hst +
                " record 12000: trailing partial record of 1 bytes (left by "
                "an interrupted write)\n" +
                data().File("orvanel.ars") +
                " record 8322 field Pattern.count: 31 is above 30\n"
                "check: 5 problems found\n");
}

// Without its dictionary every id of the history names nothing; the one
// cause is reported once, not one line per id.
TEST_F(CommandsDumpCheckTest, CheckNamesAMissingDictionaryAsTheOneCause) {
  WriteCleanFiles();
  // The three records hold 22 word ids between them (7, 8 and 7), so reporting each one would bury
  // the cause. The rules file stays as well, and its literal words add no line either.
  std::filesystem::remove(data().File("orvanel.dic"));
  const CliResult result = Run({"check"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            data().File("orvanel.dic") + ": missing, but " +
                data().File("orvanel.hst") +
                " holds 3 records whose words it held; every command that "
                "writes refuses until it is back\n"
                "check: 1 problem found\n");
}

}  // namespace
}  // namespace orvanel::testing
