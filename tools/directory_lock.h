// Taking the data directory's lock from orvanel-cli.
//
// Every command that may write the three files (add, import, forget,
// think, chat) holds the directory's lock for its whole run, so that it
// never races the window or another command (see DataDirectoryLock in the
// brain). When another process holds the lock, LockForWriting waits a
// moment (the --wait option says how long; by default about two seconds,
// so that a short holder such as an "ask" saving its words is no obstacle)
// and then refuses with CommandError, before any file was touched. Ctrl-C
// ends the wait with CommandInterrupted (exit status 130).
//
// "ask" and "explain" never wait: LockIfFree takes the lock only when it is
// free at once. Without it (busy, or not to be had at all) they still
// answer, but save nothing.
//
// A lock that cannot be taken for another reason than another holder (the
// directory cannot be read, its file system keeps no locks) makes a
// writer refuse with that reason: nothing is ever written unprotected.
//
// dump, check and export read without the lock. The last record of a file
// they read may be one a writer is appending that moment (an append shows
// in the file's size a page at a time), so before they call a partial
// record at the end of a file damage, PartialRecordBeingWritten asks
// whether a writer is at work.
#ifndef ORVANEL_TOOLS_DIRECTORY_LOCK_H_
#define ORVANEL_TOOLS_DIRECTORY_LOCK_H_

#include <cstddef>
#include <string>

#include "cli.h"
#include "files/data_directory_lock.h"

namespace orvanel::cli {

// The lock of `global.dir` for a command that writes, held. Raises
// CommandError when another process keeps it past the wait or it cannot be
// taken at all, and CommandInterrupted when Ctrl-C ends the wait.
DataDirectoryLock LockForWriting(const GlobalOptions& global);

// The lock of `global.dir` when it is free at once; otherwise one not held
// (with a note on standard error when global.verbose is set). Never
// raises for the lock's sake.
DataDirectoryLock LockIfFree(const GlobalOptions& global);

// Whether the partial record a reader found at the end of the file at
// `path` (of records of `record_size` bytes) may be one being appended,
// rather than one an interrupted write left: true while another process
// holds the lock of `global.dir`, and when the file, looked at again while
// this process holds the lock (for a moment), ends in a whole record (the
// append finished meanwhile). False when the lock cannot be taken at all,
// since nobody writes without it.
bool PartialRecordBeingWritten(const GlobalOptions& global,
                               const std::string& path, size_t record_size);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_DIRECTORY_LOCK_H_
