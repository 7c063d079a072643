// "orvanel-cli import" killed at random moments.
//
// An import checks every line, tokenises them all, saves the dictionary
// once and then appends the records one by one. Whenever it is killed, the
// files must be valid, the history must hold every record whose append had
// returned, in order and byte for byte as a complete import writes them,
// and every id in the history must name a word of the dictionary on disk.
// The next command must then work on what the kill left.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "crash_checks.h"
#include "crash_test.h"
#include "data_snapshot.h"
#include "family_history.h"
#include "files/temporary_files.h"
#include "kill_run.h"
#include "records/records.h"

namespace orvanel::testing {
namespace {

constexpr int kRecords = 3000;
constexpr uint32_t kHistorySeed = 6;
constexpr int kKillsPerCase = 50;  // two cases: 100 kills
constexpr int kCompleteRuns = 3;   // to measure how long an import takes
// Every this many kills, and after every partial record, the next command
// is tried on what the kill left. (Each run of the tool costs a fifth of a
// second under the sanitizers, so not after every kill.)
constexpr int kNextAppendEvery = 4;
// Kills sent once the history grows, until one falls among the appends.
constexpr int kKillsOnceGrown = 8;

// Where each kill fell, judged by what it left.
struct ImportTally {
  int no_history = 0;    // killed before the history file was created
  int no_record = 0;     // before the first new record
  int some = 0;          // during the appends
  int all = 0;           // after the last append
  int partial = 0;       // a trailing partial record was left
  int leftover_tmp = 0;  // a temporary dictionary was left

  // `count.ended_first`: the import finished before the kill.
  void Print(const char* name, const KillCount& count,
             int kills_once_grown) const {
    std::printf(
        "[ crash ] import %s: %d kills (%d once the history grew), %d ended "
        "first; %d before the history existed, %d before the first record, "
        "%d during the appends, %d after the last; %d partial records, %d "
        "temporary dictionaries left\n",
        name, count.kills, kills_once_grown, count.ended_first, no_history,
        no_record, some, all, partial, leftover_tmp);
  }
};

class ImportKillTest : public CrashTest {
 protected:
  std::string WriteLines(const std::string& name, size_t first, size_t last) {
    const std::string path = io_.File(name);
    std::ofstream(path, std::ios::binary) << JoinLines(lines_, first, last);
    return path;
  }

  // Checks what a killed import left, starting from `start`, against what
  // a complete import from there writes (`complete`).
  void VerifyKilledImport(const DataSnapshot& start,
                          const DataSnapshot& complete, uint64_t watched_size,
                          ImportTally& tally) {
    const DataSnapshot left = DataSnapshot::Take(work_.path());
    // A kill in the middle of the dictionary save leaves its temporary file;
    // the next command that writes removes it, as here.
    const bool leftover = !FindLeftoverTemporaryFiles(work_.path()).empty();
    RemoveLeftoverTemporaryFiles(work_.path());
    bool partial = false;
    EXPECT_TRUE(CheckAccepts(RunCli(Command({"check"}), io_.path()),
                             kHistoryFile, &partial));

    // The one dictionary save is atomic: the old file or the new one.
    EXPECT_TRUE(left.dictionary == start.dictionary ||
                left.dictionary == complete.dictionary)
        << "the dictionary is neither the one before nor the one after";

    const Bytes history = left.history.value_or(Bytes{});
    const Bytes before = start.history.value_or(Bytes{});
    // Appended in order: what is there is the start of what a complete
    // import writes, a partial last record included.
    EXPECT_TRUE(StartsWith(*complete.history, history))
        << "the history (" << history.size()
        << " bytes) differs from the complete import's";
    EXPECT_GE(history.size(), before.size()) << "earlier records were lost";
    EXPECT_GE(history.size(), watched_size)
        << "records seen in the file before the kill are gone";
    EXPECT_EQ(history.size() % kHistoryRecordSize != 0, partial)
        << "check and the file size disagree about a partial record";
    EXPECT_TRUE(HistoryIdsNameWords(history, StoredWordCount(left.dictionary)));
    EXPECT_EQ(left.rules, start.rules) << "import touched the rules";

    if (!left.history) {
      ++tally.no_history;
    } else if (history.size() < before.size() + kHistoryRecordSize) {
      ++tally.no_record;
    } else if (history.size() < complete.history->size()) {
      ++tally.some;
    } else {
      ++tally.all;
    }
    if (partial) ++tally.partial;
    if (leftover) ++tally.leftover_tmp;
  }

  // The next command works on what the kill left: one more record goes
  // right after the last whole one, over a partial record if there is one,
  // and uses only saved words.
  void VerifyNextAppend() {
    const Bytes history =
        DataSnapshot::Take(work_.path()).history.value_or(Bytes{});
    const size_t whole =
        history.size() / kHistoryRecordSize * kHistoryRecordSize;
    const CliResult add =
        RunCli(Command({"add", "--input", "are you still there", "--response",
                        "yes i am", "--rating", "good"}),
               io_.path());
    ASSERT_EQ(add.status, 0) << add.err;
    const DataSnapshot after = DataSnapshot::Take(work_.path());
    ASSERT_EQ(after.history->size(), whole + kHistoryRecordSize);
    EXPECT_TRUE(std::equal(history.begin(),
                           history.begin() + static_cast<long>(whole),
                           after.history->begin()));
    EXPECT_TRUE(
        HistoryIdsNameWords(*after.history, StoredWordCount(after.dictionary)));
  }

  std::vector<std::string> lines_ = MakeFamilyHistory(kRecords, kHistorySeed);
};

TEST_F(ImportKillTest, KilledImportKeepsEveryAppendedRecordAndValidFiles) {
  static const struct {
    const char* name;
    size_t imported_before;  // lines already in the history
  } kCases[] = {
      {"into an empty directory", 0},
      {"onto an existing history", kRecords / 3},
  };
  const uint32_t seed = ChooseKillSeed();
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    // The state every run starts from.
    DataSnapshot{}.Restore(work_.path());
    if (test_case.imported_before > 0) {
      const std::string earlier =
          WriteLines("earlier.tsv", 0, test_case.imported_before);
      ASSERT_EQ(RunCli(Command({"import", earlier}), io_.path()).status, 0);
    }
    const DataSnapshot start = DataSnapshot::Take(work_.path());
    const std::string file =
        WriteLines("import.tsv", test_case.imported_before, lines_.size());
    const std::vector<std::string> import = Command({"import", file});

    // Complete imports: how long one takes, and what it writes.
    CompleteRuns runs;
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(
        import, start, kCompleteRuns,
        [&](const DataSnapshot& complete) {
          ASSERT_EQ(complete.history->size(), kRecords * kHistoryRecordSize);
        },
        [&](const DataSnapshot& written, const DataSnapshot& complete) {
          ASSERT_TRUE(written.dictionary == complete.dictionary &&
                      written.history == complete.history)
              << "two complete imports wrote different files";
        },
        runs));
    const DataSnapshot& complete = runs.written;

    const KillTarget target = {import, start, kHistoryFile, "history"};
    ImportTally tally;
    KillCount count;
    ASSERT_NO_FATAL_FAILURE(KillAfterDelays(
        target, seed, runs.span, kKillsPerCase, count,
        [&] {
          EXPECT_EQ(DataSnapshot::Take(work_.path()).history, complete.history);
        },
        [&](const KilledRun& run, int kills) {
          const int partial_before = tally.partial;
          VerifyKilledImport(start, complete, run.watched_size, tally);
          if (kills % kNextAppendEvery == 0 || tally.partial > partial_before) {
            VerifyNextAppend();
          }
        }));
    EXPECT_GE(count.kills, kKillsPerCase);
    const int kills_timed = count.kills;

    // The delays above are timed on runs left alone, and a busy machine
    // shifts every run; these kills fall among the appends by watching for
    // them.
    const int timed_among_appends = tally.some;
    ASSERT_NO_FATAL_FAILURE(KillOnceGrown(
        target, kKillsOnceGrown,
        [&] { return tally.some == timed_among_appends; }, count,
        [&](const KilledRun& run, int) {
          VerifyKilledImport(start, complete, run.watched_size, tally);
          VerifyNextAppend();
        }));
    tally.Print(test_case.name, count, count.kills - kills_timed);
    // Guards the test itself: a kill fell among the appends.
    EXPECT_GT(tally.some, timed_among_appends)
        << "no kill sent once the history grew fell among the appends";
  }
}

}  // namespace
}  // namespace orvanel::testing
