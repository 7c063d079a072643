// Reading typed text: what the words of a typed line become once folded
// and tokenised, what is named as left out, and the messages that say so.
#include "text/typed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "brain.h"
#include "support/temp_dir.h"

namespace orvanel {
namespace {

using Pieces = std::vector<std::string>;

class TypedTextTest : public ::testing::Test {
 protected:
  // The words the brain stores for `typed`, as it renders them.
  std::string Stored(const TypedText& read) {
    return brain_.SentenceToText(brain_.TextToSentence(read.text));
  }

  testing::TempDir dir_;
  Brain brain_{dir_.path()};
};

// Each typed line, the words stored for it, and what is named as left out,
// exactly as typed. A line with pieces left out and no word stored is one
// in which nothing can be read.
struct Case {
  std::string typed;
  std::string stored;
  Pieces dropped;
};

const Case kCases[] = {
    // Apostrophes, quotes and primes as phones and word processors type
    // them. Single quotes become the ASCII quote, so 'single' reads as it
    // does typed on a plain keyboard: the quote is a word letter.
    {"I’m fine", "i'm fine", {}},
    {"rock ʼnʼ roll", "rock 'n' roll", {}},
    {"don´t", "don't", {}},
    {"‘single’ quotes", "'single' quotes", {}},
    {"“Hello” she said", "hello she said", {}},
    {"she said “hello”", "she said hello", {}},
    {"a “quoted” word", "a quoted word", {}},
    {"he said:“no”.", "he said : no.", {}},
    {"„Guten Tag“", "guten tag", {}},
    {"5′11″ tall", "5'11 tall", {}},
    // Dashes join only letters and digits; elsewhere they separate, as the
    // minus sign before a number does.
    {"well—maybe", "well-maybe", {}},
    {"well — maybe", "well maybe", {}},
    {" – ", "", {}},
    {"pages 10–20", "pages 10-20", {}},
    {"−5 degrees", "5 degrees", {}},
    {"3−2", "3-2", {}},
    // The ellipsis is three full stops, each a token of its own.
    {"wait…", "wait...", {}},
    // Compatibility forms and invisible characters.
    {"ＡＢＣ１２３", "abc123", {}},
    {"ﬁne ﬂour", "fine flour", {}},
    {"no\u00A0break, narrow\u202Fone\u3000wide",
     "no break , narrow one wide",
     {}},
    {"zero\u200Bwidth", "zero width", {}},
    {"co\u00ADoperate", "cooperate", {}},
    {"\uFEFFhello", "hello", {}},
    // Latin letters with marks, and the letters of their own.
    {"Café au lait", "cafe au lait", {}},
    {"cafe\u0301 au lait", "cafe au lait", {}},  // e + combining acute
    {"naïve", "naive", {}},
    {"Straße", "strasse", {}},
    {"Grüße aus Köln, schön!", "grusse aus koln , schon!", {}},
    {"Ärger über Öl", "arger uber ol", {}},
    {"İstanbul", "istanbul", {}},
    {"kırmızı", "kirmizi", {}},
    {"Où est la gare? C’est à côté.", "ou est la gare? c'est a cote.", {}},
    {"garçon, crème brûlée, Noël", "garcon , creme brulee , noel", {}},
    {"Łódź", "lodz", {}},
    {"żółć", "zolc", {}},
    {"Ærø", "aero", {}},
    {"Øresund", "oresund", {}},
    {"Åland", "aland", {}},
    {"œuvre", "oeuvre", {}},
    {"þorn, ðað, đi", "thorn , dad , di", {}},
    {"mañana", "manana", {}},
    {"¿Qué tal? ¡Hola!", "que tal? hola!", {}},  // no '?' before the words
    {"Tiếng Việt", "tieng viet", {}},
    {"Đà Nẵng", "da nang", {}},
    // Other scripts, emoji and symbols: left out and named, one piece for
    // each run of them, a modifier or joiner with the emoji it belongs to.
    {"Привет", "", {"Привет"}},
    {"Γειά σου", "", {"Γειά", "σου"}},
    {"你好", "", {"你好"}},
    {"你好。", "", {"你好。"}},
    {"สวัสดีครับ", "", {"สวัสดีครับ"}},
    {"👍🏽", "", {"👍🏽"}},
    {"thanks 👍🏽👍🏽!", "thanks!", {"👍🏽👍🏽"}},
    {"👨‍👩‍👧 family", "family", {"👨‍👩‍👧"}},
    {"Привет world", "world", {"Привет"}},
    {"hello 你好 world", "hello world", {"你好"}},
    {"Café Привет ça va", "cafe ca va", {"Привет"}},
    {"x → y", "x y", {"→"}},
    {"price 5€", "price 5", {"€"}},
    {"©2024 Orvanel", "2024 orvanel", {"©"}},
    // A superscript is no digit of the number before it: 10³ is not 103.
    {"10 m² or 10³", "10 m or 10", {"²", "³"}},
    // Bytes that are not UTF-8: left out and named as they are.
    {"\x80 alone", "alone", {"\x80"}},
    {"caf\xC3", "caf", {"\xC3"}},
    {"caf\xC3 au lait", "caf au lait", {"\xC3"}},
    {"\xE4\xBD"
     "!",
     "!",
     {"\xE4\xBD"}},
    {"Caf\xE9 au lait", "caf au lait", {"\xE9"}},  // Latin-1
    {"x\xFF\xFEy", "x y", {"\xFF\xFE"}},
    {"\xFF", "", {"\xFF"}},
    // ASCII is as the tokenizer reads it.
    {"Hello, World!", "hello , world!", {}},
    {"well-known x+y", "well-known x y", {}},
};

TEST_F(TypedTextTest, TypedLinesAreStoredAsTheWordsMeant) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    const TypedText read = ReadTypedText(c.typed);
    EXPECT_EQ(Stored(read), c.stored);
    EXPECT_EQ(read.dropped, c.dropped);
    EXPECT_EQ(NothingLeftToRead(read), c.stored.empty() && !c.dropped.empty());
    for (const char byte : read.text) {
      EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << read.text;
    }
  }
}

TEST(TypedTextAsciiTest, AsciiComesBackByteForByte) {
  std::string every_byte;
  for (int byte = 0; byte < 0x80; ++byte) every_byte.push_back(char(byte));
  const std::string kLines[] = {
      "",
      "   ",
      "Hello, World!",
      "  what's UP?? ",
      "rock'n'roll x-ray 2nd - ' \t tab\nline\r\n",
      " - well -- maybe - ",
      std::string("nul\0inside", 10),
      every_byte,
  };
  for (const std::string& line : kLines) {
    const TypedText read = ReadTypedText(line);
    EXPECT_EQ(read.text, line);
    EXPECT_TRUE(read.dropped.empty());
    EXPECT_FALSE(NothingLeftToRead(read));
  }
}

TEST(TypedTextAsciiTest, NothingToReadNeedsSomethingLeftOut) {
  // An empty or blank line lost nothing: it is the tokenizer's empty
  // sentence, not a refusal. Punctuation alone is read.
  EXPECT_FALSE(NothingLeftToRead(ReadTypedText(" – ")));
  EXPECT_TRUE(NothingLeftToRead(ReadTypedText("🙂 – 🙂")));
  EXPECT_FALSE(NothingLeftToRead(ReadTypedText("🙂?")));
}

TEST(TypedTextAsciiTest, EachThreadReadsAlike) {
  const std::string line =
      "Tiếng Việt “quoted” 你好 well—maybe 👍🏽";
  const TypedText expected = ReadTypedText(line);
  std::vector<TypedText> seen(4);
  std::vector<std::thread> threads;
  for (TypedText& slot : seen) {
    threads.emplace_back([&line, &slot] {
      for (int i = 0; i < 200; ++i) slot = ReadTypedText(line);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const TypedText& read : seen) {
    EXPECT_EQ(read.text, expected.text);
    EXPECT_EQ(read.dropped, expected.dropped);
  }
}

TEST(TypedTextMessagesTest, SayWhatCannotBeReadWithControlBytesEscaped) {
  EXPECT_EQ(NothingReadable("Привет"),
            "nothing in 'Привет' can be read: Orvanel reads Latin letters, "
            "digits, - and '");
  EXPECT_EQ(NothingReadable("\x1b[31m\xD0\x9F"),
            "nothing in '\\x1b[31m\xD0\x9F' can be read: Orvanel reads Latin "
            "letters, digits, - and '");
  EXPECT_EQ(DroppedWarning({"你好", "🙂"}),
            "left out what cannot be read: '你好', '🙂'");
  EXPECT_EQ(DroppedWarning({"\xFF\xFE", "\xC2\x9B"}),
            "left out what cannot be read: '\\xff\\xfe', '\\xc2\\x9b'");
}

}  // namespace
}  // namespace orvanel
