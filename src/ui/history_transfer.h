// Import... and Export... of the main window: exchanges in and out of the
// history in the tab-separated form "orvanel-cli import" and "export" use.
//
// Both go through the brain's operations (ImportHistory, ExportHistory),
// so the window and the tool accept, refuse and write exactly the same
// lines; the window only words their results.
// Import is all or nothing: a file with bad lines adds nothing and the
// error box lists the first problems with their line numbers; a long
// import shows a progress dialog whose Cancel puts everything back; a
// failure to write puts everything back and says why. Export writes the
// file by way of a temporary file renamed over it.
//
// REQUIRES: the window holds the data directory's lock and no Think runs.
// UI thread only.
#ifndef ORVANEL_UI_HISTORY_TRANSFER_H_
#define ORVANEL_UI_HISTORY_TRANSFER_H_

#include <QString>

#include "brain.h"
#include "message_boxes.h"

class QWidget;

namespace orvanel::ui {

// Problems listed in the error box of a refused import.
inline constexpr int kProblemsShown = 10;

// Imports the exchanges of the file at `path` into `brain`. Returns true
// when records were added; says what happened in `boxes` either way.
bool ImportExchangesFrom(QWidget* parent, Brain& brain, MessageBoxes& boxes,
                         const QString& path);

// Writes `brain`'s history to the file at `path`; says what happened in
// `boxes`.
void ExportHistoryTo(QWidget* parent, Brain& brain, MessageBoxes& boxes,
                     const QString& path);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_HISTORY_TRANSFER_H_
