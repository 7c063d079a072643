// Orvanel's start: set up the application, open the main window and run
// until it is closed. The program takes no arguments and keeps its three
// data files in the directory it is started from. When the user cancels
// because another program is using those files, it ends at once, with
// status 0, without showing the window.

#include <QApplication>

#include "orvanelu.h"
#include "program_icon.h"
#include "temporary_files.h"
#include "ui_text.h"

int main(int argc, char* argv[]) {
  // SIGINT or SIGTERM in the middle of a save leaves no temporary file.
  orvanel::RemoveTemporaryFilesOnSignals();
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display
  // name to every window caption.
  QApplication::setApplicationName(
      QString::fromUtf8(orvanel::ui::text::kAppTitle));
  QApplication::setWindowIcon(orvanel::ui::ProgramIcon());

  orvanel::ui::TForm1 form;  // runs FormCreate
  if (form.Cancelled()) return 0;
  orvanel::ui::Form1 = &form;
  form.show();
  const int status = QApplication::exec();
  orvanel::ui::Form1 = nullptr;
  return status;  // destroying the window on the way out runs FormDestroy
}
