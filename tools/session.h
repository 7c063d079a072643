// The brain of one command, opened and closed the way the window does it.
//
// BrainSession is for the commands that talk to the brain or change the
// files (ask, explain, chat, add, import, think). Like the window at start
// it creates the brain for the directory, loads the dictionary and opens
// the history; like the window at the end it saves the dictionary and
// closes the history, also when the command fails half-way, so words that
// joined the dictionary are never lost. It saves only when words were
// added, so a command that learned nothing leaves "orvanel.dic" untouched.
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

namespace orvanel::cli {

class BrainSession {
 public:
  // Raises CommandError when the dictionary file exists but cannot be
  // loaded, or when the history can be neither opened nor created.
  explicit BrainSession(const std::string& dir);

  // Ends the session as Close() does.
  ~BrainSession();

  BrainSession(const BrainSession&) = delete;
  BrainSession& operator=(const BrainSession&) = delete;

  TOrvanelBrain& brain() { return *brain_; }

  // Saves the dictionary when words were added and closes the history.
  // Later calls do nothing. Never raises (the brain absorbs file errors).
  void Close();

  // Closes the history without saving the dictionary, for a command that
  // gives up on all it did: the dictionary file stays as it was.
  void Abandon();

 private:
  std::unique_ptr<TOrvanelBrain> brain_;
  bool closed_ = false;
};

// Returns a brain for `dir` without theorizers, its dictionary loaded (an
// empty one when the file is missing). Raises CommandError when the file
// exists but cannot be loaded. Touches no file.
std::unique_ptr<TOrvanelBrain> OpenDictionaryForReading(const std::string& dir);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_SESSION_H_
