// Reading typed text: what the words of a typed line become once folded
// and tokenised, what is named as left out, and the messages that say so.
#include "text/typed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "brain.h"
#include "support/temp_dir.h"
#include "support/typed_lines.h"

namespace orvanel {
namespace {

class TypedTextTest : public ::testing::Test {
 protected:
  // The words the brain stores for `typed`, as it renders them.
  std::string Stored(const TypedText& read) {
    return brain_.SentenceToText(brain_.TextToSentence(read.text));
  }

  testing::TempDir dir_;
  Brain brain_{dir_.path()};
};

TEST_F(TypedTextTest, TypedLinesAreStoredAsTheWordsMeant) {
  for (const testing::TypedLine& c : testing::kTypedLines) {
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
