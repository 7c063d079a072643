// Forgetting history records: the one way records leave the history.
//
// The window's Forget and "orvanel-cli forget" both call
// ForgetHistoryRecords, so they refuse the same histories with the same
// words and rewrite the file the same safe way: the records to keep go to a
// temporary file that is renamed over the history (WriteFileAtomically), so
// a crash leaves the old history or the new one, never a mix. The kept
// records stay in their order, byte for byte.
//
// A history whose record boundaries are in doubt is not rewritten: one that
// ends in a partial record, or holds a sentence whose Count is above 30
// (damage, or a file that is not a history at all). Rewriting it would cut
// records at the wrong places.
//
// Nor is a history the user may not write: the file is opened for reading
// and writing first, as "add" opens it, and refused with the same IoError
// ("orvanel.hst: cannot open for reading and writing: Permission denied"),
// although replacing it only needs the right to write the directory.
//
// Nor is a history with more than one hard link. The replacement is a new
// file under one name; the others would keep the old records, and the
// link the user made would be lost. Rewriting the file in place would keep
// the link but not the promise above: a crash or a SIGKILL halfway through
// would leave a mix of moved and unmoved records, and no copy of the old
// history to go back to. So forget refuses and says why; the user can give
// the history a file of its own (cp, then mv over it) and forget then.
//
// A forget can be stopped (Ctrl-C) until the new history is complete: the
// caller's stop_reason is asked before each record is read or written and
// once more after the last one. A non-empty answer removes the temporary
// file and leaves the history as it was. Once the new file is complete it
// is flushed and renamed over the old one without asking again, so a stop
// that comes then is too late: the records are gone.
//
// REQUIRES: the caller holds the data directory's lock. A brain that keeps
// the history open must close it before and reopen it after, since the
// file is replaced.
#ifndef ORVANEL_BRAIN_OPERATIONS_HISTORY_FORGET_H_
#define ORVANEL_BRAIN_OPERATIONS_HISTORY_FORGET_H_

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "records/records.h"
#include "util/errors.h"

namespace orvanel {

class Brain;

// Raised when the history is not rewritten: it is damaged, it has more
// than one hard link, or an index is out of range. The message says which
// and that nothing was removed.
class ForgetRefused : public OrvanelError {
 public:
  using OrvanelError::OrvanelError;
};

struct ForgetOutcome {
  // The records taken out, by their index before the rewrite, ascending.
  std::vector<std::pair<int64_t, HistoryRecord>> removed;
  int64_t remaining = 0;  // records the history holds now
  // When stop_reason stopped the forget, its answer: nothing was removed.
  std::string stopped;
};

// Removes the records at `indexes` (0-based, as "dump history" numbers
// them) from the history file at `history_path`. Raises ForgetRefused as
// above and IoError when the file cannot be opened for writing, read or
// replaced; in every case the file is unchanged. `stop_reason`, when given, is
// asked as above.
ForgetOutcome ForgetHistoryRecords(
    const std::string& history_path, const std::set<int64_t>& indexes,
    const std::function<std::string()>& stop_reason = {});

// Raises ForgetRefused when the history at `history_path` could not be
// rewritten safely, IoError when it cannot be opened for reading and
// writing or read; returns its record count otherwise. A missing file
// holds no records.
int64_t RequireRewritableHistory(const std::string& history_path);

// Forgets the records at `indexes` from the history of `brain`, which has
// it open: refuses (RequireRewritableHistory) before the brain lets go of
// its history, closes it for the rewrite and opens it again on every path,
// so the brain goes on with the history as it now is. Raises as
// ForgetHistoryRecords does, the file then unchanged.
ForgetOutcome ForgetFromOpenHistory(Brain& brain,
                                    const std::set<int64_t>& indexes);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_HISTORY_FORGET_H_
