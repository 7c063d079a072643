// DataSession: one data directory opened for a run, and closed again.
//
// Whoever talks to the brain (the window for its whole run, each command of
// orvanel-cli for its own) opens the data directory the same way: take the
// directory's lock, create the brain, load the dictionary, open the
// history; and closes it the same way: save the dictionary, close the
// history, free the brain and only then release the lock, so no other
// writer starts before the last byte is down. A lock taken also lets the
// session remove the temporary files an interrupted writer left, since no
// writer can still need them.
//
// The front ends differ in policy, not in procedure; the differences are
// the options below:
//
//   the lock      how it is taken (take_lock: try once, or wait), whether a
//                 busy lock is put to the user (ask_retry), and what a lock
//                 not had means (without_lock);
//   dictionary    whether a dictionary that cannot be loaded, or is missing
//                 while the history holds records, refuses the session or
//                 leaves an empty one (the brain then saves no words over
//                 the lost ones);
//   history       whether the history must open for writing, may be one
//                 only read, or may stay closed;
//   closing       whether the dictionary is saved whatever happened, or only
//                 when words were added and the session holds the lock.
//
// The directory itself is the caller's: a front end that names it by path
// opens it once for its whole run (DataDirectoryHandle, as orvanel-cli's
// --dir does for every command, sessions or not) before the session, so
// the lock and every file are reached through that one opening.
//
// The session asks nobody anything itself: a question to the user comes in
// as ask_retry, and everything else is a status or a reason the front end
// words. A refused session has touched no data file (it may have taken and
// released the lock) and has no brain.
//
// Threads: one at a time. The owner must let any Think end before closing.
// Movable, not copyable; the brain stays where it is when the session moves,
// and the session moved from is closed, without a brain.
#ifndef ORVANEL_BRAIN_OPERATIONS_DATA_SESSION_H_
#define ORVANEL_BRAIN_OPERATIONS_DATA_SESSION_H_

#include <functional>
#include <memory>
#include <string>

#include "brain.h"
#include "files/data_directory_lock.h"

namespace orvanel {

// What a lock that is not had means for the session.
enum class WithoutLock {
  // The session is refused (kLockBusy); a LockError passes out of the
  // constructor. For writers, whose take_lock waits and refuses first.
  kRefuse,
  // The lock cannot be taken at all (LockError): the session opens as
  // usual, but the brain writes nothing (Brain::RefuseWrites) and
  // read_only_reason() says why. A busy lock is refused as with kRefuse.
  kWriteNothing,
  // Busy or not to be had: the history is read as a snapshot taken before
  // the dictionary (so every record read names a saved word, whatever a
  // writer appends meanwhile), and nothing is saved at the end.
  kReadSnapshot,
};

enum class DictionaryTrouble {
  kRefuse,     // a file that cannot be loaded, or a lost one, refuses
  kGoOnEmpty,  // the session opens; the brain's dictionary_problem() says
};

enum class HistoryNeed {
  kWritable,  // opened for reading and writing, or the session is refused
  kReadable,  // one only read will do; none at all reads as empty
  kAny,       // opened if it can be; without it the rest still works
};

enum class SaveAtClose {
  kAlways,       // the brain saves unless it must not (it says nothing then)
  kWhenChanged,  // only when words were added and the session holds the lock
};

struct SessionOptions {
  // The data directory; empty is the working directory.
  std::string directory;
  // Takes the lock of `directory`. It may return a lock not held (busy),
  // or raise: a LockError is met as without_lock says, anything else
  // passes out (or goes to ask_retry). Empty: try once, without waiting.
  std::function<DataDirectoryLock(const std::string& directory)> take_lock;
  // Asked, with one sentence ("the data in /data is in use by orvanel-cli
  // (pid 42)", or what take_lock raised), when the lock is busy; true tries
  // again, false cancels the session (kCancelled). Empty: a busy lock is
  // met as without_lock says.
  std::function<bool(const std::string& problem)> ask_retry;
  WithoutLock without_lock = WithoutLock::kRefuse;
  DictionaryTrouble dictionary = DictionaryTrouble::kRefuse;
  HistoryNeed history = HistoryNeed::kWritable;
  SaveAtClose save_at_close = SaveAtClose::kWhenChanged;
};

enum class SessionStatus {
  kOpen,               // brain() is there
  kCancelled,          // ask_retry said no: nothing was touched
  kLockBusy,           // another process holds the lock; reason() says who
  kDictionaryMissing,  // lost while the history holds records; reason()
  kDictionaryDamaged,  // there but not loadable; reason() says how
  kHistoryUnopened,    // not to be opened as needed; reason() says why
};

class DataSession {
 public:
  // Opens the session as `options` say; status() tells how it went. Never
  // raises for the files' sake; what take_lock raises passes out.
  explicit DataSession(const SessionOptions& options);

  // Ends the session as Close() does.
  ~DataSession();

  DataSession(DataSession&& other) noexcept;
  DataSession& operator=(DataSession&& other) noexcept;
  DataSession(const DataSession&) = delete;
  DataSession& operator=(const DataSession&) = delete;

  SessionStatus status() const { return status_; }
  // True while the session has its brain: opened, and not moved from.
  bool open() const { return status_ == SessionStatus::kOpen && brain_; }

  // Why the session was refused, or empty. For kDictionaryDamaged it is
  // what is wrong with the file ("is 12 bytes, shorter than 105002"); the
  // others are whole sentences naming the file or the holder.
  const std::string& reason() const { return reason_; }

  // The brain. REQUIRES: open().
  Brain& brain() { return *brain_; }

  // True when the session holds the lock, so it may write.
  bool writes() const { return lock_.held(); }

  // The data directory as an absolute path, for messages; empty when the
  // session holds no lock.
  const std::string& directory() const { return lock_.directory(); }

  // Why the brain writes nothing (WithoutLock::kWriteNothing met a lock
  // that cannot be taken): the LockError's sentence; otherwise empty.
  const std::string& read_only_reason() const { return read_only_reason_; }

  // For a front end that shows a failure to save while it still can:
  // writes the dictionary now, raising IoError when it was not saved. Does
  // nothing, and returns false, when the user knows already: the brain
  // writes nothing, or the dictionary problem was there from the start and
  // no word came since. Returns true when it wrote (or tried to); the end
  // of the session then leaves the file alone until ExpectMoreWords().
  bool SaveDictionaryBeforeClose();

  // Words may come again after SaveDictionaryBeforeClose (a window shown
  // again): the end of the session saves as usual.
  void ExpectMoreWords() { saved_before_close_ = false; }

  // Saves the dictionary as save_at_close says and closes the history.
  // Later calls do nothing. Never raises (the brain absorbs file errors).
  void Close();

  // Closes the history without saving the dictionary, for a command that
  // gives up on all it did: the dictionary file stays as it was.
  void Abandon();

 private:
  void TakeLock(const SessionOptions& options);
  void OpenFiles(const SessionOptions& options);
  bool OpenSnapshot();
  // Opens the history as `need` says; returns why it failed, or empty.
  std::string OpenHistory(HistoryNeed need);
  void Refuse(SessionStatus status, std::string reason);

  // Declared in this order so the brain goes before the lock does.
  DataDirectoryLock lock_;
  std::unique_ptr<Brain> brain_;
  SessionStatus status_ = SessionStatus::kOpen;
  SaveAtClose save_at_close_ = SaveAtClose::kWhenChanged;
  std::string reason_;
  std::string read_only_reason_;
  bool saved_before_close_ = false;
  bool closed_ = false;
};

// Loads `brain`'s dictionary; a missing file is an empty dictionary unless
// the history holds records that needed it. Returns kOpen, or
// kDictionaryMissing with the brain's dictionary_problem(), or
// kDictionaryDamaged with what is wrong with the file, and sets `reason`.
SessionStatus LoadDictionaryOrSayWhy(Brain& brain, std::string* reason);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_DATA_SESSION_H_
