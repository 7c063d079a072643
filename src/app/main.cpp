// Orvanel's start: read the command line, move into the data folder, set up
// the application, open the main window (or, with --chat, the conversation
// window over the main window's brain, the main window staying hidden) and
// run until it is closed.
//
// The three data files are found by bare name in the working directory, so
// the start makes the folder the command line names (start_options.h) the
// working directory before the window opens; without options it stays
// where the program was started. Help, version and usage errors are
// answered before the window system starts. When the data folder cannot be
// made or entered the program says why, on standard error and in the error
// box (a program started from the menu has no terminal), and ends with
// status 1. When the user cancels because another program is using the
// files, it ends at once, with status 0, without showing the window.

#include <QApplication>
#include <iostream>
#include <string>

#include "conversation_window.h"
#include "data_folder.h"
#include "files/temporary_files.h"
#include "main_window.h"
#include "message_boxes.h"
#include "program_icon.h"
#include "start_options.h"
#include "ui_text.h"

int main(int argc, char* argv[]) {
  const orvanel::app::StartRequest request =
      orvanel::app::ParseStartCommandLine(argc, argv, std::cout, std::cerr);
  if (!request.open_window) return request.exit_status;

  // SIGINT or SIGTERM in the middle of a save leaves no temporary file.
  orvanel::RemoveTemporaryFilesOnSignals();
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display
  // name to every window caption.
  QApplication::setApplicationName(
      QString::fromUtf8(orvanel::ui::text::kAppTitle));
  QApplication::setWindowIcon(orvanel::ui::ProgramIcon());

  if (const std::string problem = orvanel::app::EnterDataFolder(request);
      !problem.empty()) {
    std::cerr << orvanel::app::kProgramName << ": " << problem << "\n";
    orvanel::ui::DesktopBoxes().ShowError(
        nullptr, orvanel::ui::WithFullStop(QString::fromStdString(problem)));
    return orvanel::app::kExitFailure;
  }

  orvanel::ui::MainWindow form;  // runs FormCreate
  if (form.cancelled()) return 0;
  if (request.chat) {
    orvanel::ui::StartInConversation(form, [] { QApplication::quit(); });
  } else {
    form.show();
  }
  const int status = QApplication::exec();
  return status;  // destroying the window on the way out runs FormDestroy
}
