// ConversationWindow, "Orvanel": teaching the brain by talking to it.
//
// The window shows a transcript of exchanges and asks, rates, stores,
// skips and undoes them through the brain's Exchange
// (operations/exchange.h), so it stores only what it shows and each
// exchange at most once. It is a second window of the main window, on the
// main window's brain, session and ThinkRunner: it owns none of them and
// must not outlive them (the main window deletes it before it closes its
// session).
//
// Keyboard first. Enter in the input line asks for the Best Response,
// Ctrl+Enter for a Wild Response; the sentence moves into the transcript
// and the answer waits for its rating, with the focus on the rating bar,
// Neutral selected. A key 1-5 (or a click) rates it and moves the cursor to
// the better-answer field; Enter there, or Enter on the rating bar, adds
// it; Escape in either skips it. The focus then goes back to the input
// line. A new question while an answer waits skips that answer. The
// exchange added last shows "Undo", which forgets its record again.
//
// Think (its button, or Ctrl+Shift+T) runs on the shared ThinkRunner with
// the progress and Stop in the window, and puts its outcome into the
// transcript. While any Think runs, in this window or the main window,
// nothing here calls the brain. The runner's Finished reaches the main
// window too, so a Think that fails here is also shown in its error box.
// The window tells its owner what changed through its signals, so the
// owner's other windows stay in step.
//
// On opening, the last exchanges of the history stand greyed at the top of
// the transcript. An empty history shows a welcome instead: three lines on
// how teaching goes and a button that imports the starter lessons, all or
// nothing as Import... does, then thinks and says in the transcript what
// was learned.
//
// The window remembers its size and place in the user's settings
// (QSettings, organisation and application "orvanel") when it closes and
// takes them again when it is made. It joins the main window's
// ShortcutTable, so Knowledge..., Import..., Export... and Conversation...
// answer their keys here as in the main window, even while that one is
// hidden.
//
// Errors of the brain go to the error box of `boxes`, as in the main
// window. The controls are public so the tests can drive the window as a
// user would. UI thread only.
#ifndef ORVANEL_UI_CONVERSATION_WINDOW_H_
#define ORVANEL_UI_CONVERSATION_WINDOW_H_

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>

#include "brain.h"
#include "exchange_view.h"
#include "message_boxes.h"
#include "operations/exchange.h"
#include "rating_bar.h"
#include "think_runner.h"

namespace orvanel::ui {

class KnowledgeMenu;
class MainWindow;

class ConversationWindow : public QWidget {
  Q_OBJECT

 public:
  // How many records of the history stand greyed above on opening.
  static constexpr int kPastShown = 5;

  // Builds the window, hidden, over the owner's `brain` and `thinker`.
  // `boxes` shows the errors; all three must outlive the window.
  ConversationWindow(Brain& brain, ThinkRunner& thinker, MessageBoxes& boxes,
                     QWidget* owner = nullptr);
  ~ConversationWindow() override;

  // The exchange waiting for its rating, or null.
  const Exchange* waiting() const;
  // The exchange views of the transcript, oldest first (the greyed records
  // of the history included).
  QList<ExchangeView*> exchangeViews() const;
  // The transcript's notices (Think's outcomes, refusals), oldest first.
  QStringList notices() const;
  // True from a Think started here until it has finished.
  bool thinking() const { return thinking_here_; }
  // The welcome of an empty brain, or null when the history had records.
  QWidget* welcome() const { return welcome_; }

  // The lessons the welcome's button imports; the starter lessons that
  // Import... offers unless a test says otherwise.
  void SetLessonsFile(const QString& path) { lessons_file_ = path; }

  // Where the settings keep the window's size and place.
  static constexpr char kPlaceKey[] = "conversationWindow/geometry";

  QScrollArea* transcriptView;
  QLineEdit* inputLine;
  QPushButton* askButton;
  QPushButton* wildButton;
  RatingBar* ratingBar;
  QLineEdit* betterAnswer;
  QPushButton* addButton;
  QPushButton* skipButton;
  QPushButton* thinkButton;
  QPushButton* stopButton;
  QProgressBar* thinkProgress;
  QAction* thinkAction;
  QPushButton* lessonsButton = nullptr;  // on the welcome only

 signals:
  // The history gained or lost a record.
  void HistoryChanged();
  // The brain answered a question (its explanation is this answer's).
  void Answered();
  // A Think started here began or ended.
  void ThinkingChanged(bool thinking);
  // The window was closed.
  void Closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  QWidget* MakeAnswerPanel();
  QWidget* MakeInputRow();
  QWidget* MakeThinkRow();
  void ConnectHandlers();
  void ShowPastExchanges();
  void ShowWelcome();
  void RestorePlace();
  void SavePlace();

  // The handlers, each run with the default error handling.
  void Handle(const std::function<void()>& handler);
  void Ask(Exchange::Ask ask);
  void AddWaiting();
  void SkipWaiting();
  void UndoLastAdded();
  void ImportLessons();
  void StartThink();
  void ThinkFinished(std::exception_ptr error);

  // False, with a notice, while any Think runs.
  bool BrainFree();
  void SetWaiting(ExchangeView* view);
  void SetThinking(bool thinking);
  void AddToTranscript(QWidget* entry);
  void AddNotice(const QString& notice);

  void FollowTheEnd();
  void ScrollToEnd();

  Brain& brain_;
  ThinkRunner& thinker_;
  MessageBoxes& boxes_;
  QWidget* transcript_ = nullptr;
  QVBoxLayout* entries_ = nullptr;
  ExchangeView* waiting_ = nullptr;     // answered, not yet rated
  ExchangeView* last_added_ = nullptr;  // the one Undo forgets
  QWidget* welcome_ = nullptr;
  QString lessons_file_;
  KnowledgeMenu* menu_ = nullptr;  // the owner's, when it is a main window
  int64_t lessons_imported_ = -1;  // from the lessons' import to its Think
  bool thinking_here_ = false;
  bool at_end_ = true;  // the transcript shows its newest entry
};

// The start of "orvanel --chat": opens `form`'s conversation window and
// leaves `form` hidden; it holds the session. Closing the conversation
// window closes `form` as its Exit button would (the new words are saved,
// a failure shown) and then calls `quit`. Returns the conversation window,
// or null when `form` has no brain.
ConversationWindow* StartInConversation(MainWindow& form,
                                        std::function<void()> quit);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_CONVERSATION_WINDOW_H_
