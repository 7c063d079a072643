/*
 * Runs an import or export through ImportHistory or ExportHistory and turns the outcome into
 * message boxes. An import fills an ImportRequest, whose hook decides once the record count is
 * known whether a progress dialog appears, and then reports bad lines, another failure or success.
 * An export gathers the whole history in memory and only then writes the file, so an exception
 * while reading leaves the target untouched.
 */
#include "history_transfer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "files/record_file.h"
#include "knowledge_text.h"
#include "operations/history_export.h"
#include "operations/history_import.h"
#include "records/dictionary.h"
#include "util/line_spool.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// "Nothing was imported: 2 bad lines." and the first problems.
QString BadLinesMessage(LineSpool& errors) {
  // With 13 errors this lists the first ten, and the line after them says that 3 more exist.
  QStringList shown;
  for (const std::string& error : errors.First(kProblemsShown)) {
    shown << Utf8(error);
  }
  if (errors.size() > kProblemsShown) {
    shown << Text(text::kMoreProblems).arg(errors.size() - kProblemsShown);
  }
  const QString count =
      Text(errors.size() == 1 ? text::kBadLineOne : text::kBadLineMany)
          .arg(errors.size());
  // Both values go into one arg() call, which substitutes in a single pass, so a "%1" or "%2"
  // quoted from a bad line stays as it is.
  return Text(text::kImportBadLines).arg(count, shown.join(u'\n'));
}

// Records in an import before it shows a progress dialog.
constexpr size_t kQuietImport = 2000;

}  // namespace

bool ImportExchangesFrom(QWidget* parent, Brain& brain, MessageBoxes& boxes,
                         const QString& path) {
  ImportRequest request;
  request.path = path.toStdString();
  request.name = QFileInfo(path).fileName().toStdString();
  // Only a long import shows progress; its Cancel puts everything back.
  std::optional<QProgressDialog> progress;
  // The hooks capture the local dialog by reference, so they are valid only while this function
  // runs. Up to 2000 records the hooks go back empty and the dialog is never built.
  request.append_hooks = [&](size_t records) {
    ImportHooks hooks;
    if (records <= kQuietImport) return hooks;
    progress.emplace(Text(text::kImporting), Text(text::kCancelFilter), 0, 1000,
                     parent);
    // Events are processed during the import, so the dialog blocks its parent window to keep the
    // user from starting something else there meanwhile.
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    hooks.stop_reason = [&progress]() -> std::string {
      return progress->wasCanceled() ? text::kImportCancelled : "";
    };
    hooks.progress = [&progress](size_t done, size_t total) {
      // Progress is counted in thousandths: 500 of 2500 records gives 200. Multiplying first
      // matters, because done / total in integers would stay 0 until the end.
      progress->setValue(static_cast<int>(done * 1000 / total));
      // Lets a click on Cancel reach the dialog, where stop_reason looks for it.
      QCoreApplication::processEvents();
    };
    return hooks;
  };
  ImportResult result =
      ImportHistory(request, [&brain]() -> Brain& { return brain; });
  // Must come before the message boxes below, or they would open while the progress dialog is
  // still up. After a short import there is nothing to reset.
  progress.reset();  // closes the dialog
  // Bad lines are handled apart from other failures because their details are in errors, not in
  // reason.
  if (result.status == ImportStatus::kBadLines) {
    boxes.ShowError(parent, BadLinesMessage(result.errors));
    return false;
  }
  if (result.status != ImportStatus::kImported) {
    QString why = Utf8(result.reason);
    if (!result.undo_problems.empty()) {
      why += QStringLiteral("; ") + Utf8(result.undo_problems);
    }
    boxes.ShowError(parent, WithFullStop(Text(text::kImportFailed).arg(why)));
    return false;
  }
  QString message =
      Text(text::kImported).arg(result.records).arg(result.new_words);
  if (!result.dropped_words.empty()) {
    message += u'\n' + Text(text::kDroppedWords)
                           .arg(Utf8(ListSomeWords(result.dropped_words)));
  }
  // The window reads the lines exactly, so what the tokenizer cuts or
  // leaves out is said as the tool says it.
  if (!result.losses.empty()) {
    // Losses do not make the import fail. They follow the success message, each as file name, line
    // number and what was lost.
    message += u'\n' + WithFullStop(Utf8(DescribeLosses(result.losses)));
    for (const ImportLoss& loss : result.losses.first) {
      message += u'\n' + Utf8(request.name + ":" + std::to_string(loss.line) +
                              ": " + loss.what);
    }
  }
  boxes.ShowMessage(parent, message);
  return true;
}

void ExportHistoryTo(QWidget* parent, Brain& brain, MessageBoxes& boxes,
                     const QString& path) {
  std::string out;
  ExportSummary summary;
  try {
    summary = ExportHistory(
        brain.files().history, [&brain]() -> const Brain& { return brain; },
        ExportForm::kImportLines,
        [&out](int64_t, const HistoryLine& line) {
          out += FormatHistoryLine(line);
          out += '\n';
        });
    WriteFileAtomically(path.toStdString(), out.data(), out.size());
  } catch (const std::exception& error) {
    boxes.ShowError(
        parent,
        WithFullStop(Text(text::kExportFailed).arg(Utf8(error.what()))));
    return;
  }
  // The path goes in last, so percent signs in it are not taken for placeholders.
  boxes.ShowMessage(parent,
                    Text(text::kExported).arg(summary.records).arg(path));
}

}  // namespace orvanel::ui
