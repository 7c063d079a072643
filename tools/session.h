// The brain of one command: the brain's DataSession with the tool's policy.
//
// OpenSession is for the commands that talk to the brain or change the
// files (ask, explain, chat, add, import, think). It opens the data
// directory the way every front end does (lock, brain, dictionary,
// history) and the session closes it the same way, also when the command
// fails half-way, so words that joined the dictionary are never lost. It
// saves only when words were added, so a command that learned nothing
// leaves "orvanel.dic" untouched.
//
// What kind of session a command opens decides how it meets another
// process that holds the lock:
//
//   kWriter    (add, import, chat) waits a moment, then refuses
//              (LockForWriting); the history must open for writing.
//   kThinker   (think) as kWriter, but a history it may only read is
//              enough: Think writes only the rules.
//   kAnswerer  (ask, explain) never waits. Without the lock it opens the
//              history for reading only and saves no words, so it answers
//              without touching a file; with it, it behaves like the window.
//   kReader    (evaluate) never takes the lock at all: it reads the history
//              as a snapshot and the dictionary, and writes nothing, so it
//              works while another program holds the files.
//
// Two things the window tolerates are refused here, because a script
// cannot see an error box: a dictionary file that exists but cannot be
// loaded (the window would start empty and overwrite it at the end, giving
// old ids to new words), and a history that cannot be opened for writing.
//
// OpenDictionaryForReading serves the commands that only look (dump,
// export, forget): a brain without theorizers whose dictionary is loaded,
// which nothing ever saves.
//
// The commands that take text (ask, explain, add, chat, import) read it
// as ReadingOf says before they give it to the brain; ask, explain and add
// do so before they open the session, so a refused text touches no file.
#ifndef ORVANEL_TOOLS_SESSION_H_
#define ORVANEL_TOOLS_SESSION_H_

#include <memory>
#include <string>

#include "brain.h"
#include "cli.h"
#include "operations/data_session.h"
#include "operations/typed_input.h"

namespace orvanel::cli {

enum class SessionKind { kWriter, kThinker, kAnswerer, kReader };

// Opens the session of a command of `kind`. Raises CommandError when the
// lock is kept by another process (not for kAnswerer), when the dictionary
// file exists but cannot be loaded, or when the history cannot be opened
// as the kind of session needs; CommandInterrupted when Ctrl-C ends the
// wait for the lock.
DataSession OpenSession(const GlobalOptions& global, SessionKind kind);

// How the command reads the text it is given.
inline TextReading ReadingOf(const GlobalOptions& global) {
  return global.exact_text ? TextReading::kExact : TextReading::kTyped;
}

// Prints what reading a text has to say on standard error, as one line
// each: the warning, or the refusal. Returns true when the text is
// refused. The lines come escaped already (typed_input.h).
bool SayWhatWasRead(const std::string& warning, const std::string& refusal);

// Returns a brain for `dir` without theorizers, its dictionary loaded (an
// empty one when the file is missing). Raises CommandError when the file
// exists but cannot be loaded. Touches no file.
std::unique_ptr<Brain> OpenDictionaryForReading(const std::string& dir);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_SESSION_H_
