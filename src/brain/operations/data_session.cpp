#include "operations/data_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>

#include "files/file_calls.h"
#include "files/temporary_files.h"
#include "records/dictionary.h"

namespace orvanel {

namespace {

// True when nothing can be read at `path`: no file, or a link to none.
bool NothingAt(const std::string& path) {
  struct stat info;
  return Files().Stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// What is wrong with the dictionary file at `path`, which failed to load.
std::string DictionaryDamage(const std::string& path) {
  struct stat info;
  const bool found = Files().Stat(path.c_str(), &info) == 0;
  const auto size = static_cast<uintmax_t>(found ? info.st_size : 0);
  if (found && !S_ISREG(info.st_mode)) return "is not a regular file";
  if (!found) return "cannot be read";
  if (size < kDictionaryFileSize) {
    return "is " + std::to_string(size) + " bytes, shorter than " +
           std::to_string(kDictionaryFileSize);
  }
  return "cannot be read or stores a word count above " +
         std::to_string(kMaxDictionaryWords);
}

}  // namespace

SessionStatus LoadDictionaryOrSayWhy(Brain& brain, std::string* reason) {
  const std::string& path = brain.files().dictionary;
  // Anything by that name counts, so that a directory is refused, not
  // taken for a missing dictionary.
  const bool present = !NothingAt(path);
  const bool loaded = brain.LoadDictionary();
  if (!brain.dictionary_problem().empty()) {
    *reason = brain.dictionary_problem();
    return SessionStatus::kDictionaryMissing;
  }
  if (!present || loaded) return SessionStatus::kOpen;
  *reason = DictionaryDamage(path);
  return SessionStatus::kDictionaryDamaged;
}

DataSession::DataSession(const SessionOptions& options)
    : save_at_close_(options.save_at_close) {
  TakeLock(options);
  if (status_ != SessionStatus::kOpen) return;
  brain_ = std::make_unique<Brain>(options.directory);
  if (!read_only_reason_.empty()) brain_->RefuseWrites(read_only_reason_);
  OpenFiles(options);
}

DataSession::~DataSession() { Close(); }

DataSession::DataSession(DataSession&& other) noexcept
    : lock_(std::move(other.lock_)),
      brain_(std::move(other.brain_)),
      status_(other.status_),
      save_at_close_(other.save_at_close_),
      reason_(std::move(other.reason_)),
      read_only_reason_(std::move(other.read_only_reason_)),
      saved_before_close_(other.saved_before_close_),
      closed_(other.closed_) {
  other.closed_ = true;
}

DataSession& DataSession::operator=(DataSession&& other) noexcept {
  if (this == &other) return *this;
  Close();
  brain_ = std::move(other.brain_);  // before the lock goes
  lock_ = std::move(other.lock_);
  status_ = other.status_;
  save_at_close_ = other.save_at_close_;
  reason_ = std::move(other.reason_);
  read_only_reason_ = std::move(other.read_only_reason_);
  saved_before_close_ = other.saved_before_close_;
  closed_ = other.closed_;
  other.closed_ = true;
  return *this;
}

void DataSession::TakeLock(const SessionOptions& options) {
  // Before the brain touches any file.
  for (;;) {
    std::string problem;
    try {
      lock_ = options.take_lock
                  ? options.take_lock(options.directory)
                  : DataDirectoryLock::TryAcquire(options.directory);
      if (lock_.held()) {
        // Holding the lock, the session knows no writer still needs the
        // temporary files an interrupted one left.
        RemoveLeftoverTemporaryFiles(options.directory);
        return;
      }
      problem = lock_.BusyMessage();
    } catch (const LockError& error) {
      // Nothing could keep another writer out.
      if (options.without_lock == WithoutLock::kWriteNothing) {
        read_only_reason_ = error.what();
        return;
      }
      if (options.without_lock == WithoutLock::kRefuse) throw;
      return;  // a snapshot needs no lock
    } catch (const std::exception& error) {
      if (!options.ask_retry) throw;
      problem = error.what();
    }
    if (!options.ask_retry) {
      if (options.without_lock == WithoutLock::kReadSnapshot) return;
      return Refuse(SessionStatus::kLockBusy, problem);
    }
    if (!options.ask_retry(problem)) {
      return Refuse(SessionStatus::kCancelled, "");
    }
  }
}

void DataSession::OpenFiles(const SessionOptions& options) {
  const bool snapshot =
      !writes() && options.without_lock == WithoutLock::kReadSnapshot;
  if (snapshot && !OpenSnapshot()) return;
  if (options.dictionary == DictionaryTrouble::kGoOnEmpty) {
    brain_->LoadDictionary();  // a missing or damaged file leaves it empty
  } else {
    std::string why;
    const SessionStatus status = LoadDictionaryOrSayWhy(*brain_, &why);
    if (status != SessionStatus::kOpen) return Refuse(status, std::move(why));
  }
  if (snapshot) return;  // its history was taken before the dictionary
  if (std::string problem = OpenHistory(options.history); !problem.empty()) {
    Refuse(SessionStatus::kHistoryUnopened, std::move(problem));
  }
}

bool DataSession::OpenSnapshot() {
  using Access = Brain::HistoryAccess;
  // Another program may be writing: the history is taken as it is now,
  // before the dictionary, so that every record read names a saved word.
  // Nothing there reads as an empty history; anything else must open,
  // though it may be one the writer created just after the first try.
  const std::string& history = brain_->files().history;
  if (!brain_->OpenHistory(Access::kReadOnly) && !NothingAt(history) &&
      !brain_->OpenHistory(Access::kReadOnly)) {
    Refuse(SessionStatus::kHistoryUnopened, brain_->history_open_problem());
    return false;
  }
  return true;
}

std::string DataSession::OpenHistory(HistoryNeed need) {
  using Access = Brain::HistoryAccess;
  if (brain_->OpenHistory(Access::kReadWrite)) return {};
  // Without a history the rest still works.
  if (need == HistoryNeed::kAny) return {};
  // The first failure says best why the history cannot be used.
  const std::string problem = brain_->history_open_problem();
  // Answering and thinking only read the history: one they may not write
  // will do, and where none can be created there are no records to read.
  // But a FIFO or a device is refused, not taken for a missing history.
  if (need == HistoryNeed::kReadable &&
      (brain_->OpenHistory(Access::kReadOnly) ||
       NothingAt(brain_->files().history))) {
    return {};
  }
  if (!problem.empty()) return problem;
  return brain_->files().history +
         ": cannot open or create the history for reading and writing";
}

void DataSession::Refuse(SessionStatus status, std::string reason) {
  status_ = status;
  reason_ = std::move(reason);
  if (brain_) brain_->CloseHistory();
  brain_.reset();
  lock_.Release();
  closed_ = true;
}

bool DataSession::SaveDictionaryBeforeClose() {
  if (!open() || closed_) return false;
  // Nothing to tell when the start already said the words cannot be saved
  // and none came since, or that the brain saves none at all.
  if ((!brain_->dictionary_problem().empty() &&
       !brain_->dictionary_changed()) ||
      !brain_->write_refusal().empty()) {
    return false;
  }
  saved_before_close_ = true;
  brain_->WriteDictionary();
  return true;
}

void DataSession::Close() {
  if (closed_) return;
  closed_ = true;
  if (!saved_before_close_) {
    if (save_at_close_ == SaveAtClose::kAlways) {
      brain_->SaveDictionary();
    } else if (writes() && brain_->dictionary_changed()) {
      brain_->SaveDictionary();
    }
  }
  brain_->CloseHistory();
}

void DataSession::Abandon() {
  if (closed_) return;
  closed_ = true;
  brain_->CloseHistory();
}

}  // namespace orvanel
