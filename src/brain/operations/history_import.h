// Importing a file of exchanges into the history, all or nothing.
//
// The window's Import... and "orvanel-cli import" both go through here, so
// they accept the same lines, refuse the same ones with the same words and
// leave the files the same way. An import runs in three steps:
//
//   1. CheckImportFile reads the file once and judges every line (the
//      tab-separated format of history_lines.h) without touching the brain:
//      a line whose fields are wrong, or whose input or response yields no
//      word, gets one message "<name>:<line>: <reason>". Any message means
//      nothing is imported. It also counts the good lines that will not be
//      read in full (ImportLosses): text that cannot be read, a sentence
//      of more than 30 words, a word of more than 20 letters. A strict
//      import refuses a file with any such line.
//   2. TokeniseImportLines makes the good lines' sentences with the brain's
//      dictionary, in file order; their new words join it. A line that lost
//      every word of its input or response to a full dictionary gets a
//      message, and the words a full dictionary dropped are listed.
//   3. AppendImportedRecords saves the dictionary once and appends the
//      records; when asked to stop or when a write fails, every file is put
//      back as it was (ImportUndo).
//
// Each step asks the hooks' stop_reason before each line or record, so an
// import can be stopped (Ctrl-C) at any of them; steps 1 and 2 then end
// early with the reason and nothing imported, and step 3 undoes what it
// wrote. A read of a pipe that a signal interrupts is asked again, after
// stop_reason had its say.
//
// Memory does not grow with the file: the good lines and the messages wait
// in temporary files (LineSpool), and step 3 makes each record again from
// its line, as it appends it. The dictionary already holds every word that
// step 2 added, and a word a full dictionary dropped stays dropped, so the
// second tokenising makes the same sentences and changes nothing. Only the
// list of dropped words grows, with the distinct words a full dictionary
// turned away.
//
// The texts of each line are read as the request's TextReading says
// (operations/typed_input.h): the window reads them exactly, the tool as
// typed text unless told otherwise.
//
// ImportHistory runs the three steps as one transaction and returns what
// happened; the front ends only word its result. The steps stay callable
// one by one for the tests that take them apart.
//
// REQUIRES: the caller holds the data directory's lock from step 2 on. Use
// on the brain's thread only; the hooks are called on that thread.
#ifndef ORVANEL_BRAIN_OPERATIONS_HISTORY_IMPORT_H_
#define ORVANEL_BRAIN_OPERATIONS_HISTORY_IMPORT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "brain.h"
#include "operations/typed_input.h"
#include "util/line_spool.h"

namespace orvanel {

struct ImportHooks {
  // Asked before each line and record; a non-empty answer stops the
  // import, undone, with that reason ("interrupted by SIGINT").
  std::function<std::string()> stop_reason;
  // Told how many records are in, out of how many, every few hundred.
  std::function<void(size_t done, size_t total)> progress;
};

// A good line the import reads other than as it is written.
struct ImportLoss {
  int64_t line = 0;  // 1-based, in the file
  // What it loses, ready for a terminal (what it quotes is escaped):
  // "left out what cannot be read: '你好'; the input has 34 words, only
  // the first 30 are kept".
  std::string what;
};

// How many lines the first step names in ImportLosses::first.
inline constexpr size_t kLossesNamed = 5;

// The good lines that are not read in full. They are imported all the
// same, unless the import is strict.
struct ImportLosses {
  int64_t lines = 0;              // lines that lose anything below
  int64_t dropped_text = 0;       // ... text that cannot be read
  int64_t long_sentences = 0;     // ... the words of a sentence after the 30th
  int64_t long_words = 0;         // ... the letters of a word after the 20th
  std::vector<ImportLoss> first;  // the first kLossesNamed of the lines

  bool empty() const { return lines == 0; }
};

// "2 lines are not read in full: 1 with text that cannot be read, 1 with
// a sentence of more than 30 words". REQUIRES: !losses.empty().
std::string DescribeLosses(const ImportLosses& losses);

struct ImportCheck {
  // The good lines as read, numbered by their 1-based line in the file.
  LineSpool lines;
  // "<name>:<line>: <reason>" for each bad line, in file order.
  LineSpool errors;
  // When stop_reason ended the check early, its answer: the lines past
  // that point were not read, and nothing may be imported.
  std::string stopped;
  // How the lines' texts are read, in this step and the next ones.
  TextReading reading = TextReading::kExact;
  // The good lines that are not read in full.
  ImportLosses losses;
};

// Reads the file at `path`, or standard input for "-", and judges every
// line; skipped lines (blank, "#") are neither kept nor errors. `name` is
// how the messages name the file. Raises IoError ("<path>: cannot open:
// ...", "<path>: cannot read: ...", with `name` for standard input), also
// when no temporary file can hold the lines.
ImportCheck CheckImportFile(const std::string& path, const std::string& name,
                            const ImportHooks& hooks = {},
                            TextReading reading = TextReading::kExact);

struct TokenisedImport {
  size_t records = 0;                      // the records the lines make
  LineSpool errors;                        // lines emptied by a full dictionary
  std::vector<std::string> dropped_words;  // new words a full dictionary lost
  int new_words = 0;                       // words the dictionary gained
  // When stop_reason ended it early, its answer; the dictionary holds the
  // new words of the lines before, which the caller must not keep.
  std::string stopped;
};

// Makes the sentences of `check`'s lines with `brain`'s dictionary, which
// keeps their new words, and says what a full dictionary did to them.
// Raises IoError when the held lines cannot be read back.
TokenisedImport TokeniseImportLines(Brain& brain, ImportCheck& check,
                                    const std::string& name,
                                    const ImportHooks& hooks = {});

// "a, b, c and 3 more": at most ten of `words`, for a message.
std::string ListSomeWords(const std::vector<std::string>& words);

struct AppendOutcome {
  bool imported = false;
  bool stopped = false;  // stop_reason asked for the end
  // When not imported: why ("orvanel.hst: cannot write: ..."), and what
  // could not be put back, if anything.
  std::string reason;
  std::string undo_problems;
};

// Saves the dictionary and appends the records of `check`'s lines to the
// history, all or nothing. Raises IoError only when the files cannot be
// read before anything is written.
// REQUIRES: TokeniseImportLines(brain, check, ...) came first and reported
// no error, and the dictionary has not changed since.
AppendOutcome AppendImportedRecords(Brain& brain, ImportCheck& check,
                                    const ImportHooks& hooks = {});

// Makes the record of each of `check`'s good lines with `brain`'s
// dictionary (their new words join it), in file order, as the import would
// append it, and hands it to `each` with its 1-based line. Writes nothing:
// for readers that keep a file's records in memory (evaluation). Returns
// the answer of the hooks' stop_reason when it ended the reading early,
// otherwise empty. Raises IoError when the held lines cannot be read back.
std::string ReadImportedRecords(
    Brain& brain, ImportCheck& check, const ImportHooks& hooks,
    const std::function<void(int64_t line, const HistoryRecord& rec)>& each);

// ---- The whole transaction ----

struct ImportRequest {
  std::string path;  // the file to read, or "-" for standard input
  std::string name;  // how the messages name it
  // Asked in every step.
  ImportHooks hooks;
  // When set, gives the hooks of step 3 instead of `hooks`, told how many
  // records are to go in (a front end shows progress only for many).
  std::function<ImportHooks(size_t records)> append_hooks;
  // How the lines' texts are read.
  TextReading reading = TextReading::kExact;
  // Refuse the file when a line is not read in full (ImportLosses).
  bool strict = false;
};

enum class ImportStatus {
  kImported,     // every record is in
  kBadLines,     // refused: `errors` holds a message for each bad line
  kStopped,      // stop_reason ended it: `reason`, and nothing is in
  kUnreadable,   // an IoError before anything was written: `reason`
  kWriteFailed,  // a write failed and was undone: `reason`
  // Refused, being strict: `reason` names the first line not read in
  // full and what it loses (escaped, as ImportLoss::what is).
  kNotReadInFull,
};

struct ImportResult {
  ImportStatus status = ImportStatus::kImported;
  LineSpool errors;
  std::string reason;
  // What could not be put back after a stop or a failed write, or empty.
  std::string undo_problems;
  // Once the lines were tokenised: the records they make, the words the
  // dictionary gained (kept only when imported), and the new words a full
  // dictionary dropped.
  size_t records = 0;
  int new_words = 0;
  std::vector<std::string> dropped_words;
  // Once the file was checked: its good lines that are not read in full.
  ImportLosses losses;
};

// Imports the file of `request` all or nothing. Checks the file first
// (a strict request then refuses a file with a line not read in full),
// then asks `open_brain` for the brain to import into (so a front end may
// take the lock only for a file worth importing) and tokenises and
// appends. Words typed before are saved first; unless the records go in,
// the dictionary is loaded again, so it keeps none of the lines' words.
// Errors of the files come back as the result; what `open_brain` raises,
// and anything but an IoError, passes out, and the brain's dictionary may
// then hold the lines' words (the caller must not save it).
ImportResult ImportHistory(const ImportRequest& request,
                           const std::function<Brain&()>& open_brain);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_HISTORY_IMPORT_H_
