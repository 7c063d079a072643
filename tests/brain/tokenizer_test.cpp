// TextToSentence and SentenceToText: tokens, limits and rendering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brain.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DamagedSentence;
using testing::DictionaryFileBytes;
using testing::TempDir;

// Each test has its own Brain over an empty temporary directory, so ids start again at 1. S adds
// unknown words to the dictionary as it reads, which makes the ids a test expects depend on the
// order of its S calls.
class TokenizerTest : public ::testing::Test {
 protected:
  Sentence S(const std::string& text) { return brain_.TextToSentence(text); }
  std::string Render(const Sentence& s) { return brain_.SentenceToText(s); }
  std::vector<std::string> Words() { return brain_.word_list().items(); }

  // Declared before brain_, whose initialiser reads its path; members are built in this order and
  // destroyed in reverse, so the directory outlives the brain.
  TempDir dir_;
  Brain brain_{dir_.path()};
};

TEST_F(TokenizerTest, SevenTextsInOrderBuildNineteenWords) {
  const struct {
    const char* text;
    Sentence sentence;
    const char* rendered;
  } kCases[] = {
      {"Hello, World!", Sentence::Of({1, 2, 3, 4}), "hello , world!"},
      {"  what's UP?? ", Sentence::Of({5, 6, 7, 7}), "what's up??"},
      {"Price: 3.50 (approx)", Sentence::Of({8, 9, 10, 11, 12, 13}),
       "price : 3. 50 approx"},
      {"HELLO hello", Sentence::Of({1, 1}), "hello hello"},
      {"Caf\xe9 au lait", Sentence::Of({14, 15, 16}), "caf au lait"},
      {"Caf\xc3\xa9 au lait", Sentence::Of({14, 15, 16}), "caf au lait"},
      {"well-known x+y", Sentence::Of({17, 18, 19}), "well-known x y"},
      {"   ", Sentence{}, ""},
      {"", Sentence{}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const Sentence s = S(c.text);
    EXPECT_EQ(s, c.sentence);  // all 61 bytes: positions after Count are 0
    EXPECT_EQ(Render(s), c.rendered);
  }
  EXPECT_EQ(brain_.word_count(), 19);
  // The list is in id order, so the entry at index 0 is id 1 and "y" at index 18 is id 19.
  EXPECT_EQ(Words(), (std::vector<std::string>{
                         "hello", ",", "world", "!", "what's", "up", "?",
                         "price", ":", "3", ".", "50", "approx", "caf", "au",
                         "lait", "well-known", "x", "y"}));
}

TEST_F(TokenizerTest, PunctuationIsATokenWithOrWithoutBlanks) {
  const Sentence joined = S("a,b");
  EXPECT_EQ(S("a , b"), joined);
  EXPECT_EQ(Render(joined), "a , b");
  EXPECT_EQ(Render(S("end.")), "end.");
  EXPECT_EQ(Render(S("why ?")), "why?");
  EXPECT_EQ(Render(S("wow !")), "wow!");
  // Only "!", "." and "?" join the word before them.
  EXPECT_EQ(Render(S("a;b:c")), "a ; b : c");
  // A run of marks is not merged: each of the six is a token of its own.
  EXPECT_EQ(S("!?.,:;").count, 6);
}

TEST_F(TokenizerTest, WordsAreCutToTwentyCharacters) {
  const std::string twenty = "abcdefghijklmnopqrst";
  EXPECT_EQ(Render(S(twenty)), twenty);
  EXPECT_EQ(Render(S(twenty + "u")), twenty);  // 21 loses its last one
  EXPECT_EQ(brain_.word_count(), 1);

  // The rest of the run is discarded, not made into another token.
  const Sentence s = S("abcdefghijklmnopqrstuvwxyz");
  // Cut to twenty letters, this is the word already stored as id 1. Had "u" to "z" become a token,
  // the sentence would hold a second id and the dictionary a second word.
  EXPECT_EQ(s, Sentence::Of({1}));
  EXPECT_EQ(brain_.word_count(), 1);
}

// Hyphen and apostrophe belong to a word and also stand as tokens alone, while underscores,
// brackets, slashes and bytes above 0x7f only separate. Texts are compared instead of ids, so a
// case does not depend on the words that earlier cases added.
TEST_F(TokenizerTest, WordCharactersAndSeparators) {
  const struct {
    const char* text;
    std::vector<std::string> tokens;
  } kCases[] = {
      {"rock'n'roll x-ray 2nd", {"rock'n'roll", "x-ray", "2nd"}},
      {"a - b ' c", {"a", "-", "b", "'", "c"}},
      {"tab\there\nnew\r\nline", {"tab", "here", "new", "line"}},
      {"under_score plus+sign \"quoted\" (paren) [br] {cu} a/b a\\b a@b a#b",
       {"under", "score", "plus", "sign", "quoted", "paren", "br", "cu", "a",
        "b", "a", "b", "a", "b", "a", "b"}},
      {"MiXeD CaSe", {"mixed", "case"}},
      {"na\xefve \x80\xff", {"na", "ve"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const Sentence s = S(c.text);
    std::vector<std::string> tokens;
    for (int i = 1; i <= s.count; ++i) {
      tokens.emplace_back(brain_.WordText(s.Word(i)));
    }
    EXPECT_EQ(tokens, c.tokens);
  }
}

TEST_F(TokenizerTest, TokensAfterTheThirtiethAreDroppedAndNeverAdded) {
  std::string text;
  for (int i = 1; i <= 31; ++i) text += "w" + std::to_string(i) + " ";
  const Sentence s = S(text);
  EXPECT_EQ(s.count, 30);
  EXPECT_EQ(brain_.word_count(), 30);
  // WordId gives 0 for a word the dictionary lacks, so the 31st word was not stored either.
  EXPECT_EQ(brain_.WordId("w31"), 0);
  EXPECT_EQ(brain_.WordText(s.Word(30)), "w30");
}

TEST_F(TokenizerTest, AFullDictionaryDropsNewWordsButKeepsKnownOnes) {
  std::vector<std::string> words;
  // Fills ids 1 to 4999, which leaves the last id, 5000, for "hello".
  for (int i = 1; i < 5000; ++i) words.push_back("w" + std::to_string(i));
  words.push_back("hello");
  dir_.WriteBytes("orvanel.dic", DictionaryFileBytes(5000, words));
  ASSERT_TRUE(brain_.LoadDictionary());

  const Sentence s = S("hello newword hello");
  // "newword" can get no id and leaves no gap: three words typed, two tokens kept.
  EXPECT_EQ(s, Sentence::Of({5000, 5000}));
  EXPECT_EQ(brain_.word_count(), 5000);
  EXPECT_EQ(brain_.WordId("newword"), 0);
  EXPECT_FALSE(brain_.dictionary_changed());
}

// Rendering need not give back the typed text, as "3.50" comes out as "3. 50" and the brackets are
// lost, but the tokens must survive the round trip.
TEST_F(TokenizerTest, RenderingAndTokenisingAgainGivesTheSameSentence) {
  for (const char* text :
       {"Hello, World!", "what's up??", "Price: 3.50 (approx)", "a;b:c...",
        "is it ok ? yes ! no .", "x-ray 2nd rock'n'roll"}) {
    SCOPED_TRACE(text);
    const Sentence s = S(text);
    EXPECT_EQ(S(Render(s)), s);
  }
}

TEST_F(TokenizerTest, AnEmptyEntryRendersAsNothingAfterItsBlank) {
  // Called only for its effect: "hello" becomes id 1 and "world" id 2.
  S("hello world");
  // Id 4999 names an entry the dictionary has not used yet.
  EXPECT_EQ(Render(Sentence::Of({1, 4999})), "hello ");
  EXPECT_EQ(Render(Sentence::Of({4999, 2})), " world");
}

TEST_F(TokenizerTest, RenderingAnIdOutsideOneTo5000RaisesRangeError) {
  S("hello world");
  const struct {
    const char* name;
    Sentence sentence;
  } kCases[] = {
      {"id 0 in use", Sentence::Of({1, 0})},
      {"a template reference", Sentence::Of({-3, 1})},
      {"id 5001", Sentence::Of({5001})},
      {"id 32767 last", Sentence::Of({1, 2, 32767})},
      {"count 31", DamagedSentence(31, 1)},
      {"count 255", DamagedSentence(255, 2)},
  };
  // One bad id is enough, even after valid ones as in {1, 2, 32767}, and so is a count above the
  // 30 words a sentence can hold.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Render(c.sentence), RangeError);
  }
}

TEST_F(TokenizerTest, NewWordsMarkTheDictionaryChanged) {
  EXPECT_FALSE(brain_.dictionary_changed());
  // A blank text has no tokens, so it adds no word and leaves the flag alone.
  S("   ");
  EXPECT_FALSE(brain_.dictionary_changed());
  S("hi");
  EXPECT_TRUE(brain_.dictionary_changed());
}

}  // namespace
}  // namespace orvanel
