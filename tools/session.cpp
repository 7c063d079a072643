/*
 * Opens the data directory for a command and turns any refusal into a CommandError. OpenSession
 * maps the kind of session to a lock callback, a fallback for having no lock, and a demand on the
 * history, then lets DataSession do the opening and acts on its status. OpenDictionaryForReading
 * loads only the dictionary, without a session, and shares the wording of RefuseDictionary.
 */
#include "session.h"

#include <cstdio>

#include "cli.h"
#include "directory_lock.h"
#include "files/data_file_names.h"

namespace orvanel::cli {

namespace {

// Words the session's refusal of a dictionary.
[[noreturn]] void RefuseDictionary(const std::string& path,
                                   SessionStatus status,
                                   const std::string& reason) {
  // Every status other than kDictionaryMissing gets the second wording, with the path in front.
  if (status == SessionStatus::kDictionaryMissing) {
    throw CommandError(reason +
                       "; nothing was changed (put the dictionary back, or "
                       "move the history away to start afresh)");
  }
  throw CommandError(path + ": the dictionary " + reason +
                     "; nothing was changed (run '" + kToolName +
                     " check' for details)");
}

}  // namespace

DataSession OpenSession(const GlobalOptions& global, SessionKind kind) {
  SessionOptions options;
  options.directory = global.dir;
  if (kind == SessionKind::kReader) {
    // A reader takes no lock: the callback hands back a default-constructed one.
    options.take_lock = [](const std::string&) { return DataDirectoryLock(); };
    options.without_lock = WithoutLock::kReadSnapshot;
  } else if (kind == SessionKind::kAnswerer) {
    // `global` is captured by reference, so it must outlive any use of the callback.
    options.take_lock = [&global](const std::string&) {
      return LockIfFree(global);
    };
    options.without_lock = WithoutLock::kReadSnapshot;
  } else {
    options.take_lock = [&global](const std::string&) {
      return LockForWriting(global);
    };
  }
  options.history = kind == SessionKind::kWriter ? HistoryNeed::kWritable
                                                 : HistoryNeed::kReadable;
  DataSession session(options);
  // The status is tested first because the brain is only touched once the session is open; a
  // failed one goes on to the switch.
  if (kind == SessionKind::kReader && session.open()) {
    session.brain().RefuseWrites("evaluate writes nothing");
  }
  switch (session.status()) {
    case SessionStatus::kOpen:
      return session;
    case SessionStatus::kDictionaryMissing:
    case SessionStatus::kDictionaryDamaged:
      // RefuseDictionary never returns, so control cannot fall into the default case.
      RefuseDictionary(DataFileNames::In(global.dir).dictionary,
                       session.status(), session.reason());
    default:
      throw CommandError(session.reason());
  }
}

bool SayWhatWasRead(const std::string& warning, const std::string& refusal) {
  // A refusal takes the place of the warning, so at most one line is printed; only a refusal makes
  // the result true.
  const std::string& line = refusal.empty() ? warning : refusal;
  if (!line.empty()) std::fprintf(stderr, "%s: %s\n", kToolName, line.c_str());
  return !refusal.empty();
}

std::unique_ptr<Brain> OpenDictionaryForReading(const std::string& dir) {
  auto brain = std::make_unique<Brain>(dir, Brain::TheorizerFactory{});
  std::string reason;
  const SessionStatus status = LoadDictionaryOrSayWhy(*brain, &reason);
  if (status != SessionStatus::kOpen) {
    RefuseDictionary(brain->files().dictionary, status, reason);
  }
  return brain;
}

}  // namespace orvanel::cli
