// MainWindow, the main window: where a user talks to the brain.
//
// The window owns the one Brain of the run, by way of the DataSession that
// opens and closes the data directory (operations/data_session.h). Its
// constructor builds the controls and then runs FormCreate, which opens the
// session (the lock, the brain, the dictionary, the history) and fills the
// dictionary list; its destructor runs FormDestroy, which closes the
// session: it saves the dictionary (unless closing the window already
// did), closes the history, frees the brain and only then releases the
// lock. The data files live in the working directory.
//
// The lock (DataDirectoryLock) makes the window the directory's only
// writer for its whole run, so orvanel-cli never writes the files under it.
// When another process holds the lock, FormCreate asks Retry or Cancel,
// before any file is opened; Cancel leaves the window without a brain,
// Cancelled() true and every file untouched, and the program then ends
// without showing it. When the lock cannot be taken at all (a directory
// the user may not read, a file system without locks), nothing could keep
// another writer out: FormCreate says so in the error box and the brain
// writes nothing for the whole run (Brain::RefuseWrites), so the
// window answers, but adds, thinks and saves nothing.
//
// Closing the window (Exit or the close button) writes the dictionary while
// the window is still there, so a failure to save the new words is shown in
// the error box; FormDestroy then leaves the file alone.
//
// Every event handler runs through the default error handling
// (RunHandler): an exception that leaves it is shown in the error box of
// the MessageBoxes the window was given, the rest of the handler is
// skipped, and the program goes on.
//
// "Think" runs the brain's Think on a worker thread (ThinkRunner): the
// window stays responsive, the thinking window blinks and shows progress,
// and "Stop" ends the thinking at its next look at the stop request. While
// it runs, "Best Response", "Wild Response" and "Add To History" are
// disabled and a further "Think" is ignored, so no other brain operation
// runs. Closing the window during a Think asks it to stop and waits for it
// before the window closes, so nothing is lost.
//
// Everything beyond the classic window (the knowledge window, Import...,
// Export...) is reached from a context menu and shortcuts (KnowledgeMenu),
// which the window tells when the brain changed. So is the conversation
// window (Conversation..., Ctrl+Shift+C), a second window over this
// window's brain, session and ThinkRunner, made on first use and kept; the
// two keep each other's Thinks apart, and what it changes reaches the
// knowledge window and the dictionary list.
//
// After "Best Response" the surety box's tooltip says what each theory
// answered and how the answer was chosen, read from the brain's
// Explanation(), which the window completes with every theory's answer.
//
// The controls are public so the tests can drive the window as a user
// would. UI thread only.
#ifndef ORVANEL_UI_MAIN_WINDOW_H_
#define ORVANEL_UI_MAIN_WINDOW_H_

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brain.h"
#include "message_boxes.h"
#include "operations/data_session.h"
#include "radio_group.h"
#include "think_runner.h"
#include "thinking_window.h"

namespace orvanel::ui {

class ConversationWindow;
class KnowledgeMenu;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Outer rectangle, frame and title bar included, as designed.
  static constexpr QRect kOuterGeometry{274, 189, 580, 389};

  // Builds the window, hidden, and runs FormCreate. The window shows its
  // messages and errors in `boxes`, which must outlive it.
  explicit MainWindow(MessageBoxes& boxes = DesktopBoxes(),
                      QWidget* parent = nullptr);

  // Lets a running Think end, then runs FormDestroy.
  ~MainWindow() override;

  // True from a "Think" click until its Think has returned.
  bool IsThinking() const;

  // True when the user chose Cancel while another program held the data
  // directory: the window has no brain, touched no file, and is not to be
  // shown.
  bool cancelled() const { return cancelled_; }

  // The context menu's actions and the knowledge window; null without a
  // brain (after Cancel).
  KnowledgeMenu* knowledge() const { return knowledge_; }

  // The thinking window of the last Think, or null before the first and
  // once it has closed.
  ThinkingWindow* thinking_window() const { return thinking_window_; }

  // Shows the conversation window, made on first use; null without a
  // brain (after Cancel).
  ConversationWindow* OpenConversation();

  // The conversation window, or null before it was first opened.
  ConversationWindow* conversation() const { return conversation_; }

  // Conversation... in the context menu; null without a brain.
  QAction* conversationAction = nullptr;

  // The controls, in the order the window declares them, under the designed
  // window's names, which the window tests and the control table rely on.
  QListWidget* lbDict;
  QLabel* Label1;
  QLineEdit* edtInStr;
  QLabel* Label2;
  QLabel* Label4;
  QLineEdit* edtResponse;
  RadioGroup* RadioGroup1;
  QLabel* Label5;
  QLineEdit* edtAlternate;
  QPushButton* btnAddHist;
  QPushButton* btnBest;
  QPushButton* btnWild;
  QLabel* Label6;
  QLineEdit* edtSurety;
  QLabel* Label7;
  QLineEdit* edtID;
  QFrame* Bevel1;
  QFrame* Bevel2;
  QPushButton* btnThink;
  QPushButton* btnQuit;
  QPushButton* btnStop;

  // The session's brain, or null before the window was shown and after it
  // closed.
  Brain* brain() const { return session_ ? &session_->brain() : nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class Answer { kBest, kWild };

  // The event handlers.
  void FormCreate();
  void FormDestroy();
  void btnAddHistClick();
  void btnBestClick();
  void btnWildClick();
  void btnThinkClick();
  void btnQuitClick();
  void btnStopClick();

  // Runs `handler` with the default error handling.
  void Handle(const std::function<void()>& handler);

  void CreateControls();
  void SetTabOrder();
  void ConnectHandlers();

  void LetThinkEnd();
  Brain& TheBrain();
  void Respond(Answer answer);
  void FillDictionaryList();
  void RefreshDictionaryList();
  void ExplainBestResponse();
  void SetAnswerButtonsEnabled(bool enabled);
  void ThinkFinished(std::exception_ptr error);
  void MakeConversationAction();
  void ConversationThinkingChanged(bool thinking);

  MessageBoxes& boxes_;
  // The lock, the brain and its files, from FormCreate to FormDestroy;
  // null after Cancel.
  std::unique_ptr<DataSession> session_;
  std::unique_ptr<ThinkRunner> thinker_;
  bool thinking_here_ = false;  // the running Think was started by btnThink
  bool cancelled_ = false;
  KnowledgeMenu* knowledge_ = nullptr;          // a child of the window
  ConversationWindow* conversation_ = nullptr;  // a child of the window
  QPointer<ThinkingWindow> thinking_window_;    // a child of the window
};

// The application's main window, once created.
}  // namespace orvanel::ui

#endif  // ORVANEL_UI_MAIN_WINDOW_H_
