/*
 * Implements KnowledgeDialogs with Qt's modal dialogs, each call blocking until the user answers,
 * through one shared object without state.
 */
#include "knowledge_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "knowledge_text.h"
#include "ui_text.h"

namespace orvanel::ui {

namespace {

class Desktop : public KnowledgeDialogs {
 public:
  // Only the Yes button counts as consent; closing the box or pressing Escape gives false.
  bool Confirm(QWidget* parent, const QString& question) override {
    return QMessageBox::question(parent, QString::fromUtf8(text::kAppTitle),
                                 question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  }

  QString ChooseImportFile(QWidget* parent, const QString& folder) override {
    return QFileDialog::getOpenFileName(
        parent, QString::fromUtf8(text::kImportCaption), folder,
        QString::fromUtf8(text::kImportFilter));
  }

  QString ChooseExportFile(QWidget* parent, const QString& suggested) override {
    // Qt's dialog itself asks before an existing file is chosen, so the export that follows needs
    // no question of its own.
    return QFileDialog::getSaveFileName(
        parent, QString::fromUtf8(text::kExportCaption), suggested,
        QString::fromUtf8(text::kImportFilter));
  }

  QString ChooseImageFile(QWidget* parent, const QString& suggested) override {
    return QFileDialog::getSaveFileName(
        parent, QString::fromUtf8(text::kSaveImageCaption), suggested,
        QString::fromUtf8(text::kImageFilter));
  }
};

}  // namespace

// Built on the first call; callers may keep its address, as KnowledgeMenu does.
KnowledgeDialogs& DesktopKnowledgeDialogs() {
  static Desktop dialogs;
  return dialogs;
}

}  // namespace orvanel::ui
