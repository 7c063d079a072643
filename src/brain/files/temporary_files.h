// The temporary files Orvanel writes beside its data files, and what is
// left of them after an interruption.
//
// A file is replaced by writing its new contents to a temporary file in the
// same directory and renaming that over it (WriteFileAtomically). Each
// temporary file has a name of its own, "<file>.tmp.<pid>.<n>", created
// exclusively, so two writers can never share one or write through a link
// planted at a predictable name.
//
// While a temporary file exists it is registered here. A process that may
// be ended by SIGINT or SIGTERM calls RemoveTemporaryFilesOnSignals() once
// at start: the handler then removes every registered file and lets the
// signal end the process as it would have. A SIGKILL or a power cut can
// still leave one behind; FindLeftoverTemporaryFiles lists them (for
// "check"), and RemoveLeftoverTemporaryFiles removes them (for "check
// --fix", and for the next writer that holds the directory's lock, which
// knows that nobody is writing them any more).
//
// The registry is thread-safe and its removal is async-signal-safe.
#ifndef ORVANEL_BRAIN_FILES_TEMPORARY_FILES_H_
#define ORVANEL_BRAIN_FILES_TEMPORARY_FILES_H_

#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

// A unique name for a temporary file that will replace `path`, in the same
// directory.
std::string TemporaryNameFor(const std::string& path);

// Adds `path` to the files removed on SIGINT and SIGTERM. Returns false
// when the registry is full (the file is then only removed on the normal
// paths).
bool RegisterTemporaryFile(const std::string& path);
void UnregisterTemporaryFile(const std::string& path);

// Removes every registered file. Async-signal-safe.
void RemoveRegisteredTemporaryFiles();

// Installs handlers for SIGINT and SIGTERM that remove the registered
// files, then end the process with the signal as its default action
// would. A handler that a component installs later (Ctrl-C stopping a
// Think) takes precedence while it is installed.
void RemoveTemporaryFilesOnSignals();

// True for a name that only a temporary file of Orvanel's has:
// "orvanel.dic.tmp" (older versions), "orvanel.hst.tmp.1234.0", ...
bool IsTemporaryFileName(std::string_view name);

// The temporary files in `directory` (empty: the working directory), as
// paths, sorted.
std::vector<std::string> FindLeftoverTemporaryFiles(
    const std::string& directory);

// Removes them; returns how many were removed. REQUIRES: the caller holds
// the directory's lock (or no lock can exist there), so that no running
// writer still needs them.
int RemoveLeftoverTemporaryFiles(const std::string& directory);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_FILES_TEMPORARY_FILES_H_
