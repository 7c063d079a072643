// Running the brain's Think from a terminal: progress and Ctrl-C.
//
// RunThink runs brain.Think() on a worker thread. Meanwhile the calling
// thread polls brain.progress() ten times a second and draws a one-line
// progress bar on standard error (the label of the phase that the thinking
// theory is in, and its done/total) when asked to. While it runs, Ctrl-C
// (SIGINT) sets brain.stop_flag(); the handler does nothing else, and the
// atomic flag is lock-free, so that is safe in a signal handler. The rules
// theory stops at its next look at the flag and leaves a valid rules file. The
// previous SIGINT disposition is restored before RunThink returns.
//
// The caller must not touch the brain while RunThink runs (it does not
// return before Think has). An exception that ends Think is raised again on
// the calling thread.
#ifndef ORVANEL_TOOLS_TERMINAL_THINK_H_
#define ORVANEL_TOOLS_TERMINAL_THINK_H_

#include <cstdint>
#include <string>

#include "brain.h"
#include "theories/think_progress.h"

namespace orvanel::cli {

struct ThinkOutcome {
  bool interrupted = false;          // Ctrl-C stopped Think early
  ThinkProgress::Snapshot progress;  // where Think ended
};

// Draws the one-line progress bar on standard error, over the last one:
// `label`, a bar and done/total. Think's bar, and any other long run's.
void DrawProgressBar(const char* label, int64_t done, int64_t total);

// Clears the bar's line.
void ClearProgressBar();

// Clears stop_flag() (as the window does before each Think), then runs
// Think as described above.
ThinkOutcome RunThink(Brain& brain, bool show_progress);

// Every counter of the thinking theories by its name, one per line:
// "rules appended: 1\nrules rescored: 1\n".
std::string DescribeCounts(const ThinkOutcome& outcome);

// The same on one line, without an end of line: "rules appended: 1, rules
// rescored: 1"; empty when no theory counts anything.
std::string DescribeCountsInLine(const ThinkOutcome& outcome);

// How far an interrupted Think got, in one sentence, in the words of the
// phase it was in: "stopped while rescoring rules, after 12 of 40 rules",
// "stopped while mining pairs, after 0 of 4498500 pairs" (a stop before
// the first progress report), "stopped while mining pairs, before the
// pairs were counted" (a stop before the phase knew its total), or
// "stopped before thinking started".
std::string DescribeStop(const ThinkOutcome& outcome);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_TERMINAL_THINK_H_
