// The questions and file choices of the knowledge window, Import...,
// Export... and the Learning tab's Save image...: a Yes/No confirmation and
// the standard file dialogs.
//
// Like MessageBoxes, they are reached through an interface so tests can
// answer them from a script instead of blocking on a modal dialog. UI
// thread only.
#ifndef ORVANEL_UI_KNOWLEDGE_DIALOGS_H_
#define ORVANEL_UI_KNOWLEDGE_DIALOGS_H_

#include <QString>

class QWidget;

namespace orvanel::ui {

class KnowledgeDialogs {
 public:
  virtual ~KnowledgeDialogs() = default;

  // Asks `question` with Yes and No (No the default); true for Yes.
  virtual bool Confirm(QWidget* parent, const QString& question) = 0;

  // The file to import, chosen in the standard open dialog that starts in
  // `folder`; empty when the user cancelled.
  virtual QString ChooseImportFile(QWidget* parent, const QString& folder) = 0;

  // The file to export to, chosen in the standard save dialog that
  // suggests `suggested`; empty when the user cancelled.
  virtual QString ChooseExportFile(QWidget* parent,
                                   const QString& suggested) = 0;

  // The image file to save a chart to (".png" or ".svg"), chosen in the
  // standard save dialog that suggests `suggested`; empty when the user
  // cancelled.
  virtual QString ChooseImageFile(QWidget* parent,
                                  const QString& suggested) = 0;
};

// The dialogs a user sees; lives until the program ends.
KnowledgeDialogs& DesktopKnowledgeDialogs();

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_KNOWLEDGE_DIALOGS_H_
