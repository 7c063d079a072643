/*
 * Builds import lines from one seeded stream of random draws. MakeFamilyHistory first makes a pool
 * of filler words, then draws one family after another with MakeFamily and has MakeLine write
 * lines from each. WordMaker carries the generator and the set of used words through all of it, so
 * adding, dropping or reordering a draw changes the output that follows.
 */
#include "family_history.h"

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

namespace orvanel::testing {

namespace {

constexpr int kFillerWords = 400;   // words that fill the slots
constexpr int kChoicesPerSlot = 4;  // a slot takes one of this many
constexpr int kMinFamily = 8;       // records per family
constexpr int kMaxFamily = 20;
constexpr int kAlternatePercent = 60;  // records that carry an alternate
constexpr int kMaxWordsUsed = 4000;    // stay clear of the dictionary's 5000

const char* const kRatings[] = {"bad", "poor", "neutral", "fair", "good"};

class WordMaker {
 public:
  explicit WordMaker(std::mt19937& rng) : rng_(rng) {}

  // Returns a word of 2 to 4 syllables not returned before.
  std::string NewWord() {
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "su", "ta",
                                             "ri", "po", "ve", "zu", "ba", "de",
                                             "fi", "go", "hu", "ja"};
    for (;;) {
      std::string word;
      const int syllables = Draw(2, 4);
      for (int i = 0; i < syllables; ++i) word += kSyllables[Draw(0, 15)];
      // A repeated word is dropped and its length drawn afresh, so the loop still gets on once all
      // 16 * 16 = 256 two-syllable words are taken.
      if (used_.insert(word).second) {
        if (used_.size() > kMaxWordsUsed) {
          throw std::length_error("the generated history needs too many words");
        }
        return word;
      }
    }
  }

  int Draw(int low, int high) {
    // The standard fixes what mt19937 returns but not how a distribution uses it, so another
    // standard library may give other lines for the same seed.
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }

 private:
  std::mt19937& rng_;
  std::set<std::string> used_;
};

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// One family: the frames and the words each slot may take.
struct Family {
  std::vector<std::string> input_frame;
  std::vector<size_t> slots;                      // positions in the input
  std::vector<std::vector<std::string>> choices;  // per slot
  std::vector<std::string> alternate_frame;       // "" where a slot word goes
  std::vector<int> alternate_slot;  // that slot, or -1 for a frame word
};

Family MakeFamily(WordMaker& words, const std::vector<std::string>& fillers) {
  Family family;
  const int length = words.Draw(3, 8);
  for (int i = 0; i < length; ++i)
    family.input_frame.push_back(words.NewWord());
  // The doubled 3 gives three slots half the time. Frames have at least three words, so the min
  // below guards only against a change of these ranges.
  static const int kSlotCounts[] = {1, 2, 3, 3};
  const int slot_count = std::min(length, kSlotCounts[words.Draw(0, 3)]);
  std::vector<size_t> positions(static_cast<size_t>(length));
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
  for (int k = 0; k < slot_count; ++k) {
    // A partial shuffle: step k draws from the positions not yet taken, so no slot repeats. With
    // length 4 and picks 2 and 1, the first swap gives 2 1 0 3 and slot 2, the second slot 1.
    const size_t pick = static_cast<size_t>(words.Draw(k, length - 1));
    std::swap(positions[static_cast<size_t>(k)], positions[pick]);
    family.slots.push_back(positions[static_cast<size_t>(k)]);
    std::vector<std::string> choices;
    for (int c = 0; c < kChoicesPerSlot; ++c) {
      // Drawn with replacement, so a slot may hold the same word twice and two slots may share
      // one.
      choices.push_back(
          fillers[static_cast<size_t>(words.Draw(0, kFillerWords - 1))]);
    }
    family.choices.push_back(std::move(choices));
  }
  const int literals = words.Draw(1, 4);
  for (int i = 0; i < literals; ++i) {
    family.alternate_frame.push_back(words.NewWord());
    family.alternate_slot.push_back(-1);
  }
  for (int k = 0; k < slot_count; ++k) {
    // The index may equal the size, which appends. Both vectors take the insert at the same place
    // and so stay parallel: literals a b with slot 0 put at 1 become a "" b and -1 0 -1.
    const auto at = static_cast<std::ptrdiff_t>(
        words.Draw(0, static_cast<int>(family.alternate_frame.size())));
    family.alternate_frame.insert(family.alternate_frame.begin() + at, "");
    family.alternate_slot.insert(family.alternate_slot.begin() + at, k);
  }
  return family;
}

std::string MakeLine(const Family& family, WordMaker& words) {
  // One word is drawn per slot and used in both input and alternate; separate draws would break
  // the link between them.
  std::vector<std::string> fill;
  for (const auto& choices : family.choices) {
    fill.push_back(choices[static_cast<size_t>(
        words.Draw(0, static_cast<int>(choices.size()) - 1))]);
  }
  std::vector<std::string> input = family.input_frame;
  for (size_t k = 0; k < family.slots.size(); ++k) {
    input[family.slots[k]] = fill[k];
  }
  std::vector<std::string> alternate = family.alternate_frame;
  for (size_t i = 0; i < alternate.size(); ++i) {
    if (family.alternate_slot[i] >= 0) {
      alternate[i] = fill[static_cast<size_t>(family.alternate_slot[i])];
    }
  }
  // Relies on every family having at least one slot.
  const std::string plain_response = fill[0] + " is nice";
  const std::string rating = kRatings[words.Draw(0, 4)];
  if (words.Draw(1, 100) <= kAlternatePercent) {
    return Join(input) + '\t' + plain_response + '\t' + rating + '\t' +
           Join(alternate);
  }
  // Without an alternate, half the responses say what the rules would.
  const std::string response =
      words.Draw(0, 1) == 0 ? Join(alternate) : plain_response;
  return Join(input) + '\t' + response + '\t' + rating;
}

}  // namespace

std::vector<std::string> MakeFamilyHistory(int records, uint32_t seed) {
  std::mt19937 rng(seed);
  WordMaker words(rng);
  std::vector<std::string> fillers;
  // Made before any family, and NewWord never repeats itself, so no frame word equals a filler.
  for (int i = 0; i < kFillerWords; ++i) fillers.push_back(words.NewWord());

  std::vector<std::string> lines;
  while (static_cast<int>(lines.size()) < records) {
    const Family family = MakeFamily(words, fillers);
    const int size = words.Draw(kMinFamily, kMaxFamily);
    // The last family is cut off at the requested count: sizes 15, 18 and 12 for 40 records leave
    // 7 lines for the third. The count only decides where to stop, so a shorter history is the
    // start of a longer one with the same seed.
    for (int i = 0; i < size && static_cast<int>(lines.size()) < records; ++i) {
      lines.push_back(MakeLine(family, words));
    }
  }
  return lines;
}

// A last beyond the end is clipped, and an empty range gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines, size_t first,
                      size_t last) {
  std::string text;
  for (size_t i = first; i < last && i < lines.size(); ++i) {
    text += lines[i];
    text += '\n';
  }
  return text;
}

}  // namespace orvanel::testing
