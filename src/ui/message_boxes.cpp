/*
 * Builds the modal boxes and turns exceptions into error messages. The Make functions only
 * construct a box; the DesktopMessageBoxes methods run it, and the temporary pointer deletes it
 * once it is closed. An exception caught in RunHandler passes through ShowException, MessageOf and
 * WithFullStop to whichever MessageBoxes the caller gave.
 */
#include "message_boxes.h"

#include <QMessageBox>
#include <exception>

#include "ui_text.h"

namespace orvanel::ui {

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, QWidget* parent,
                                     const QString& message) {
  auto box =
      std::make_unique<QMessageBox>(icon, QString::fromUtf8(text::kAppTitle),
                                    message, QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

QString MessageOf(const std::exception_ptr& error) {
  // An exception_ptr can be examined only by rethrowing it. It must not be null here, which
  // ShowException checks beforehand.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QString::fromUtf8(text::kUnknownError);
  }
}

}  // namespace

void DesktopMessageBoxes::ShowError(QWidget* parent, const QString& message) {
  MakeErrorBox(parent, message)->exec();
}

void DesktopMessageBoxes::ShowMessage(QWidget* parent, const QString& message) {
  MakePlainMessageBox(parent, message)->exec();
}

bool DesktopMessageBoxes::AskRetry(QWidget* parent, const QString& message) {
  // Escape and the close button count as Cancel, so they return false.
  return MakeRetryBox(parent, message)->exec() == QMessageBox::Retry;
}

MessageBoxes& DesktopBoxes() {
  // Built on the first call and shared by all later ones.
  static DesktopMessageBoxes boxes;
  return boxes;
}

std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent,
                                          const QString& message) {
  return MakeBox(QMessageBox::Critical, parent, message);
}

std::unique_ptr<QMessageBox> MakePlainMessageBox(QWidget* parent,
                                                 const QString& message) {
  return MakeBox(QMessageBox::NoIcon, parent, message);
}

std::unique_ptr<QMessageBox> MakeRetryBox(QWidget* parent,
                                          const QString& message) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Warning, QString::fromUtf8(text::kAppTitle), message,
      QMessageBox::Retry | QMessageBox::Cancel, parent);
  box->setDefaultButton(QMessageBox::Retry);
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

QString WithFullStop(const QString& message) {
  // The empty test comes first because back() needs at least one character.
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

bool RunHandler(MessageBoxes& boxes, QWidget* parent,
                const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    // current_exception() must be taken inside the catch block; outside it there would be nothing
    // to show.
    ShowException(boxes, parent, std::current_exception());
    return false;
  }
}

void ShowException(MessageBoxes& boxes, QWidget* parent,
                   const std::exception_ptr& error) {
  if (!error) return;
  boxes.ShowError(parent, WithFullStop(MessageOf(error)));
}

}  // namespace orvanel::ui
