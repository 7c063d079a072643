// The program's message boxes, and the one place where an exception that
// leaves an event handler ends up.
//
// Three kinds of box exist, all modal and captioned "Orvanel Demo": the
// error box (with an error icon) and a plain message (no icon), both closed
// with a single OK button, and the retry question (with a warning icon),
// answered with Retry or Cancel. The windows reach them through the
// MessageBoxes interface they are given when created, so tests can record
// the boxes, and script the answers, instead of blocking on a modal
// dialog.
//
// RunHandler is the default error handling of every event handler: it runs
// the handler, and when an exception escapes it shows the exception's
// message in the error box and swallows it, so the rest of the handler is
// skipped and the program goes on. Use from the user-interface thread only.
#ifndef ORVANEL_UI_MESSAGE_BOXES_H_
#define ORVANEL_UI_MESSAGE_BOXES_H_

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace orvanel::ui {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Shows `message` as it is in the error box and returns when the user
  // has closed it.
  virtual void ShowError(QWidget* parent, const QString& message) = 0;

  // Shows `message` in a plain box without icon and returns when the user
  // has closed it.
  virtual void ShowMessage(QWidget* parent, const QString& message) = 0;

  // Shows `message` in the retry question and returns true when the user
  // chose Retry, false for Cancel (or closing the box).
  virtual bool AskRetry(QWidget* parent, const QString& message) = 0;
};

// The boxes a user sees: modal QMessageBox dialogs built by the three
// functions below.
class DesktopMessageBoxes : public MessageBoxes {
 public:
  void ShowError(QWidget* parent, const QString& message) override;
  void ShowMessage(QWidget* parent, const QString& message) override;
  bool AskRetry(QWidget* parent, const QString& message) override;
};

// The process's desktop boxes; lives until the program ends.
MessageBoxes& DesktopBoxes();

// The dialogs the desktop boxes run, ready to exec(); the caller owns them.
std::unique_ptr<QMessageBox> MakeErrorBox(QWidget* parent,
                                          const QString& message);
std::unique_ptr<QMessageBox> MakePlainMessageBox(QWidget* parent,
                                                 const QString& message);
// Retry is the default button, Escape and the close button answer Cancel.
std::unique_ptr<QMessageBox> MakeRetryBox(QWidget* parent,
                                          const QString& message);

// Returns `message` with "." appended when its last character's code is
// above that of "." (so "done" gains a full stop, "done." and "done!" do
// not). An empty message stays empty.
QString WithFullStop(const QString& message);

// Runs `handler`. When it raises, shows the exception's message (from
// std::exception::what(), read as UTF-8) with WithFullStop applied in
// `boxes`' error box and returns false; returns true when `handler`
// completed.
bool RunHandler(MessageBoxes& boxes, QWidget* parent,
                const std::function<void()>& handler);

// Like RunHandler, for an exception captured elsewhere (a worker thread);
// does nothing for a null `error`.
void ShowException(MessageBoxes& boxes, QWidget* parent,
                   const std::exception_ptr& error);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_MESSAGE_BOXES_H_
