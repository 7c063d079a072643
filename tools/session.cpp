#include "session.h"

#include <sys/stat.h>

#include <cerrno>

#include "cli.h"
#include "directory_lock.h"
#include "files/file_calls.h"
#include "files/record_file.h"
#include "files/temporary_files.h"
#include "records/dictionary.h"

namespace orvanel::cli {

namespace {

// Loads the dictionary of `brain`; a missing file means an empty one,
// unless the history holds records that needed it.
void LoadDictionaryOrRefuse(Brain& brain) {
  const std::string& path = brain.files().dictionary;
  // Anything by that name counts, so that a directory is refused, not
  // taken for a missing dictionary.
  struct stat info;
  const bool present =
      Files().Stat(path.c_str(), &info) == 0 || errno != ENOENT;
  const bool loaded = brain.LoadDictionary();
  if (!brain.dictionary_problem().empty()) {
    throw CommandError(brain.dictionary_problem() +
                       "; nothing was changed (put the dictionary back, or "
                       "move the history away to start afresh)");
  }
  if (!present || loaded) return;
  std::string reason;
  const bool found = Files().Stat(path.c_str(), &info) == 0;
  const auto size = static_cast<uintmax_t>(found ? info.st_size : 0);
  if (found && !S_ISREG(info.st_mode)) {
    reason = "is not a regular file";
  } else if (!found) {
    reason = "cannot be read";
  } else if (size < kDictionaryFileSize) {
    reason = "is " + std::to_string(size) + " bytes, shorter than " +
             std::to_string(kDictionaryFileSize);
  } else {
    reason = "cannot be read or stores a word count above " +
             std::to_string(kMaxDictionaryWords);
  }
  throw CommandError(path + ": the dictionary " + reason +
                     "; nothing was changed (run '" + kToolName +
                     " check' for details)");
}

// True when nothing can be read at `path`: no file, or a link to none.
bool NothingAt(const std::string& path) {
  struct stat info;
  return Files().Stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

DataDirectoryLock LockFor(const GlobalOptions& global, SessionKind kind) {
  DataDirectoryLock lock = kind == SessionKind::kAnswerer
                               ? LockIfFree(global)
                               : LockForWriting(global);
  // Whoever holds the lock knows that no writer still needs a temporary
  // file that an interrupted one left behind.
  if (lock.held()) RemoveLeftoverTemporaryFiles(global.dir);
  return lock;
}

}  // namespace

BrainSession::BrainSession(const GlobalOptions& global, SessionKind kind)
    : lock_(LockFor(global, kind)),
      writes_(lock_.held()),
      brain_(std::make_unique<Brain>(global.dir)) {
  using Access = Brain::HistoryAccess;
  const std::string& history = brain_->files().history;
  if (kind == SessionKind::kAnswerer && !writes_) {
    // Another program may be writing: the history is taken as it is now,
    // before the dictionary, so that every record read names a saved word.
    // Nothing there reads as an empty history; anything else must open,
    // though it may be one the writer created just after the first try.
    if (!brain_->OpenHistory(Access::kReadOnly) && !NothingAt(history) &&
        !brain_->OpenHistory(Access::kReadOnly)) {
      throw CommandError(brain_->history_open_problem());
    }
    LoadDictionaryOrRefuse(*brain_);
    return;
  }
  LoadDictionaryOrRefuse(*brain_);
  if (brain_->OpenHistory(Access::kReadWrite)) return;
  const std::string problem = brain_->history_open_problem();
  // Answering and thinking only read the history: one they may not write
  // will do, and where none can be created they have no records to read.
  // But a FIFO or a device is refused, not taken for a missing history.
  if (kind != SessionKind::kWriter &&
      (brain_->OpenHistory(Access::kReadOnly) || NothingAt(history))) {
    return;
  }
  throw CommandError(problem.empty()
                         ? brain_->files().history +
                               ": cannot open or create the history for "
                               "reading and writing"
                         : problem);
}

BrainSession::~BrainSession() { Close(); }

void BrainSession::Close() {
  if (closed_) return;
  closed_ = true;
  if (writes_ && brain_->dictionary_changed()) brain_->SaveDictionary();
  brain_->CloseHistory();
}

void BrainSession::Abandon() {
  if (closed_) return;
  closed_ = true;
  brain_->CloseHistory();
}

std::unique_ptr<Brain> OpenDictionaryForReading(const std::string& dir) {
  auto brain = std::make_unique<Brain>(dir, Brain::TheorizerFactory{});
  LoadDictionaryOrRefuse(*brain);
  return brain;
}

}  // namespace orvanel::cli
