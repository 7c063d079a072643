#include "line_reader.h"

#include <readline/history.h>
#include <readline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace orvanel::cli {

namespace {

volatile std::sig_atomic_t g_line_interrupted = 0;

extern "C" void NoteInterrupt(int) { g_line_interrupted = 1; }

// Readline calls this from its read loop, outside the signal handler, when
// a signal interrupted the wait for a key; there the line may be reset.
int DiscardLineAfterInterrupt() {
  if (g_line_interrupted) {
    g_line_interrupted = 0;
    rl_replace_line("", 0);
    rl_crlf();
    rl_on_new_line();
    rl_redisplay();
  }
  return 0;
}

}  // namespace

LineReader::LineReader() : interactive_(::isatty(STDIN_FILENO) != 0) {
  // Without SA_RESTART a pending read returns, so readline can reset the
  // line and a plain read from a pipe ends.
  struct sigaction action = {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &previous_);
  if (interactive_) {
    rl_readline_name = "orvanel-cli";
    rl_signal_event_hook = DiscardLineAfterInterrupt;
  }
}

LineReader::~LineReader() {
  if (interactive_) rl_signal_event_hook = nullptr;
  sigaction(SIGINT, &previous_, nullptr);
}

bool LineReader::Read(const char* prompt, std::string* line, bool remember) {
  if (!interactive_) {
    if (!std::getline(std::cin, *line)) return false;
    ++lines_read_;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
  }
  char* text = readline(prompt);
  if (text == nullptr) return false;
  *line = text;
  std::free(text);
  ++lines_read_;
  if (remember && !line->empty()) add_history(line->c_str());
  return true;
}

}  // namespace orvanel::cli
