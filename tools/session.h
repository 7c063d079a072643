// The brain of one command, opened and closed the way the window does it.
//
// BrainSession is for the commands that talk to the brain or change the
// files (ask, explain, chat, add, import, think). Like the window at start
// it takes the data directory's lock, creates the brain for the directory,
// loads the dictionary and opens the history; like the window at the end it
// saves the dictionary and closes the history, also when the command fails
// half-way, so words that joined the dictionary are never lost. It saves
// only when words were added, so a command that learned nothing leaves
// "orvanel.dic" untouched. The lock is released last.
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
//
// Two things the window tolerates are refused here, because a script
// cannot see an error box: a dictionary file that exists but cannot be
// loaded (the window would start empty and overwrite it at the end, giving
// old ids to new words), and a history that cannot be opened for writing.
//
// OpenDictionaryForReading serves the commands that only look (dump,
// export, forget): a brain without theorizers whose dictionary is loaded,
// which nothing ever saves.
#ifndef ORVANEL_TOOLS_SESSION_H_
#define ORVANEL_TOOLS_SESSION_H_

#include <memory>
#include <string>

#include "brain.h"
#include "cli.h"
#include "files/data_directory_lock.h"

namespace orvanel::cli {

enum class SessionKind { kWriter, kThinker, kAnswerer };

class BrainSession {
 public:
  // Raises CommandError when the lock is kept by another process (not for
  // kAnswerer), when the dictionary file exists but cannot be loaded, or
  // when the history cannot be opened as the kind of session needs.
  BrainSession(const GlobalOptions& global, SessionKind kind);

  // Ends the session as Close() does.
  ~BrainSession();

  BrainSession(const BrainSession&) = delete;
  BrainSession& operator=(const BrainSession&) = delete;

  Brain& brain() { return *brain_; }

  // The data directory as an absolute path, for messages.
  const std::string& directory() const { return lock_.directory(); }

  // True when the session may write: it holds the lock.
  bool writes() const { return writes_; }

  // Saves the dictionary when words were added and closes the history.
  // Later calls do nothing. Never raises (the brain absorbs file errors).
  void Close();

  // Closes the history without saving the dictionary, for a command that
  // gives up on all it did: the dictionary file stays as it was.
  void Abandon();

 private:
  DataDirectoryLock lock_;
  bool writes_ = false;
  std::unique_ptr<Brain> brain_;
  bool closed_ = false;
};

// Returns a brain for `dir` without theorizers, its dictionary loaded (an
// empty one when the file is missing). Raises CommandError when the file
// exists but cannot be loaded. Touches no file.
std::unique_ptr<Brain> OpenDictionaryForReading(const std::string& dir);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_SESSION_H_
