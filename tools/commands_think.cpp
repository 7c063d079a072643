// think: mining the history into rules and rescoring every rule.

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "commands.h"
#include "session.h"
#include "terminal_think.h"

namespace orvanel::cli {

namespace {

struct ThinkOptions {
  bool quiet = false;
};

// Unlike ask, this opens its session as a thinker. An interrupted run is still closed and counted
// like a complete one; only the note and the exit status differ.
int RunThinkCommand(const GlobalOptions& global, const ThinkOptions& options) {
  DataSession session = OpenSession(global, SessionKind::kThinker);
  // Standard error is the stream tested, so redirecting standard output to a file does not turn
  // the progress bar off.
  const bool show_progress = !options.quiet && ::isatty(STDERR_FILENO) != 0;
  const ThinkOutcome outcome = RunThink(session.brain(), show_progress);
  // Closing comes before the report, so if it raises, no counts are printed for a run that did not
  // end properly.
  session.Close();
  std::fputs(DescribeCounts(outcome).c_str(), stdout);
  if (outcome.interrupted) {
    std::fprintf(stderr,
                 "%s: think %s; the rules file is valid (rules not reached "
                 "keep their old strength, new ones strength 1)\n",
                 kToolName, DescribeStop(outcome).c_str());
    return kExitInterrupted;
  }
  return kExitOk;
}

}  // namespace

void AddThinkCommand(CommandSet& commands) {
  const GlobalOptions& global = commands.options();
  // Shared with the callback, because parsing fills it after this function has returned.
  auto options = std::make_shared<ThinkOptions>();
  CLI::App* think = commands.Add(
      "think",
      "Mine the history for new rules and rescore every rule; Ctrl-C stops "
      "at the next step (exit status 130) and leaves a valid rules file",
      [&global, options] { return RunThinkCommand(global, *options); });
  think->add_flag("--quiet,-q", options->quiet,
                  "Draw no progress bar (none is drawn when standard error "
                  "is not a terminal either)");
}

}  // namespace orvanel::cli
