// The brain's dictionary and its file "orvanel.dic": load, save, lookup.
#include "records/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "brain.h"
#include "support/temp_dir.h"
#include "test_util.h"
#include "util/errors.h"

namespace orvanel {
namespace {

using testing::DictionaryFileBytes;
using testing::IoOperationCounter;
using testing::ScopedIoFaultHook;
using testing::TempDir;

// The 105002-byte file image of a dictionary in memory.
std::vector<uint8_t> ImageBytes(const DictionaryImage& image) {
  // Encode is given only a pointer, so the buffer must have its full size before the call.
  std::vector<uint8_t> bytes(kDictionaryFileSize);
  image.Encode(bytes.data());
  return bytes;
}

// Gives each test its own directory and a brain that works in it. Tests reach the file either
// through the brain or directly as bytes, so a load or a save can be checked without relying on
// its counterpart.
class DictionaryTest : public ::testing::Test {
 protected:
  void WriteDictionary(const std::vector<unsigned char>& bytes) {
    dir_.WriteBytes("orvanel.dic", bytes);
  }
  std::vector<unsigned char> DictionaryOnDisk() const {
    return dir_.ReadBytes("orvanel.dic");
  }
  // The order of a directory listing is unspecified; the tests expect no file or a single one, so
  // the names need no sorting.
  std::vector<std::string> FilesInDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // Checks the count, the word list and the image separately, because they could disagree: a count
  // of 0 would not show bytes of old words left behind in the entries.
  void ExpectEmpty(const Brain& brain) {
    EXPECT_EQ(brain.word_count(), 0);
    EXPECT_EQ(brain.word_list().Count(), 0);
    EXPECT_EQ(ImageBytes(brain.dictionary_image()),
              std::vector<uint8_t>(kDictionaryFileSize, 0));
  }

  // Must stay declared before brain_: members are built in this order and destroyed in reverse, so
  // the directory is there for as long as the brain is.
  TempDir dir_;
  Brain brain_{dir_.path()};
};

TEST_F(DictionaryTest, LoadWithoutAFileFailsAndLeavesTheDictionaryEmpty) {
  EXPECT_FALSE(brain_.LoadDictionary());
  ExpectEmpty(brain_);
  EXPECT_FALSE(dir_.Exists("orvanel.dic"));
}

TEST_F(DictionaryTest, SavingAnEmptyDictionaryWrites105002ZeroBytes) {
  EXPECT_FALSE(brain_.LoadDictionary());
  // No word has been typed, yet the file is written: SaveDictionary does not depend on a change.
  brain_.SaveDictionary();
  // The size is 2 bytes of count plus 5000 entries of 21 bytes: 2 + 105000 = 105002.
  EXPECT_EQ(DictionaryOnDisk(), std::vector<unsigned char>(105002, 0));
}

TEST_F(DictionaryTest, TheFileHoldsTheCountAndOneTwentyOneByteEntryPerWord) {
  // Gives three words, not two: the comma is a word of its own, and "Hello" is stored in lower
  // case.
  brain_.TextToSentence("Hello, world");
  brain_.SaveDictionary();
  EXPECT_EQ(DictionaryOnDisk(),
            DictionaryFileBytes(3, {"hello", ",", "world"}));
}

TEST_F(DictionaryTest, SaveThenLoadRestoresEveryEntryAndTheWordOrder) {
  brain_.TextToSentence("the quick brown fox jumps over the lazy dog ! ?");
  brain_.TextToSentence("abcdefghijklmnopqrstuvwxyz x-ray rock'n'roll");
  brain_.SaveDictionary();

  // A second brain on the same directory has only the file to learn the words from.
  Brain loaded(dir_.path());
  ASSERT_TRUE(loaded.LoadDictionary());
  EXPECT_EQ(loaded.word_count(), brain_.word_count());
  // All 21 bytes of all 5000 entries.
  EXPECT_EQ(ImageBytes(loaded.dictionary_image()),
            ImageBytes(brain_.dictionary_image()));
  EXPECT_EQ(loaded.word_list().items(), brain_.word_list().items());
  EXPECT_EQ(loaded.word_list()[0], "the");
  // The first sentence uses ids 1 to 10, since its second "the" is already known and "!" and "?"
  // count as words. The alphabet is therefore word 11, cut to its first 20 letters.
  EXPECT_EQ(loaded.WordText(11), "abcdefghijklmnopqrst");
  EXPECT_FALSE(loaded.dictionary_changed());
}

TEST_F(DictionaryTest, LoadAndSaveKeepTheBytesAfterEachWordsLength) {
  // Bytes after a word's length carry no meaning, but they belong to the
  // entry and survive a load and a save unchanged.
  std::vector<unsigned char> bytes = DictionaryFileBytes(2, {"ab", "cd"});
  // Entry 1 starts at byte 2 with its length, followed by 20 characters. "ab" fills bytes 3 and 4,
  // so this loop fills bytes 5 to 22, up to the end of the entry.
  for (size_t c = 3; c < 21; ++c) bytes[2 + c] = 'Z';  // entry 1 after "ab"
  // Entry 2 covers bytes 23 to 43; this is byte 43.
  bytes[2 + 21 + 20] = 0x7F;                           // last byte of entry 2
  WriteDictionary(bytes);

  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_EQ(brain_.WordText(1), "ab");
  EXPECT_EQ(brain_.WordText(2), "cd");
  // Character 19 of the first entry is byte 22 of the file, the last one the loop filled.
  EXPECT_EQ(brain_.dictionary_image().words[0].chars[19], 'Z');
  brain_.SaveDictionary();
  EXPECT_EQ(DictionaryOnDisk(), bytes);
}

TEST_F(DictionaryTest, LoadReplacesTheWholeDictionary) {
  brain_.TextToSentence("one two three four");
  WriteDictionary(DictionaryFileBytes(2, {"alpha", "beta"}));
  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_EQ(brain_.word_count(), 2);
  EXPECT_EQ(brain_.word_list().items(),
            (std::vector<std::string>{"alpha", "beta"}));
  // Entry 3 held "three" before the load and must be emptied, although the file's count of 2 does
  // not reach it.
  EXPECT_EQ(brain_.WordText(3), "");
  // 0 is the answer for a word that is not known; an id of 3 here would come from a stale lookup.
  EXPECT_EQ(brain_.WordId("three"), 0);
  // The next new word takes the next id after the loaded ones.
  EXPECT_EQ(brain_.TextToSentence("gamma"), Sentence::Of({3}));
}

// "w<first>" .. "w<first + count - 1>".
std::vector<std::string> NumberedWords(int first, int count) {
  std::vector<std::string> words;
  for (int n = first; n < first + count; ++n) {
    words.push_back("w" + std::to_string(n));
  }
  return words;
}

std::vector<std::string> Joined(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  // The first list is taken by value, so appending changes this function's own copy and not the
  // caller's words.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A load keeps the lookup of the words that stay in their places; whatever
// it keeps, afterwards the file's words are found at their ids and the
// words the brain held before are found only where the file has them.
// Dictionaries of 600 words cross the blocks the load compares at once.
TEST_F(DictionaryTest, ALoadOverHeldWordsFindsExactlyTheFilesWords) {
  const std::vector<std::string> held600 = NumberedWords(0, 600);
  // The prefixes of 255, 256 and 257 words put the first difference at ids 256, 257 and 258,
  // around a multiple of 256. In "all but the last" the file ends with a second "w0" at id 600,
  // whose lookup must still give 1.
  const struct {
    const char* name;
    std::vector<std::string> held;  // typed before the load
    std::vector<std::string> file;
  } kCases[] = {
      {"the same words", held600, held600},
      {"a word after the held ones", {"one", "two"}, {"one", "two", "three"}},
      {"fewer words", {"one", "two", "three"}, {"one", "two"}},
      {"the first word changed", {"one", "two"}, {"uno", "two"}},
      {"held words moved", {"one", "two", "three"}, {"two", "three", "one"}},
      {"a prefix of 255", held600, Joined(NumberedWords(0, 255), {"x"})},
      {"a prefix of 256", held600, Joined(NumberedWords(0, 256), {"x"})},
      {"a prefix of 257", held600, Joined(NumberedWords(0, 257), {"x"})},
      {"all but the last", held600, Joined(NumberedWords(0, 599), {"w0"})},
      {"none held", {}, {"one", "two"}},
      {"an empty file", {"one", "two"}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new brain for each row, so that the words held before the load are exactly those of the
    // row.
    Brain brain(dir_.path());
    for (const std::string& word : c.held) brain.TextToSentence(word);
    // Makes sure each held word was taken as one new word; otherwise the ids below would not match
    // the positions in the lists.
    ASSERT_EQ(brain.word_count(), static_cast<int>(c.held.size()));
    WriteDictionary(
        DictionaryFileBytes(static_cast<uint16_t>(c.file.size()), c.file));

    ASSERT_TRUE(brain.LoadDictionary());
    EXPECT_EQ(brain.word_list().items(), c.file);
    ASSERT_EQ(brain.word_count(), static_cast<int>(c.file.size()));
    for (size_t i = 0; i < c.file.size(); ++i) {
      // The first of equal words, as "w0" twice shows.
      const auto first = std::find(c.file.begin(), c.file.end(), c.file[i]);
      // Turns a position counted from 0 into an id counted from 1. In "held words moved", "one"
      // had id 1 and must now be found at 3.
      EXPECT_EQ(brain.WordId(c.file[i]), first - c.file.begin() + 1)
          << c.file[i];
    }
    // Words that only the brain held must be forgotten: with "uno" in the place of "one", looking
    // up "one" gives 0.
    for (const std::string& word : c.held) {
      if (std::find(c.file.begin(), c.file.end(), word) == c.file.end()) {
        EXPECT_EQ(brain.WordId(word), 0) << word;
      }
    }
    // A word typed now takes the next id.
    EXPECT_EQ(brain.TextToSentence("fresh"),
              Sentence::Of({static_cast<int16_t>(c.file.size() + 1)}));
  }
}

// Entries that differ only in the bytes after the word's length hold the
// same word; the load takes the file's bytes all the same.
TEST_F(DictionaryTest, ALoadOverHeldWordsTakesTheBytesAfterTheLength) {
  brain_.TextToSentence("ab cd");
  std::vector<unsigned char> bytes = DictionaryFileBytes(2, {"ab", "cd"});
  // Byte 7 is the fifth character of entry 1, past the two of "ab". A load that skipped entries
  // whose words are equal would leave the old byte in memory.
  bytes[2 + 5] = 'Z';  // in entry 1, after "ab"
  WriteDictionary(bytes);
  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_EQ(ImageBytes(brain_.dictionary_image()), bytes);
  EXPECT_EQ(brain_.WordId("AB"), 1);
  EXPECT_EQ(brain_.WordId("cd"), 2);
}

// A file that is too short or counts more than 5000 words is refused, while extra bytes at the end
// are ignored. A refused load does not keep the old words: the dictionary is empty afterwards.
TEST_F(DictionaryTest, FilesOfTheWrongSizeOrCount) {
  std::vector<unsigned char> short_file =
      DictionaryFileBytes(3, {"a", "b", "c"});
  short_file.pop_back();
  std::vector<unsigned char> long_file =
      DictionaryFileBytes(3, {"a", "b", "c"});
  long_file.push_back(0x55);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    bool loads;
    int word_count;
  } kCases[] = {
      {"105001 bytes", short_file, false, 0},
      {"105003 bytes: the first 105002 count", long_file, true, 3},
      {"empty file", {}, false, 0},
      {"count 5001", DictionaryFileBytes(5001, {"a"}), false, 0},
      {"count 65535", DictionaryFileBytes(65535, {"a"}), false, 0},
      {"count 0", DictionaryFileBytes(0, {}), true, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Brain brain(dir_.path());
    // These words make the check meaningful: without them, a load that failed and left the memory
    // alone would look the same as one that cleared it.
    brain.TextToSentence("words before the load");
    WriteDictionary(c.bytes);
    EXPECT_EQ(brain.LoadDictionary(), c.loads);
    EXPECT_EQ(brain.word_count(), c.word_count);
    EXPECT_EQ(brain.word_list().Count(), c.word_count);
    // Asked only after a refusal; the row with count 0 also ends with no words, but its load
    // succeeds.
    if (!c.loads) ExpectEmpty(brain);
  }
}

// 5000 is the largest count that loads, one below the 5001 refused above.
TEST_F(DictionaryTest, AStoredCountOf5000LoadsEveryWord) {
  std::vector<std::string> words;
  // Numbered from 1 so that each word names its own id: "w5000" is word 5000 and item 4999 of the
  // list.
  for (int i = 1; i <= 5000; ++i) words.push_back("w" + std::to_string(i));
  WriteDictionary(DictionaryFileBytes(5000, words));
  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_EQ(brain_.word_count(), 5000);
  ASSERT_EQ(brain_.word_list().Count(), 5000);
  EXPECT_EQ(brain_.word_list()[4999], "w5000");
  EXPECT_EQ(brain_.WordText(5000), "w5000");
  EXPECT_EQ(brain_.WordId("W2500"), 2500);
}

TEST_F(DictionaryTest, LoadedWordsAreFoundIgnoringCase) {
  // Typed words are stored in lower case, but a file may hold capitals; the lookup must ignore
  // case on the stored side as well as on the typed side.
  WriteDictionary(DictionaryFileBytes(2, {"Hello", "there"}));
  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_EQ(brain_.WordId("hello"), 1);
  EXPECT_EQ(brain_.WordId("THERE"), 2);
  EXPECT_EQ(brain_.TextToSentence("hello THERE"), Sentence::Of({1, 2}));
  // Still 2: neither spelling was added as a new word.
  EXPECT_EQ(brain_.word_count(), 2);
}

TEST_F(DictionaryTest, WordsOfAnIdOutsideOneTo5000RaisesRangeError) {
  brain_.TextToSentence("one two");
  // The values just outside both ends, and one far outside. 0 is also what WordId gives for an
  // unknown word, so passing such a result on without a check raises the error.
  for (const int id : {0, -1, 5001, 32767}) {
    SCOPED_TRACE(id);
    EXPECT_THROW(brain_.WordText(id), RangeError);
  }
  EXPECT_EQ(brain_.WordText(2), "two");
  EXPECT_EQ(brain_.WordText(3), "");  // unused entries are empty words
  EXPECT_EQ(brain_.WordText(5000), "");
}

TEST_F(DictionaryTest, DictionaryChangedTracksWordsNotYetSaved) {
  EXPECT_FALSE(brain_.dictionary_changed());
  brain_.TextToSentence("new words");
  EXPECT_TRUE(brain_.dictionary_changed());
  brain_.SaveDictionary();
  EXPECT_FALSE(brain_.dictionary_changed());
  brain_.TextToSentence("words new");  // known words only
  EXPECT_FALSE(brain_.dictionary_changed());
  brain_.TextToSentence("more");
  // The load drops "more", which was never saved. Memory then matches the file again, so nothing
  // counts as changed.
  ASSERT_TRUE(brain_.LoadDictionary());
  EXPECT_FALSE(brain_.dictionary_changed());
}

TEST_F(DictionaryTest, SaveWritesATemporaryFileAndRenamesItIntoPlace) {
  brain_.TextToSentence("keep these words");
  // Created after the typing and just before the save, so the counts below belong to the save.
  IoOperationCounter io;
  brain_.SaveDictionary();
  EXPECT_EQ(io.Count("orvanel.dic", "rename"), 1);
  // The final name is neither written nor opened, only renamed onto, so a reader finds either the
  // whole old file or the whole new one.
  EXPECT_EQ(io.Count("orvanel.dic", "write"), 0);
  EXPECT_EQ(io.Count("orvanel.dic", "open"), 0);
  EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"orvanel.dic"});
}

TEST_F(DictionaryTest, AFailingSaveLeavesThePreviousFileIntact) {
  brain_.TextToSentence("old words");
  brain_.SaveDictionary();
  const std::vector<unsigned char> before = DictionaryOnDisk();

  // One round for each step of a save that can fail. Each round types a word not seen before, so
  // there is something unsaved to lose.
  for (const char* operation : {"open", "write", "sync", "rename"}) {
    SCOPED_TRACE(operation);
    brain_.TextToSentence(std::string("new ") + operation);
    {
      // Looks for the name anywhere in the path, so that a temporary file whose name contains it
      // is hit too. The hook ends with the block, before the checks and the later saves.
      ScopedIoFaultHook fault([operation](const std::string& path,
                                          const std::string& op) {
        return op == operation && path.find("orvanel.dic") != std::string::npos;
      });
      // A failed save does not throw; the caller learns of it from dictionary_changed(), which
      // stays true.
      EXPECT_NO_THROW(brain_.SaveDictionary());
    }
    EXPECT_EQ(DictionaryOnDisk(), before);
    EXPECT_EQ(FilesInDirectory(), std::vector<std::string>{"orvanel.dic"});
    EXPECT_TRUE(brain_.dictionary_changed());
  }

  // The words are still in memory, and the next save writes them.
  const uint16_t words = brain_.word_count();
  brain_.SaveDictionary();
  EXPECT_FALSE(brain_.dictionary_changed());
  Brain loaded(dir_.path());
  ASSERT_TRUE(loaded.LoadDictionary());
  EXPECT_EQ(loaded.word_count(), words);
  // "rename" was typed last, so its id equals the count: old, words, new, open, write, sync and
  // rename make 7.
  EXPECT_EQ(loaded.WordId("rename"), words);
}

TEST_F(DictionaryTest, AFailingSaveWithoutAPreviousFileLeavesNoFile) {
  brain_.TextToSentence("words");
  {
    // Only the last step fails, when the temporary file has already been written; the save must
    // then remove it.
    ScopedIoFaultHook fault([](const std::string&, const std::string& op) {
      return op == "rename";
    });
    brain_.SaveDictionary();
  }
  EXPECT_TRUE(FilesInDirectory().empty());
}

TEST(DictionaryImageTest, EncodeAndDecodeAreInverse) {
  DictionaryImage image;
  // The two bytes of the count differ, so their order shows: the low byte 02 comes first in the
  // file, then 01. The count need not match the entries filled below.
  image.word_count = 0x0102;
  image.words[0] = WordEntry::From("first");
  image.words[4999] = WordEntry::From("last");
  std::vector<uint8_t> bytes(kDictionaryFileSize);
  image.Encode(bytes.data());
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 5);
  EXPECT_EQ(bytes[3], 'f');
  // The last entry starts at 2 + 21 * 4999 = 104981, with its length, 4 for "last"; its first
  // letter follows.
  EXPECT_EQ(bytes[2 + 21 * 4999], 4);
  EXPECT_EQ(bytes[3 + 21 * 4999], 'l');
  DictionaryImage decoded;
  DictionaryImage::Decode(bytes.data(), decoded);
  // Compares the images by encoding the decoded one again, which covers the entries left empty as
  // well.
  EXPECT_EQ(ImageBytes(decoded), bytes);
}

TEST(DictionaryImageTest, AnEntryKeepsAtMostTwentyCharacters) {
  const WordEntry entry = WordEntry::From("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(entry.length, 20);
  EXPECT_EQ(entry.text(), "abcdefghijklmnopqrst");

  WordEntry damaged;
  damaged.length = 200;  // never read past the entry
  damaged.chars.fill('q');
  // The length says 200 but the entry has 20 characters, so text() must stop at 20.
  EXPECT_EQ(damaged.text(), std::string(20, 'q'));
}

// A dictionary file that failed to load may be the only record of what the
// history's ids mean: the next save keeps it aside instead of replacing it.
TEST_F(DictionaryTest, AFileThatFailedToLoadIsKeptAsideByTheNextSave) {
  const std::vector<unsigned char> damaged(105001, 'x');  // one byte short
  WriteDictionary(damaged);
  // The refused load has to come first: it is what makes the next save move the file aside.
  EXPECT_FALSE(brain_.LoadDictionary());
  brain_.TextToSentence("hello");
  brain_.SaveDictionary();
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic.damaged"), damaged);
  EXPECT_EQ(DictionaryOnDisk(), DictionaryFileBytes(1, {"hello"}));
  // Only the first save moves it; later saves replace the new file.
  brain_.TextToSentence("again");
  brain_.SaveDictionary();
  // If the second save had moved a file again, the file holding "hello" would now stand here in
  // place of the damaged one.
  EXPECT_EQ(dir_.ReadBytes("orvanel.dic.damaged"), damaged);
  EXPECT_EQ(DictionaryOnDisk(), DictionaryFileBytes(2, {"hello", "again"}));
}

TEST_F(DictionaryTest, ASaveThatCannotKeepTheUnloadableFileAsideWritesNothing) {
  const std::vector<unsigned char> damaged(10, 'x');
  WriteDictionary(damaged);
  EXPECT_FALSE(brain_.LoadDictionary());
  brain_.TextToSentence("hello");
  {
    // Refuses renames of any file, so the damaged one cannot be moved aside. The save must stop
    // there, because going on would replace the only copy.
    ScopedIoFaultHook fail_rename(
        [](const std::string&, const std::string& op) {
          return op == "rename";
        });
    brain_.SaveDictionary();
  }
  EXPECT_EQ(DictionaryOnDisk(), damaged);
  EXPECT_FALSE(dir_.Exists("orvanel.dic.damaged"));
  // "hello" is still unsaved in memory and is reported as such, so a later save can try again.
  EXPECT_TRUE(brain_.dictionary_changed());
}

TEST_F(DictionaryTest, ALoadedOrMissingFileIsNeverMovedAside) {
  brain_.TextToSentence("hello");
  brain_.SaveDictionary();  // no file before: nothing to keep
  // A load that succeeds leaves nothing to keep aside, so the save below simply replaces the file.
  ASSERT_TRUE(brain_.LoadDictionary());
  brain_.TextToSentence("world");
  brain_.SaveDictionary();
  EXPECT_FALSE(dir_.Exists("orvanel.dic.damaged"));
  EXPECT_EQ(DictionaryOnDisk(), DictionaryFileBytes(2, {"hello", "world"}));
}

}  // namespace
}  // namespace orvanel
