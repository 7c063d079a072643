#include "fuzz_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "brain.h"
#include "coding.h"
#include "dictionary.h"
#include "errors.h"
#include "fuzz_input.h"
#include "random.h"
#include "records.h"

namespace orvanel::fuzz {

namespace {

namespace fs = std::filesystem;

void Require(bool holds, const std::string& property) {
  if (!holds) throw FuzzFinding(property);
}

// Runs one brain operation. The brain's own errors are what damaged files
// may legitimately cause; they are absorbed. Returns true when the
// operation completed.
template <typename Operation>
bool Attempt(Operation operation) {
  try {
    operation();
    return true;
  } catch (const RangeError&) {
  } catch (const OverflowError&) {
  } catch (const IoError&) {
  }
  return false;
}

void EmptyDirectory(const std::string& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    fs::remove_all(entry.path());
  }
}

std::string PathIn(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The file's bytes; empty when it is missing.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- Dictionaries to tokenise on ----

constexpr std::string_view kFewWords =
    "hello , world ! what's up ? price : 3 . 50 my colour is red blue green "
    "i like you me am are nice hi there go away friend";

// A brain with no theorizers, for building dictionaries; it touches no file.
std::unique_ptr<TOrvanelBrain> BareBrain() {
  return std::make_unique<TOrvanelBrain>(
      std::string(), [](TOrvanelBrain&) { return TOrvanelBrain::TheorizerList{}; });
}

Bytes ImageOf(const TOrvanelBrain& brain) {
  Bytes image(kDictionaryFileSize);
  brain.dictionary_image().Encode(image.data());
  return image;
}

const Bytes& FewWordsDictionary() {
  static const Bytes image = [] {
    const auto brain = BareBrain();
    brain->TextToSentence(kFewWords);
    return ImageOf(*brain);
  }();
  return image;
}

// Ten words short of full, so that a text can fill it and meet the limit.
const Bytes& NearlyFullDictionary() {
  static const Bytes image = [] {
    const auto brain = BareBrain();
    brain->TextToSentence(kFewWords);
    for (int n = 0; brain->WordCount() < kMaxDictionaryWords - 10; ++n) {
      brain->TextToSentence("w" + std::to_string(n));
    }
    return ImageOf(*brain);
  }();
  return image;
}

// ---- The tokenizer's rules, written out plainly as an oracle ----

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '\'';
}

bool IsPunctuation(char c) {
  return std::string_view("!,.:;?").find(c) != std::string_view::npos;
}

// The tokens of `text`: lower-cased, cut to 20 characters, at most 30.
std::vector<std::string> ExpectedTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) tokens.push_back(word.substr(0, kMaxWordLength));
    word.clear();
  };
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (IsWordChar(c)) {
      word += c;
      continue;
    }
    end_word();
    if (IsPunctuation(c)) tokens.emplace_back(1, c);
  }
  end_word();
  if (tokens.size() > kMaxWords) tokens.resize(kMaxWords);
  return tokens;
}

bool IsTokenizerWord(std::string_view word) {
  if (word.empty() || word.size() > kMaxWordLength) return false;
  if (word.size() == 1 && IsPunctuation(word[0])) return true;
  return std::all_of(word.begin(), word.end(), IsWordChar);
}

// ---- Whole-brain helpers ----

bool SameDictionary(const DictionaryImage& a, const DictionaryImage& b) {
  return a.WordCount == b.WordCount && a.Words == b.Words;
}

// True when every sentence of the history's whole records that mining
// reads (inputs and alternates) is well formed: at most 30 words, every
// id above 0. Only then do mined rules keep their variable numbering.
bool HistoryIsWellFormed(const Bytes& history) {
  for (size_t at = 0; at + kHistoryRecSize <= history.size();
       at += kHistoryRecSize) {
    for (const size_t field :
         {history_layout::kInput, history_layout::kAlternate}) {
      const TSentence s = DecodeSentence(history.data() + at + field);
      if (s.Count > kMaxWords) return false;
      for (int i = 1; i <= s.Count; ++i) {
        if (s.Word(i) <= 0) return false;
      }
    }
  }
  return true;
}

// A mined rule numbers each variable by its position, and every template
// reference names a variable of the pattern.
void RequireMinedRuleShape(const TRuleRec& rule, size_t index) {
  const std::string where = "mined rule " + std::to_string(index) + ": ";
  Require(rule.Pattern.Count <= kMaxWords && rule.Template.Count <= kMaxWords,
          where + "at most 30 words");
  for (int k = 1; k <= rule.Pattern.Count; ++k) {
    const int16_t id = rule.Pattern.Word(k);
    Require(id > 0 || id == -k, where + "pattern variable numbered by position");
  }
  for (int q = 1; q <= rule.Template.Count; ++q) {
    const int16_t id = rule.Template.Word(q);
    if (id > 0) continue;
    const int k = -id;
    Require(k >= 1 && k <= rule.Pattern.Count &&
                rule.Pattern.Word(k) == -k,
            where + "template reference names a pattern variable");
  }
}

void RequireResponseShape(const TOrvanelBrain& brain, int64_t most_rules) {
  if (brain.Surety() == kNoSurety) {
    Require(brain.Response() == TSentence{} && brain.ResponseID() == 0,
            "no answer means an empty response with ID 0");
    return;
  }
  const int32_t id = brain.ResponseID();
  Require(id == 100 || id == 200 || id == 300 ||
              (id >= 4000 && id < 4000 + most_rules),
          "ResponseID " + std::to_string(id) + " names a theorizer or a rule");
}

int64_t WholeRules(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size / kRuleRecSize);
}

// Think, twice. The first may stop on a damaged record; whatever it does,
// the history stays as it was and every stored rule keeps its pattern and
// template. Once a Think has completed, a second one appends nothing and
// recomputes the same strengths.
void CheckThink(TOrvanelBrain& brain, const std::string& directory,
                int64_t& most_rules) {
  const std::string rules_path = PathIn(directory, "orvanel.ars");
  const std::string history_path = PathIn(directory, "orvanel.hst");
  const Bytes rules_before = ReadFile(rules_path);
  const Bytes history = ReadFile(history_path);
  const int32_t records = brain.HistoryCount();

  const bool completed = Attempt([&] { brain.Think(); });

  Require(fs::is_regular_file(rules_path), "Think leaves a rules file");
  Require(ReadFile(history_path) == history, "Think leaves the history as it was");
  const Bytes rules = ReadFile(rules_path);
  const size_t kept = rules_before.size() / kRuleRecSize;
  Require(rules.size() >= rules_before.size(), "the rules file never shrinks");
  Require(rules.size() == rules_before.size() || rules.size() % kRuleRecSize == 0,
          "rules are appended as whole records");
  for (size_t r = 0; r < kept; ++r) {
    Require(std::equal(rules.begin() + r * kRuleRecSize,
                       rules.begin() + r * kRuleRecSize + rule_layout::kStrength,
                       rules_before.begin() + r * kRuleRecSize),
            "Think keeps the pattern and template of stored rule " +
                std::to_string(r));
  }
  most_rules = std::max<int64_t>(most_rules, WholeRules(rules_path));
  if (!completed) return;

  const bool well_formed = HistoryIsWellFormed(history);
  for (size_t r = 0; r * kRuleRecSize + kRuleRecSize <= rules.size(); ++r) {
    const TRuleRec rule = DecodeRuleRec(rules.data() + r * kRuleRecSize);
    Require(rule.Strength >= -2LL * records && rule.Strength <= 2LL * records,
            "rule " + std::to_string(r) + " strength lies within twice the history");
    if (r >= kept && well_formed) RequireMinedRuleShape(rule, r);
  }
  Require(Attempt([&] { brain.Think(); }), "a second Think completes as the first did");
  Require(ReadFile(rules_path) == rules,
          "a second Think on the same history changes no rule");
}

// AddHistory adds exactly one record after the whole ones, overwriting a
// trailing partial record, and saves new words first.
void CheckAppend(TOrvanelBrain& brain, const std::string& directory,
                 const TSentence& typed, uint8_t rating) {
  const std::string history_path = PathIn(directory, "orvanel.hst");
  const Bytes before = ReadFile(history_path);
  const int32_t count = brain.HistoryCount();
  const bool new_words = brain.DictionaryChanged();

  THistoryRec rec;
  rec.Input = typed;
  rec.Response = brain.Response();
  rec.ResponseID = brain.ResponseID();
  rec.Rating = rating;
  rec.Alternate = typed;
  brain.AddHistory(rec);

  Require(brain.HistoryCount() == count + 1, "an append adds one record");
  Require(brain.GetHistory(count) == rec, "the appended record reads back whole");
  const Bytes after = ReadFile(history_path);
  const size_t kept = static_cast<size_t>(count) * kHistoryRecSize;
  Require(after.size() == kept + kHistoryRecSize &&
              std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(kept),
                         after.begin()),
          "an append keeps every earlier record");
  if (new_words) {
    Require(!brain.DictionaryChanged(), "an append saves new words first");
    TOrvanelBrain reloaded(directory);
    Require(reloaded.LoadDictionary() && SameDictionary(reloaded.dictionary_image(),
                                                         brain.dictionary_image()),
            "the saved dictionary holds every word of the appended record");
  }
}

}  // namespace

void CheckDictionaryLoad(const std::string& directory,
                         std::span<const uint8_t> data) {
  const DictionaryInput input = DecodeDictionaryInput(data);
  const Bytes file = FillDictionary(input.fill, input.bytes);
  EmptyDirectory(directory);
  WriteFile(PathIn(directory, "orvanel.dic"), file);

  const bool full_length = file.size() >= kDictionaryFileSize;
  const uint16_t stored_count = full_length ? DecodeUint16(file.data()) : 0;
  const bool should_load = full_length && stored_count <= kMaxDictionaryWords;

  TOrvanelBrain brain(directory);
  const bool loaded = brain.LoadDictionary();
  Require(loaded == should_load,
          "LoadDictionary accepts exactly the full files with a count of at most 5000");
  Require(brain.WordList().Count() == brain.WordCount(),
          "WordList holds WordCount items");
  if (loaded) {
    Require(brain.WordCount() == stored_count, "the stored count is loaded");
    for (int id = 1; id <= kMaxDictionaryWords; ++id) {
      const uint8_t* entry = file.data() + 2 + kWordEntrySize * static_cast<size_t>(id - 1);
      const std::string_view stored(reinterpret_cast<const char*>(entry + 1),
                                    std::min<size_t>(entry[0], kMaxWordLength));
      Require(brain.Words(id) == stored, "word " + std::to_string(id) + " is loaded as stored");
      if (id <= brain.WordCount()) {
        Require(brain.WordList()[id - 1] == stored, "WordList item id - 1 is word id");
      }
    }
  } else {
    Require(SameDictionary(brain.dictionary_image(), DictionaryImage{}),
            "a failed load leaves the dictionary empty");
  }

  // The loaded words in use: tokenise, render every word, save, load back.
  const TSentence typed = brain.TextToSentence(
      "Hello, World! what's UP?? my colour is red, " +
      std::string(reinterpret_cast<const char*>(input.bytes.data()),
                  std::min<size_t>(input.bytes.size(), 64)));
  Require(typed.Count <= kMaxWords, "a sentence holds at most 30 words");
  brain.SentenceToText(typed);
  for (int first = 1; first <= brain.WordCount(); first += kMaxWords) {
    TSentence words;
    for (int id = first; id < first + kMaxWords && id <= brain.WordCount(); ++id) {
      ++words.Count;
      words.SetWord(words.Count, static_cast<int16_t>(id));
    }
    brain.SentenceToText(words);
  }
  brain.SaveDictionary();
  Require(!brain.DictionaryChanged(), "the save succeeds in a writable directory");
  Require(!fs::exists(PathIn(directory, "orvanel.dic.tmp")),
          "the save leaves no temporary file");
  TOrvanelBrain reloaded(directory);
  Require(reloaded.LoadDictionary(), "a saved dictionary loads");
  Require(SameDictionary(reloaded.dictionary_image(), brain.dictionary_image()),
          "save and load give back the same dictionary");
}

void CheckTokenizer(const std::string& directory,
                    std::span<const uint8_t> data) {
  const TokenizerInput input = DecodeTokenizerInput(data);
  EmptyDirectory(directory);
  WriteFile(PathIn(directory, "orvanel.dic"),
            input.full_dictionary ? NearlyFullDictionary() : FewWordsDictionary());

  TOrvanelBrain brain(directory);
  Require(brain.LoadDictionary(), "a dictionary the tokenizer made loads");
  const int known = brain.WordCount();

  const TSentence sentence = brain.TextToSentence(input.text);
  Require(sentence.Count <= kMaxWords, "a sentence holds at most 30 words");
  Require(brain.WordCount() <= kMaxDictionaryWords &&
              brain.WordList().Count() == brain.WordCount(),
          "the dictionary stays within 5000 words and in step with WordList");
  for (int i = 1; i <= sentence.Count; ++i) {
    const int id = sentence.Word(i);
    Require(id >= 1 && id <= brain.WordCount(), "every id names a word");
  }
  for (int id = known + 1; id <= brain.WordCount(); ++id) {
    Require(IsTokenizerWord(brain.Words(id)),
            "a new word is a run of word characters or one punctuation mark");
  }
  if (brain.WordCount() < kMaxDictionaryWords) {
    // No word was dropped for want of room, so every token is there.
    const std::vector<std::string> tokens = ExpectedTokens(input.text);
    Require(sentence.Count == static_cast<int>(tokens.size()), "one word per token, at most 30");
    for (int i = 1; i <= sentence.Count; ++i) {
      Require(brain.Words(sentence.Word(i)) == tokens[static_cast<size_t>(i - 1)],
              "word " + std::to_string(i) + " is its token");
    }
  }

  const std::string rendered = brain.SentenceToText(sentence);
  const int words = brain.WordCount();
  const TSentence again = brain.TextToSentence(rendered);
  Require(TOrvanelBrain::SameSentence(sentence, again),
          "tokenising the rendering gives the same sentence");
  Require(brain.WordCount() == words, "tokenising the rendering adds no word");
}

void CheckBrainFiles(const std::string& directory,
                     std::span<const uint8_t> data) {
  const BrainInput input = DecodeBrainInput(data);
  EmptyDirectory(directory);
  if (!input.has(BrainInput::kNoDictionary)) {
    WriteFile(PathIn(directory, "orvanel.dic"),
              FillDictionary(input.dictionary_fill, input.dictionary));
  }
  if (!input.has(BrainInput::kNoHistory)) {
    WriteFile(PathIn(directory, "orvanel.hst"), input.history);
  }
  if (!input.has(BrainInput::kNoRules)) {
    WriteFile(PathIn(directory, "orvanel.ars"), input.rules);
  }
  SeedRandom(input.seed);

  TOrvanelBrain brain(directory);
  brain.LoadDictionary();
  Require(brain.OpenHistory(), "the history opens in a writable directory");
  Require(brain.HistoryCount() ==
              static_cast<int32_t>(input.has(BrainInput::kNoHistory)
                                       ? 0
                                       : input.history.size() / kHistoryRecSize),
          "HistoryCount counts the whole records");
  int64_t most_rules = WholeRules(PathIn(directory, "orvanel.ars"));
  const TSentence typed = brain.TextToSentence(input.text);

  if (Attempt([&] { brain.BestResponse(typed); })) {
    RequireResponseShape(brain, most_rules);
  }
  Attempt([&] { brain.SentenceToText(brain.Response()); });
  Attempt([&] { brain.WildResponse(); });

  CheckThink(brain, directory, most_rules);

  if (Attempt([&] { brain.BestResponse(typed); })) {
    RequireResponseShape(brain, most_rules);
  }
  CheckAppend(brain, directory, typed, static_cast<uint8_t>(input.seed % 5));
  brain.CloseHistory();
  Require(brain.HistoryCount() == 0, "a closed history counts no record");
}

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    std::string pattern =
        (fs::temp_directory_path() / "orvanel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("orvanel fuzz: cannot create a scratch directory");
      std::abort();
    }
    return pattern;
  }();
  static const bool removed_at_exit = [] {
    return std::atexit([] {
             std::error_code ignored;
             fs::remove_all(ScratchDirectory(), ignored);
           }) == 0;
  }();
  (void)removed_at_exit;
  return directory;
}

int RunFuzzCheck(Check check, const uint8_t* data, size_t size) {
  try {
    check(ScratchDirectory(), std::span<const uint8_t>(data, size));
  } catch (const FuzzFinding& finding) {
    std::fprintf(stderr, "orvanel fuzz finding: %s\n", finding.what());
    std::abort();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvanel fuzz: unexpected exception: %s\n", error.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "orvanel fuzz: unexpected exception of unknown type\n");
    std::abort();
  }
  return 0;
}

}  // namespace orvanel::fuzz
