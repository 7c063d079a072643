#include "session.h"

#include <filesystem>
#include <system_error>

#include "cli.h"
#include "dictionary.h"
#include "directory_lock.h"
#include "record_file.h"
#include "temporary_files.h"

namespace orvanel::cli {

namespace {

// Loads the dictionary of `brain`; a missing file means an empty one,
// unless the history holds records that needed it.
void LoadDictionaryOrRefuse(TOrvanelBrain& brain) {
  const std::string& path = brain.DictFileName();
  std::error_code error;
  // Anything by that name counts, so that a directory is refused, not
  // taken for a missing dictionary.
  const bool present = std::filesystem::exists(path, error) || error;
  const bool loaded = brain.LoadDictionary();
  if (!brain.DictionaryProblem().empty()) {
    throw CommandError(brain.DictionaryProblem() +
                       "; nothing was changed (put the dictionary back, or "
                       "move the history away to start afresh)");
  }
  if (!present || loaded) return;
  std::string reason;
  const auto size =
      std::filesystem::file_size(path, error);  // sets or clears it
  if (!std::filesystem::is_regular_file(path, error)) {
    reason = "is not a regular file";
  } else if (error) {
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
      writes_(lock_.state() != DataDirectoryLock::State::kBusy),
      brain_(std::make_unique<TOrvanelBrain>(global.dir)) {
  LoadDictionaryOrRefuse(*brain_);
  using Access = TOrvanelBrain::HistoryAccess;
  if (kind == SessionKind::kAnswerer && !writes_) {
    brain_->OpenHistory(Access::kReadOnly);  // missing: an empty history
    return;
  }
  if (brain_->OpenHistory(Access::kReadWrite)) return;
  const std::string problem = brain_->HistoryOpenProblem();
  // Answering and thinking only read the history.
  if (kind != SessionKind::kWriter &&
      (brain_->OpenHistory(Access::kReadOnly) ||
       !RecordFile::Exists(brain_->HistoryFileName()))) {
    return;
  }
  throw CommandError(problem.empty()
                         ? brain_->HistoryFileName() +
                               ": cannot open or create the history for "
                               "reading and writing"
                         : problem);
}

BrainSession::~BrainSession() { Close(); }

void BrainSession::Close() {
  if (closed_) return;
  closed_ = true;
  if (writes_ && brain_->DictionaryChanged()) brain_->SaveDictionary();
  brain_->CloseHistory();
}

void BrainSession::Abandon() {
  if (closed_) return;
  closed_ = true;
  brain_->CloseHistory();
}

std::unique_ptr<TOrvanelBrain> OpenDictionaryForReading(
    const std::string& dir) {
  auto brain =
      std::make_unique<TOrvanelBrain>(dir, TOrvanelBrain::TheorizerFactory{});
  LoadDictionaryOrRefuse(*brain);
  return brain;
}

}  // namespace orvanel::cli
