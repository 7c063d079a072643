// Orvanel's start: set up the application, open the main window and run
// until it is closed. The program takes no arguments and keeps its three
// data files in the directory it is started from.

#include <QApplication>

#include "orvanelu.h"
#include "program_icon.h"
#include "ui_text.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The application's name, not its display name: Qt would append a display
  // name to every window caption.
  QApplication::setApplicationName(
      QString::fromUtf8(orvanel::ui::text::kAppTitle));
  QApplication::setWindowIcon(orvanel::ui::ProgramIcon());

  orvanel::ui::TForm1 form;  // runs FormCreate
  orvanel::ui::Form1 = &form;
  form.show();
  const int status = QApplication::exec();
  orvanel::ui::Form1 = nullptr;
  return status;  // destroying the window on the way out runs FormDestroy
}
