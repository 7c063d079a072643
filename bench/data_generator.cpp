/*
 * Generates a vocabulary, history records, rules and sample questions that repeat exactly for the
 * same options and the same calls. The constructor builds the word list and seeds separate random
 * streams for history, rules and samples, so drawing from one does not shift another. Families tie
 * the three together: sentence frames with open slots, made on demand and shared, so a rule or a
 * sample can fit records in the history. Word ids are 1-based positions in the word list; inside a
 * family, 0 or a negative number marks a slot.
 */
#include "data_generator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace orvanel::bench {

namespace {

// Words a user types most, in the order they would first appear, with the
// punctuation tokens where they would first turn up. They take the first
// ids, so the frequent words are also the early ones, as in a dictionary
// that grew from real conversations. Every punctuation token stands among
// the first DataSetOptions::kMinWords entries, so that even the smallest
// dictionary holds all six.
constexpr std::string_view kCommonWords[] = {
    "i",         "you",     "the",      ".",         "is",        "a",
    "?",         "to",      "it",       "and",       "what",      ",",
    "my",        "do",      "that",     "are",       "of",        "me",
    "in",        "have",    "not",      "like",      "your",      "be",
    "was",       "for",     "this",     "can",       "no",        "yes",
    "!",         "we",      "know",     "so",        "but",       "on",
    "with",      "don't",   "he",       "she",       "they",      "how",
    "why",       "am",      "just",     ":",         "about",     "think",
    "all",       "there",   "would",    "good",      "want",      ";",
    "at",        "one",     "if",       "or",        "get",       "go",
    "really",    "some",    "time",     "people",    "will",      "hello",
    "hi",        "well",    "now",      "out",       "up",        "too",
    "very",      "it's",    "i'm",      "them",      "when",      "who",
    "where",     "him",     "her",      "his",       "our",       "an",
    "as",        "by",      "from",     "more",      "make",      "see",
    "say",       "tell",    "love",     "need",      "thing",     "much",
    "name",      "day",     "sure",     "colour",    "favourite", "ok",
    "thanks",    "please",  "sorry",    "right",     "because",   "then",
    "never",     "always",  "maybe",    "feel",      "mean",      "friend",
    "work",      "home",    "today",    "better",    "nice",      "bad",
    "help",      "new",     "old",      "could",     "should",    "did",
    "does",      "had",     "been",     "were",      "any",       "every",
    "something", "nothing", "talk",     "let's",     "look",      "come",
    "here",      "only",    "still",    "down",      "back",      "over",
    "other",     "little",  "big",      "great",     "happy",     "sad",
    "music",     "book",    "dog",      "cat",       "weather",   "food",
    "school",    "movie",   "game",     "red",       "blue",      "green",
    "morning",   "night",   "tomorrow", "yesterday", "x-ray",
};

constexpr char kPunctuation[] = {'!', ',', '.', ':', ';', '?'};

// Pieces of made-up words: syllables of an onset, a vowel and a coda, and
// an optional ending. Plain pieces repeat in the tables to be drawn more.
constexpr std::string_view kOnsets[] = {
    "b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",  "m",
    "n",  "p",  "r",  "s",  "t",  "v",  "w",  "y",  "z",  "b",
    "d",  "l",  "m",  "n",  "p",  "r",  "s",  "t",  "bl", "br",
    "ch", "cl", "cr", "dr", "fl", "fr", "gl", "gr", "pl", "pr",
    "sh", "sl", "sp", "st", "th", "tr", "wh", "",   "",   "",
};
constexpr std::string_view kVowels[] = {"a",  "e",  "i",  "o", "u", "a",
                                        "e",  "i",  "o",  "a", "e", "ea",
                                        "ee", "oo", "ou", "ai"};
constexpr std::string_view kCodas[] = {"",   "",   "",   "",   "",  "n",
                                       "r",  "s",  "t",  "l",  "m", "nd",
                                       "st", "ng", "ck", "rt", "ld"};
// Ten of the 18 entries are empty, so a little over half of the made-up words get no ending.
constexpr std::string_view kEndings[] = {"",   "",    "",   "",   "",  "",
                                         "",   "",    "",   "",   "s", "s",
                                         "ed", "ing", "er", "ly", "y", "'s"};

// Sentence lengths 2..14, most often four to seven words.
constexpr std::array<int, 13> kLengthWeights = {6, 10, 13, 13, 12, 10, 8,
                                                7, 6,  5,  4,  3,  3};

// Share of each kind of history record, in percent.
constexpr uint32_t kFamilyWithAlternate = 20;
constexpr uint32_t kFamilyWithoutAlternate = 10;
// The remaining 50 % are free records without an alternate.
constexpr uint32_t kFreeWithAlternate = 20;

// One family of inputs for every this many history records, at least
// kMinFamilies: a family then has a handful of members on average, and the
// popular ones (families are drawn with a skew) many more.
constexpr int32_t kRecordsPerFamily = 40;
constexpr int kMinFamilies = 20;

// Derives an independent-looking seed from a seed and a number. It gives what Rng::Next would
// return on its call b + 1 from state a, computed in one step; the + 1 makes even b = 0 move the
// state.
uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t z = a + 0x9E3779B97F4A7C15ULL * (b + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Streams of one seed, kept apart so that e.g. the number of history
// records does not change the rules.
enum Stream : uint64_t {
  // These numbers go into the seeds, so renumbering or inserting a stream changes the generated
  // data; a new one belongs at the end.
  kWordsStream = 1,
  kHistoryStream,
  kRulesStream,
  kSampleStream,
  kFamilyStream,
};

// Packs ids into a Sentence, whose positions count from 1 while the vector counts from 0. Ids
// beyond kMaxWords are dropped.
Sentence SentenceOf(const std::vector<int16_t>& ids) {
  Sentence s;
  s.count = static_cast<uint8_t>(std::min<size_t>(ids.size(), kMaxWords));
  for (int p = 1; p <= s.count; ++p) s.SetWord(p, ids[p - 1]);
  return s;
}

bool Contains(const std::vector<int16_t>& ids, int16_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

uint8_t DrawRating(Rng& rng) {
  // Bad 10 %, Poor 15 %, Neutral 35 %, Fair 20 %, Good 20 %.
  const uint32_t r = rng.Below(100);
  if (r < 10) return kBad;
  if (r < 25) return kPoor;
  if (r < 60) return kNeutral;
  if (r < 80) return kFair;
  return kGood;
}

std::vector<std::string> MakeWords(const DataSetOptions& options) {
  if (options.words < DataSetOptions::kMinWords ||
      options.words > kMaxDictionaryWords) {
    throw std::invalid_argument("the dictionary must hold 64..5000 words");
  }
  const size_t wanted = static_cast<size_t>(options.words);
  std::vector<std::string> words;
  std::unordered_set<std::string> taken;
  // Silently drops a word that is too long, already taken or beyond the wanted count. The loop
  // below therefore tests words.size() rather than counting its tries, and a small dictionary
  // simply keeps the first common words.
  auto add = [&](std::string word) {
    if (words.size() < wanted && word.size() <= kMaxWordLength &&
        taken.insert(word).second) {
      words.push_back(std::move(word));
    }
  };
  for (const std::string_view word : kCommonWords) add(std::string(word));

  Rng rng(Mix(options.seed, kWordsStream));
  auto pick = [&](const auto& table) {
    return table[rng.Below(static_cast<uint32_t>(std::size(table)))];
  };
  while (words.size() < wanted) {
    std::string word;
    // One syllable in three words, two in half of them, else three.
    const uint32_t draw = rng.Below(100);
    const uint32_t syllables = draw < 35 ? 1 : draw < 85 ? 2 : 3;
    for (uint32_t n = 0; n < syllables; ++n) {
      word += pick(kOnsets);
      word += pick(kVowels);
      word += pick(kCodas);
    }
    word += pick(kEndings);
    if (word.size() >= 2) add(std::move(word));
  }
  return words;
}

bool IsPunctuation(const std::string& word) {
  return word.size() == 1 &&
         std::find(std::begin(kPunctuation), std::end(kPunctuation), word[0]) !=
             std::end(kPunctuation);
}

// Lists the ids of all words that are not punctuation, in dictionary order. That order becomes the
// popularity ranking of word_sampler_, so early words are the frequent ones.
std::vector<int16_t> ContentIds(const std::vector<std::string>& words) {
  std::vector<int16_t> ids;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!IsPunctuation(words[i])) ids.push_back(static_cast<int16_t>(i + 1));
  }
  return ids;
}

}  // namespace

uint64_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Scales the upper 32 random bits to 0..n-1 by multiplying and keeping the high half, without a
// division. With n = 10 and upper bits 0x80000000, half the range, the result is 5. The product of
// two 32-bit values fits in 64 bits, and n = 0 gives 0.
uint32_t Rng::Below(uint32_t n) {
  return static_cast<uint32_t>(((Next() >> 32) * n) >> 32);
}

// Both ends are included: Between(1, 3) can give 1, 2 or 3.
int Rng::Between(int low, int high) {
  return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
}

// Keeps 53 bits, as many as a double holds exactly, so the result lies in [0, 1) and never reaches
// 1.
double Rng::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

// Stores running totals of the weights 1 / (rank + offset). A larger offset flattens the head:
// with 2.7 rank 0 weighs 3.7 / 2.7, about 1.4 times, as much as rank 1, with 5.0 only 1.2 times.
// The offset must be above 0, or rank 0 has no finite weight.
ZipfSampler::ZipfSampler(int n, double offset) {
  cumulative_.reserve(static_cast<size_t>(n));
  double total = 0;
  for (int rank = 0; rank < n; ++rank) {
    total += 1.0 / (rank + offset);
    cumulative_.push_back(total);
  }
}

// Picks the first rank whose running total exceeds u. For three ranks and offset 1 the totals are
// 1, 1.5 and 1.83; a Unit of 0.6 gives u = 1.1 and so rank 1. Needs at least one rank, as back()
// on an empty vector is undefined.
int ZipfSampler::Draw(Rng& rng) const {
  const double u = rng.Unit() * cumulative_.back();
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), u);
  return static_cast<int>(
      std::min<ptrdiff_t>(it - cumulative_.begin(), size() - 1));
}

// Later initializers read words_, content_ids_ and history_families_. C++ initializes in the order
// of declaration, so the class must declare each of these before the members that use it. The
// family count is 25 for 1000 records and 2500 for 100000; below 840 records it stays at 20.
DataGenerator::DataGenerator(const DataSetOptions& options)
    : options_(options),
      words_(MakeWords(options)),
      content_ids_(ContentIds(words_)),
      word_sampler_(static_cast<int>(content_ids_.size()), 2.7),
      history_families_(
          std::max(kMinFamilies, options.history_records / kRecordsPerFamily)),
      history_family_sampler_(history_families_, 5.0),
      history_rng_(Mix(options.seed, kHistoryStream)),
      rules_rng_(Mix(options.seed, kRulesStream)),
      sample_rng_(Mix(options.seed, kSampleStream)) {}

DictionaryImage DataGenerator::Dictionary() const {
  DictionaryImage image;
  image.word_count = static_cast<uint16_t>(words_.size());
  for (size_t i = 0; i < words_.size(); ++i) {
    image.words[i] = WordEntry::From(words_[i]);
  }
  return image;
}

// Returns the 1-based id, e.g. 4 for '.', the fourth common word.
int16_t DataGenerator::PunctuationId(char c) const {
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i].size() == 1 && words_[i][0] == c) {
      return static_cast<int16_t>(i + 1);
    }
  }
  throw std::logic_error("punctuation token missing from the dictionary");
}

int16_t DataGenerator::ZipfWord(Rng& rng) const {
  return content_ids_[static_cast<size_t>(word_sampler_.Draw(rng))];
}

// Walks the weights, taking each off r until r falls inside one. They add up to 100; r = 20 loses
// 6 and 10, and the remaining 4 is below 13 at index 2, which gives length 4.
int DataGenerator::SentenceLength(Rng& rng) const {
  int total = 0;
  for (const int w : kLengthWeights) total += w;
  int r = static_cast<int>(rng.Below(static_cast<uint32_t>(total)));
  for (size_t i = 0; i < kLengthWeights.size(); ++i) {
    if (r < kLengthWeights[i]) return 2 + static_cast<int>(i);
    r -= kLengthWeights[i];
  }
  return 14;
}

Sentence DataGenerator::FreeSentence(Rng& rng) const {
  const int length = SentenceLength(rng);
  std::vector<int16_t> ids;
  for (int p = 0; p < length; ++p) ids.push_back(ZipfWord(rng));
  if (length >= 3 && rng.Percent(55)) {
    const uint32_t r = rng.Below(10);
    ids.back() = PunctuationId(r < 5 ? '.' : r < 9 ? '?' : '!');
  }
  if (length >= 6 && rng.Percent(15)) {
    // Indexes 1..length-3 keep the comma off the first word and leave at least two tokens after
    // it. The colon or semicolon below uses the same range and may replace the comma.
    ids[static_cast<size_t>(rng.Between(1, length - 3))] = PunctuationId(',');
  }
  if (length >= 6 && rng.Percent(2)) {
    ids[static_cast<size_t>(rng.Between(1, length - 3))] =
        PunctuationId(rng.Percent(50) ? ':' : ';');
  }
  return SentenceOf(ids);
}

// Copies one to three tokens of the input into a fresh sentence. Two echoes may land on the same
// position, so fewer can remain, and an echo may also replace the closing punctuation. The input
// must not be empty.
Sentence DataGenerator::EchoingAlternate(Rng& rng,
                                         const Sentence& input) const {
  Sentence alternate = FreeSentence(rng);
  const int echoes = rng.Between(1, std::min(3, int{alternate.count}));
  for (int n = 0; n < echoes; ++n) {
    const int16_t word = input.Word(rng.Between(1, input.count));
    alternate.SetWord(rng.Between(1, alternate.count), word);
  }
  return alternate;
}

// Makes any families still missing up to the index. Each has its own Rng seeded from that index,
// so a family is the same whether history, rules or samples ask for it first.
const DataGenerator::Family& DataGenerator::FamilyAt(int index) {
  while (static_cast<int>(families_.size()) <= index) {
    families_.push_back(MakeFamily(static_cast<int>(families_.size())));
  }
  return families_[static_cast<size_t>(index)];
}

// Builds a frame with 0 at each slot, the choices for each slot, and an answer where -p stands for
// the word at input position p. For example, frame {1, 0, 7} with slot 2 and answer {30, -2}
// becomes, with filler 60, the input 1 60 7 and the answer 30 60.
DataGenerator::Family DataGenerator::MakeFamily(int index) const {
  Rng rng(Mix(Mix(options_.seed, kFamilyStream), static_cast<uint64_t>(index)));
  Family family;

  // The frame: an input of 3..12 words, often ending in punctuation.
  const int length = std::clamp(SentenceLength(rng) + 1, 3, 12);
  const bool punctuated = rng.Percent(50);
  const int content = punctuated ? length - 1 : length;
  for (int p = 1; p <= content; ++p) family.frame.push_back(ZipfWord(rng));
  if (punctuated)
    family.frame.push_back(PunctuationId(rng.Percent(60) ? '?' : '.'));

  // One slot, or two in longer frames, at distinct content positions.
  const int slot_count = content >= 3 && rng.Percent(35) ? 2 : 1;
  while (static_cast<int>(family.slots.size()) < slot_count) {
    const int slot = rng.Between(1, content);
    if (std::find(family.slots.begin(), family.slots.end(), slot) ==
        family.slots.end()) {
      family.slots.push_back(slot);
    }
  }
  // The words first drawn at the slots are forgotten here, so the test against the frame below
  // covers only words that stay fixed.
  for (const int slot : family.slots) {
    family.frame[static_cast<size_t>(slot - 1)] = 0;
  }

  // Each slot's choices: words the frame does not use, and no word serves
  // two slots, so the differing words of two members are their slot words.
  std::vector<int16_t> used;
  for (size_t s = 0; s < family.slots.size(); ++s) {
    std::vector<int16_t> fillers;
    const int wanted = rng.Between(4, 24);
    // The cap on tries ends the search when a small dictionary runs short of unused words. The
    // list may then be shorter than wanted or even empty, which FillMember handles.
    for (int tries = 0;
         tries < 50 * wanted && static_cast<int>(fillers.size()) < wanted;
         ++tries) {
      const int16_t word = ZipfWord(rng);
      if (!Contains(family.frame, word) && !Contains(used, word)) {
        fillers.push_back(word);
        used.push_back(word);
      }
    }
    family.fillers.push_back(std::move(fillers));
  }

  // The answer repeats each slot word once, among words of its own.
  const int answer_length = rng.Between(slot_count + 1, 8);
  const bool answer_punctuated = answer_length >= 3 && rng.Percent(40);
  const int answer_content =
      answer_punctuated ? answer_length - 1 : answer_length;
  family.alternate.assign(static_cast<size_t>(answer_length), 0);
  for (const int slot : family.slots) {
    int position;
    do {
      position = rng.Between(1, answer_content);
    } while (family.alternate[static_cast<size_t>(position - 1)] != 0);
    family.alternate[static_cast<size_t>(position - 1)] =
        static_cast<int16_t>(-slot);
  }
  for (int q = 1; q <= answer_content; ++q) {
    int16_t& id = family.alternate[static_cast<size_t>(q - 1)];
    // Slot choices are kept out of the answer's own words, so a slot word appears there only
    // through its slot. At most 2 * 24 = 48 words are used, fewer than the 58 content words of a
    // 64-word dictionary, so a free one exists.
    while (id == 0) {
      const int16_t word = ZipfWord(rng);
      if (!Contains(used, word)) id = word;
    }
  }
  if (answer_punctuated) family.alternate.back() = PunctuationId('.');
  return family;
}

// Fills the slots first, because the answer then looks up its -p entries in the finished input; -2
// reads ids[1].
void DataGenerator::FillMember(Rng& rng, const Family& family, Sentence& input,
                               Sentence& alternate) const {
  std::vector<int16_t> ids = family.frame;
  for (size_t s = 0; s < family.slots.size(); ++s) {
    const std::vector<int16_t>& fillers = family.fillers[s];
    ids[static_cast<size_t>(family.slots[s] - 1)] =
        fillers.empty()
            ? ZipfWord(rng)
            : fillers[rng.Below(static_cast<uint32_t>(fillers.size()))];
  }
  input = SentenceOf(ids);
  std::vector<int16_t> answer = family.alternate;
  for (int16_t& id : answer) {
    if (id < 0) id = ids[static_cast<size_t>(-id - 1)];
  }
  alternate = SentenceOf(answer);
}

// Draws everything from the one rng passed in, so adding, removing or reordering a draw changes
// all later records. In 5 % of cases no source matches and response_id keeps its default.
HistoryRecord DataGenerator::MakeRecord(Rng& rng, int family_count,
                                        const ZipfSampler& family_sampler) {
  HistoryRecord rec;
  rec.rating = DrawRating(rng);
  const uint32_t source = rng.Below(100);
  if (source < 25) {
    rec.response_id = 100;
  } else if (source < 50) {
    rec.response_id = 200;
  } else if (source < 70) {
    rec.response_id = 300;
  } else if (source < 95) {
    rec.response_id =
        4000 + static_cast<int32_t>(rng.Below(
                   static_cast<uint32_t>(std::max(1, options_.rules))));
  }

  const uint32_t kind = rng.Below(100);
  if (kind < kFamilyWithAlternate + kFamilyWithoutAlternate) {
    const int index = std::min(family_sampler.Draw(rng), family_count - 1);
    Sentence answer;
    FillMember(rng, FamilyAt(index), rec.input, answer);
    if (kind < kFamilyWithAlternate) {
      rec.response = FreeSentence(rng);
      rec.alternate = answer;
    } else {
      // The answer was shown and rated; rescoring counts it by the rating.
      rec.response = rng.Percent(40) ? answer : FreeSentence(rng);
    }
    return rec;
  }
  rec.input = FreeSentence(rng);
  rec.response = FreeSentence(rng);
  if (kind <
      kFamilyWithAlternate + kFamilyWithoutAlternate + kFreeWithAlternate) {
    rec.alternate = EchoingAlternate(rng, rec.input);
  }
  return rec;
}

HistoryRecord DataGenerator::NextHistoryRecord() {
  return MakeRecord(history_rng_, history_families_, history_family_sampler_);
}

// Turns families into rules in index order, starting with those the history sampler favours most.
// Pattern and template mark a slot with the same negative number, which links the two. A skipped
// duplicate uses up a family but no draw from rules_rng_.
RuleRecord DataGenerator::NextRule() {
  for (;;) {
    const Family& family = FamilyAt(next_rule_family_++);
    std::vector<int16_t> pattern = family.frame;
    for (const int slot : family.slots) {
      pattern[static_cast<size_t>(slot - 1)] = static_cast<int16_t>(-slot);
    }
    RuleRecord rule;
    rule.pattern = SentenceOf(pattern);
    rule.response_template = SentenceOf(family.alternate);
    uint8_t image[kSentenceSize];
    EncodeSentence(rule.pattern, image);
    // The key is the encoded pattern with its size given, so zero bytes inside it do not cut it
    // short.
    if (!rule_patterns_
             .insert(std::string(reinterpret_cast<char*>(image), sizeof image))
             .second) {
      continue;  // two families happened to share a frame
    }
    // Mostly small strengths, as a few rescorings leave them; some rules
    // are well supported.
    rule.strength = rules_rng_.Between(-3, 6);
    // A quarter of the rules get 0..39 on top, so strengths run from -3 to 45.
    if (rules_rng_.Percent(25)) {
      rule.strength += static_cast<int32_t>(rules_rng_.Below(40));
    }
    return rule;
  }
}

// Gives 60 % of the inputs a frame from the history's families, drawn with the same skew, so
// popular frames are asked about most. The member's answer is discarded.
Sentence DataGenerator::SampleInput() {
  if (sample_rng_.Percent(60)) {
    const int index = std::min(history_family_sampler_.Draw(sample_rng_),
                               history_families_ - 1);
    Sentence input;
    Sentence answer;
    FillMember(sample_rng_, FamilyAt(index), input, answer);
    return input;
  }
  return FreeSentence(sample_rng_);
}

// Writes a line as a user would type it, with punctuation joined to the word before it. Four
// tokens could give "You like music?". The first token is a word even when it is also the last, so
// a single token gets no question mark, and zero tokens give an empty line.
std::string DataGenerator::SampleLine(int tokens, bool rare) {
  // The last tenth of the content words are the least likely under word_sampler_; with 1000 of
  // them, indexes 900..999. Rare words are drawn evenly from there.
  const size_t rare_first = content_ids_.size() - content_ids_.size() / 10;
  std::string line;
  for (int t = 0; t < tokens; ++t) {
    const bool last = t == tokens - 1;
    std::string_view token;
    if (t > 0 && (last || sample_rng_.Percent(12))) {
      const uint32_t r = sample_rng_.Below(10);
      token = words_[static_cast<size_t>(PunctuationId(last    ? '?'
                                                       : r < 6 ? ','
                                                       : r < 9 ? '.'
                                                               : '!') -
                                         1)];
    } else {
      const int16_t id =
          rare ? content_ids_[rare_first +
                              sample_rng_.Below(static_cast<uint32_t>(
                                  content_ids_.size() - rare_first))]
               : ZipfWord(sample_rng_);
      token = words_[static_cast<size_t>(id - 1)];
      if (!line.empty()) line += ' ';
    }
    const size_t start = line.size();
    line += token;
    if (t == 0) line[start] = static_cast<char>(std::toupper(line[start]));
  }
  return line;
}

}  // namespace orvanel::bench
