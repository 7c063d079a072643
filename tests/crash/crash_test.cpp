/*
 * Runs one command again and again from a restored snapshot, to its end or until a kill, and lets
 * callbacks judge the files left in work_. RunToTheEnd measures the typical span, the length over
 * which KillAfterDelays spreads its kills. Both kill loops add to the KillCount they are given,
 * and accept a run that beat its kill only with status 0. The next attempt restores work_, so a
 * callback has to read what it needs before it returns.
 */
#include "crash_test.h"

#include <chrono>
#include <optional>

namespace orvanel::testing {

std::vector<std::string> CrashTest::Command(
    std::vector<std::string> args) const {
  std::vector<std::string> command = {"--dir", work_.path()};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

void CrashTest::RunToTheEnd(
    const std::vector<std::string>& command, const DataSnapshot& start,
    int runs, const std::function<void(const DataSnapshot&)>& check_first,
    const std::function<void(const DataSnapshot& written,
                             const DataSnapshot& first)>& check_again,
    CompleteRuns& complete) {
  std::vector<Micros> durations;
  for (int run = 0; run < runs; ++run) {
    start.Restore(work_.path());
    const CliResult result = RunCli(command, io_.path());
    ASSERT_EQ(result.status, 0) << result.err;
    durations.push_back(std::chrono::duration_cast<Micros>(result.elapsed));
    // Taken before "check" runs in the same directory, so it shows the command's own result.
    const DataSnapshot written = DataSnapshot::Take(work_.path());
    if (run == 0) {
      complete.written = written;
      check_first(complete.written);
      // An ASSERT in a callback returns only from that callback, so the loop has to look for the
      // failure itself.
      if (HasFatalFailure()) return;
      ASSERT_EQ(RunCli(Command({"check"}), io_.path()).status, 0);
    } else {
      check_again(written, complete.written);
      if (HasFatalFailure()) return;
    }
  }
  complete.span = TypicalDuration(durations);
}

void CrashTest::KillAfterDelays(const KillTarget& target, uint32_t seed,
                                Micros span, int wanted, KillCount& count,
                                const std::function<void()>& ended_first,
                                const OnKill& on_kill) {
  KillDelays delays(seed, span, wanted);
  // Runs that end first use up attempts but not kills, so with 20 wanted the loop gives up after
  // 60 starts.
  for (int attempt = 0; count.kills < wanted && attempt < 3 * wanted;
       ++attempt) {
    const Micros delay = delays.Next();
    SCOPED_TRACE("kill seed " + std::to_string(seed) + ", attempt " +
                 std::to_string(attempt) + ", after " +
                 std::to_string(delay.count()) + " us of " +
                 std::to_string(span.count()));
    target.start.Restore(work_.path());
    const KilledRun run = RunAndKill(target.command, io_.path(), delay,
                                     work_.File(target.watched));
    if (!run.exit.killed) {
      ++count.ended_first;
      ASSERT_EQ(run.exit.status, 0);
      ended_first();
      continue;
    }
    ++count.kills;
    on_kill(run, count.kills);
    if (HasFailure()) break;  // the first broken state tells the story
  }
}

void CrashTest::KillOnceGrown(const KillTarget& target, int tries,
                              const std::function<bool()>& wanted,
                              KillCount& count, const OnKill& on_kill) {
  const std::optional<Bytes>& watched = target.start.File(target.watched);
  // A missing file counts as size 0, so its first byte is already growth.
  const uint64_t start_size = watched ? watched->size() : 0;
  // HasFailure also sees failures from before this loop, in which case nothing is started.
  for (int attempt = 0; !HasFailure() && attempt < tries && wanted();
       ++attempt) {
    SCOPED_TRACE(std::string("kill once the ") + target.watched_name +
                 " grew, attempt " + std::to_string(attempt));
    target.start.Restore(work_.path());
    const GrowthKill growth = RunAndKillOnceGrown(
        target.command, io_.path(), work_.File(target.watched), start_size);
    ASSERT_FALSE(growth.never_grew)
        << "the " << target.watched_name << " never grew past " << start_size
        << " bytes";
    if (!growth.run.exit.killed) {
      ++count.ended_first;
      ASSERT_EQ(growth.run.exit.status, 0);
      continue;
    }
    ++count.kills;
    on_kill(growth.run, count.kills);
  }
}

}  // namespace orvanel::testing
