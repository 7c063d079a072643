// make_fuzz_seeds: writes the seed corpora of the fuzz targets.
//
//   make_fuzz_seeds DIRECTORY
//
// writes DIRECTORY/dictionary_load/*, DIRECTORY/tokenizer/* and
// DIRECTORY/brain_files/*: small inputs in the layout of fuzz_input.h,
// built from the worked examples of Orvanel's behaviour (the tokenizer's
// table, the fuzzy matchers' history of greetings, the rule that answers
// "my colour is ...", the history that rule mining generalises) by running
// a real brain in a temporary directory and taking the files it wrote.
// The corpora in fuzz/corpus were made with it; run it again after a
// change of the input layout.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "brain.h"
#include "fuzz_input.h"
#include "records/dictionary.h"
#include "records/records.h"
#include "util/coding.h"

namespace orvanel::fuzz {
namespace {

namespace fs = std::filesystem;

class Seeds {
 public:
  explicit Seeds(fs::path root) : root_(std::move(root)) {}

  void Write(const char* target, const std::string& name, const Bytes& bytes) {
    const fs::path directory = root_ / target;
    fs::create_directories(directory);
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write seed " + name);
    std::printf("%s/%s: %zu bytes\n", target, name.c_str(), bytes.size());
  }

 private:
  fs::path root_;
};

// A temporary directory in which a real brain writes its files.
class Workspace {
 public:
  Workspace() {
    std::string pattern =
        (fs::temp_directory_path() / "orvanel-seeds-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
    brain_ = std::make_unique<Brain>(path_);
    brain_->OpenHistory();
  }
  ~Workspace() {
    brain_->CloseHistory();
    brain_.reset();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  Brain& brain() { return *brain_; }
  Sentence S(const char* text) { return brain_->TextToSentence(text); }

  void Add(const char* input, const char* response, uint8_t rating,
           const char* alternate) {
    HistoryRecord rec;
    rec.input = S(input);
    rec.response = S(response);
    rec.rating = rating;
    rec.alternate = S(alternate);
    brain_->AddHistory(rec);
  }

  void AddRule(const Sentence& pattern, const Sentence& templ,
               int32_t strength) {
    RuleRecord rule{pattern, templ, strength};
    uint8_t image[kRuleRecordSize];
    EncodeRuleRecord(rule, image);
    std::ofstream out(path_ + "/orvanel.ars", std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(image), sizeof image);
  }

  Bytes File(const char* name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // The dictionary's bytes up to its last word in use; a zero-padded fill
  // makes the whole file of them again.
  Bytes DictionaryPrefix() const {
    Bytes image(kDictionaryFileSize);
    brain_->dictionary_image().Encode(image.data());
    image.resize(2 + kWordEntrySize * brain_->word_count());
    return image;
  }

  // A brain input of the files as they stand, with `text` typed.
  BrainInput Input(const std::string& text, uint8_t flags = 0) {
    BrainInput input;
    input.flags = flags;
    input.dictionary_fill = DictionaryFill::kZeroPadded;
    input.dictionary = DictionaryPrefix();
    input.history = File("orvanel.hst");
    input.rules = File("orvanel.ars");
    input.text = text;
    return input;
  }

 private:
  std::string path_;
  std::unique_ptr<Brain> brain_;
};

void AddMiningExample(Workspace& w) {
  w.Add("my colour is red", "red is nice", kPoor, "i like red");
  w.Add("my colour is blue", "blue is nice", kBad, "i like blue");
  w.Add("my colour is green", "i like green", kGood, "");
  w.Add("my colour is green", "green is nice", kBad, "");
  w.Add("your colour is blue", "blue is nice", kPoor, "i like blue");
}

void WriteBrainSeeds(Seeds& seeds) {
  const char* target = "brain_files";
  {
    Workspace w;
    AddMiningExample(w);
    seeds.Write(
        target, "mining_example",
        EncodeBrainInput(w.Input("My colour is pink", BrainInput::kNoRules)));
    w.brain().Think();
    seeds.Write(target, "mining_example_thought",
                EncodeBrainInput(w.Input("my colour is pink")));
    BrainInput partial = w.Input("your colour is red");
    partial.history.insert(partial.history.end(), {3, 1});
    partial.rules.insert(partial.rules.end(), {4, 2, 0, 0, 0});
    partial.seed = 7;
    seeds.Write(target, "mining_example_partial_records",
                EncodeBrainInput(partial));
    // The dictionary file lost beside the history: the typed words are new
    // and cannot be saved, so the append is refused.
    seeds.Write(target, "dictionary_missing_beside_history",
                EncodeBrainInput(
                    w.Input("my colour is pink",
                            BrainInput::kNoDictionary | BrainInput::kNoRules)));
    seeds.Write(target, "dictionary_missing_read_only_files",
                EncodeBrainInput(w.Input(
                    "my colour is pink",
                    BrainInput::kNoDictionary | BrainInput::kReadOnlyFiles)));
    // Read-only sessions: the history opened for reading only takes no
    // record (after saving the typed word); read-only files take nothing,
    // and Think fails on its first write.
    seeds.Write(target, "read_only_history",
                EncodeBrainInput(w.Input("my colour is pink",
                                         BrainInput::kReadOnlyHistory)));
    seeds.Write(target, "read_only_files",
                EncodeBrainInput(
                    w.Input("my colour is pink", BrainInput::kReadOnlyFiles)));
    seeds.Write(target, "read_only_history_missing",
                EncodeBrainInput(w.Input(
                    "my colour is red",
                    BrainInput::kNoHistory | BrainInput::kReadOnlyHistory)));
  }
  {
    Workspace w;
    const Sentence pattern = w.S("my colour is");
    const Sentence like = w.S("i like");
    w.S("green was dark");
    Sentence p = pattern;
    p.SetWord(4, -4);
    p.count = 4;
    Sentence t = like;
    t.SetWord(3, -4);
    t.count = 3;
    w.AddRule(p, t, 2);
    w.brain().SaveDictionary();
    seeds.Write(target, "rule_example",
                EncodeBrainInput(
                    w.Input("my colour is green", BrainInput::kNoHistory)));
    seeds.Write(target, "rule_example_no_match",
                EncodeBrainInput(
                    w.Input("my colour was green", BrainInput::kNoHistory)));
  }
  {
    Workspace w;
    w.Add("hi", "hello", kNeutral, "");
    w.Add("hi there", "hello", kBad, "");
    w.Add("hi you", "go away", kBad, "hello friend");
    BrainInput input = w.Input("hi", BrainInput::kNoRules);
    input.seed = 3;
    seeds.Write(target, "fuzzy_example", EncodeBrainInput(input));
    // No rules file, and none may be created: the rules theory cannot
    // answer, the fuzzy matchers still do.
    input.flags |= BrainInput::kReadOnlyFiles;
    seeds.Write(target, "fuzzy_example_read_only_files",
                EncodeBrainInput(input));
    // The data directory's lock held by another program the whole time,
    // under the typed text as its name: one plain, one a message must not
    // show as it is.
    input.flags = BrainInput::kNoRules | BrainInput::kLockHeld;
    seeds.Write(target, "lock_held", EncodeBrainInput(input));
    input.text = "orvanel-cli\x1b[31m hi there";
    seeds.Write(target, "lock_held_odd_name", EncodeBrainInput(input));
  }
  {
    Workspace w;
    w.Add("you like me", "are you ok", kFair, "i like you");
    seeds.Write(target, "pronouns",
                EncodeBrainInput(w.Input("are you ok", BrainInput::kNoRules)));
  }
  {
    // Damaged rules, one fault each: a template reference beyond position
    // 30, a strength whose surety leaves 32 bits, a pattern of 31 words.
    const struct {
      const char* name;
      int16_t reference;
      int32_t strength;
      uint8_t pattern_count;
    } kDamagedRules[] = {
        {"rule_reference_beyond_30", -31, 2, 4},
        {"rule_strength_overflows", -4, 300000000, 4},
        {"rule_pattern_of_31_words", -4, 2, 31},
    };
    for (const auto& damaged : kDamagedRules) {
      Workspace w;
      Sentence p = w.S("my colour is");
      p.SetWord(4, -4);
      p.count = damaged.pattern_count;
      Sentence t = w.S("i like");
      t.SetWord(3, damaged.reference);
      t.count = 3;
      w.AddRule(p, t, damaged.strength);
      w.S("green");
      seeds.Write(target, damaged.name,
                  EncodeBrainInput(
                      w.Input("my colour is green", BrainInput::kNoHistory)));
    }
  }
  {
    // A damaged history: sentences that claim 200 words, a rating of 9.
    Workspace w;
    w.Add("hi", "hello", kGood, "hello friend");
    HistoryRecord damaged;
    damaged.input = w.S("hi there");
    damaged.input.count = 200;
    damaged.response = w.S("hello");
    damaged.rating = 9;
    damaged.alternate = w.S("hello friend");
    damaged.alternate.count = 200;
    w.brain().AddHistory(damaged);
    w.Add("hi there", "hello", 9, "");
    seeds.Write(target, "history_of_overlong_sentences",
                EncodeBrainInput(w.Input("hi there", BrainInput::kNoRules)));
  }
  {
    BrainInput none;
    none.flags = BrainInput::kNoDictionary | BrainInput::kNoHistory |
                 BrainInput::kNoRules;
    none.text = "hello";
    seeds.Write(target, "no_files", EncodeBrainInput(none));
  }
}

void WriteDictionarySeeds(Seeds& seeds) {
  const char* target = "dictionary_load";
  Workspace w;
  w.S("Hello, World!  what's UP?? Price: 3.50 (approx) well-known x+y");
  const Bytes words = w.DictionaryPrefix();
  auto write = [&](const char* name, DictionaryFill fill, Bytes bytes) {
    seeds.Write(target, name, EncodeDictionaryInput({fill, std::move(bytes)}));
  };
  write("empty_file", DictionaryFill::kAsIs, {});
  write("tokenizer_words", DictionaryFill::kZeroPadded, words);
  write("short_file", DictionaryFill::kAsIs, words);
  write("longer_than_one_record", DictionaryFill::kPaddedWithTail, words);
  write("repeated_entries", DictionaryFill::kRepeated,
        {0x10, 0x00, 2, 'h', 'i', 0, 0, 0, 0, 0, 0, 0,
         0,    0,    0, 0,   0,   0, 0, 0, 0, 0, 0});

  Bytes full = words;
  EncodeUint16(full.data(), kMaxDictionaryWords);
  write("count_5000", DictionaryFill::kZeroPadded, full);
  EncodeUint16(full.data(), kMaxDictionaryWords + 1);
  write("count_5001", DictionaryFill::kZeroPadded, full);

  // Entries the tokenizer never writes: a length above 20, two words that
  // differ only in case, a blank inside a word, bytes after the length.
  Bytes odd{4, 0};
  auto entry = [&](uint8_t length, std::string chars) {
    chars.resize(kMaxWordLength, '\0');
    odd.push_back(length);
    odd.insert(odd.end(), chars.begin(), chars.end());
  };
  entry(200, "twenty-one-characters");
  entry(5, "Hello");
  entry(5, "hello");
  entry(3, "a b\xff junk");
  write("damaged_entries", DictionaryFill::kZeroPadded, odd);
}

void WriteTokenizerSeeds(Seeds& seeds) {
  const char* target = "tokenizer";
  const struct {
    const char* name;
    bool full_dictionary;
    const char* text;
  } kTexts[] = {
      {"hello_world", false, "Hello, World!"},
      {"whats_up", false, "  what's UP?? "},
      {"price", false, "Price: 3.50 (approx)"},
      {"case", false, "HELLO hello"},
      {"accent", false, "Caf\xc3\xa9 au lait"},
      {"hyphen_plus", false, "well-known x+y"},
      {"blanks", false, "   "},
      {"commas", false, "a,b a , b end. why ?"},
      {"word_characters", false, "rock'n'roll x-ray 2nd - ' \t tab\nline"},
      {"long_word", false, "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrst"},
      {"thirty_one_words", false,
       "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 "
       "w20 w21 w22 w23 w24 w25 w26 w27 w28 w29 w30 thirtyfirst"},
      {"full_dictionary", true, "hello newword hello"},
      {"fills_dictionary", true,
       "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu "
       "hello"},
      // Typed text in UTF-8, for the reading of typed text before the
      // tokenizer: typographic marks, Latin letters with marks (one
      // decomposed), other scripts and emoji, and bytes that are not UTF-8.
      {"typographic", false,
       "I’m “fine” — well—maybe… ‘yes’ ＡＢＣ１２３ no\u00A0break −5"},
      {"latin_marks", false,
       "Café naïve Straße İstanbul kırmızı Łódź Ærø þorn Tiếng Việt "
       "cafe\u0301"},
      {"other_scripts", false,
       "Привет world 你好。 x → y "
       "สวัสดี 👍🏽👨‍👩‍👧"},
      {"broken_utf8", false,
       "caf\xC3 \x80 alone \xE4\xBD! x\xFF\xFEy \xED\xA0\x80 \xF4\x90"},
  };
  for (const auto& t : kTexts) {
    seeds.Write(target, t.name,
                EncodeTokenizerInput({t.full_dictionary, t.text}));
  }
}

}  // namespace
}  // namespace orvanel::fuzz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIRECTORY\n");
    return 2;
  }
  try {
    orvanel::fuzz::Seeds seeds(argv[1]);
    orvanel::fuzz::WriteDictionarySeeds(seeds);
    orvanel::fuzz::WriteTokenizerSeeds(seeds);
    orvanel::fuzz::WriteBrainSeeds(seeds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
