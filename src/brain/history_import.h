// Importing a file of exchanges into the history, all or nothing.
//
// The window's Import... and "orvanel-cli import" both go through here, so
// they accept the same lines, refuse the same ones with the same words and
// leave the files the same way. An import runs in three steps:
//
//   1. ReadImportFile + CheckImportLines judge every line of the file (the
//      tab-separated format of history_lines.h) without touching the brain:
//      a line whose fields are wrong, or whose input or response yields no
//      word, gets one message "<name>:<line>: <reason>". Any message means
//      nothing is imported.
//   2. TokeniseImportLines turns the good lines into records with the
//      brain's dictionary, in file order; their new words join it. A line
//      that lost every word of its input or response to a full dictionary
//      gets a message, and the words a full dictionary dropped are listed.
//   3. AppendImportedRecords saves the dictionary once and appends the
//      records; when asked to stop or when a write fails, every file is put
//      back as it was (ImportUndo).
//
// REQUIRES: the caller holds the data directory's lock from step 2 on. Use
// on the brain's thread only; the hooks are called on that thread.
#ifndef ORVANEL_BRAIN_HISTORY_IMPORT_H_
#define ORVANEL_BRAIN_HISTORY_IMPORT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "brain.h"
#include "history_lines.h"
#include "records.h"

namespace orvanel {

// One good line of an import file and its 1-based line number.
struct ImportLine {
  int number = 0;
  HistoryLine fields;
};

struct ImportCheck {
  std::vector<ImportLine> lines;    // the lines to import, in file order
  std::vector<std::string> errors;  // "<name>:<line>: <reason>", in order
};

// Returns the lines of the file at `path` without their line breaks, or of
// standard input for "-". Raises IoError ("<path>: cannot open: ...").
std::vector<std::string> ReadImportFile(const std::string& path);

// Judges every line; skipped lines (blank, "#") are neither kept nor
// errors. `name` is how the messages name the file.
ImportCheck CheckImportLines(const std::vector<std::string>& lines,
                             const std::string& name);

struct TokenisedImport {
  std::vector<THistoryRec> records;
  std::vector<std::string> errors;         // lines emptied by a full dictionary
  std::vector<std::string> dropped_words;  // new words a full dictionary lost
  int new_words = 0;                       // words the dictionary gained
};

// Makes the records of `lines` with `brain`'s dictionary.
TokenisedImport TokeniseImportLines(TOrvanelBrain& brain,
                                    const std::vector<ImportLine>& lines,
                                    const std::string& name);

// "a, b, c and 3 more": at most ten of `words`, for a message.
std::string ListSomeWords(const std::vector<std::string>& words);

struct ImportHooks {
  // Asked before each record; a non-empty answer stops the import, undone,
  // with that reason ("interrupted by SIGINT").
  std::function<std::string()> stop_reason;
  // Told how many records are in, out of how many, every few hundred.
  std::function<void(size_t done, size_t total)> progress;
};

struct AppendOutcome {
  bool imported = false;
  bool stopped = false;  // stop_reason asked for the end
  // When not imported: why ("orvanel.hst: cannot write: ..."), and what
  // could not be put back, if anything.
  std::string reason;
  std::string undo_problems;
};

// Saves the dictionary and appends `records` to the history, all or
// nothing. Raises IoError only when the files cannot be read before
// anything is written.
AppendOutcome AppendImportedRecords(TOrvanelBrain& brain,
                                    const std::vector<THistoryRec>& records,
                                    const ImportHooks& hooks = {});

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_HISTORY_IMPORT_H_
