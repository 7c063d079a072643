// LineReader: the lines "chat" reads, with editing when there is a terminal.
//
// On a terminal the reader uses GNU readline: line editing, a prompt, and
// a history of the sentences typed (Up and Down recall them). Ctrl-C at a
// prompt throws away the line being typed and shows a fresh prompt, as a
// shell does; Ctrl-D on an empty line ends the input.
//
// When standard input is not a terminal (a pipe or a file) the reader
// takes plain lines from it and shows no prompts, so a script can drive a
// chat; Ctrl-C then ends the input.
//
// One reader at a time: it owns the process's SIGINT handler while it
// lives and restores the previous one when destroyed.
#ifndef ORVANEL_TOOLS_LINE_READER_H_
#define ORVANEL_TOOLS_LINE_READER_H_

#include <csignal>
#include <string>

namespace orvanel::cli {

class LineReader {
 public:
  LineReader();
  ~LineReader();

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when lines come from a terminal.
  bool interactive() const { return interactive_; }

  // Reads one line into `line`, without its line break, after showing
  // `prompt` on a terminal. `remember` adds a non-empty line to the
  // terminal's history. Returns false at the end of the input.
  bool Read(const char* prompt, std::string* line, bool remember);

  // How many lines Read has returned: the number of the last one.
  int lines_read() const { return lines_read_; }

 private:
  bool interactive_;
  int lines_read_ = 0;
  struct sigaction previous_ = {};
};

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_LINE_READER_H_
