#include "conversation_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <algorithm>
#include <exception>
#include <utility>

#include "accessible_role.h"
#include "conversation_window_text.h"
#include "history_transfer.h"
#include "knowledge_menu.h"
#include "lesson_folder.h"
#include "main_window.h"
#include "operations/conversation_text.h"
#include "operations/typed_input.h"
#include "program_icon.h"
#include "records/records.h"
#include "wrapping_label.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QPushButton* MakeButton(QWidget* parent, const char* name,
                        const char* caption) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(Text(name));
  button->setAutoDefault(false);
  return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(Text(name));
  edit->setPlaceholderText(Text(hint));
  return edit;
}

// A caption that names `buddy` for screen readers and gives its mnemonic.
QLabel* MakeCaption(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(Text(caption), parent);
  label->setBuddy(buddy);
  buddy->setAccessibleName(label->text().remove(u'&').remove(u':'));
  return label;
}

bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The user's settings of every Orvanel window.
QSettings UserSettings() {
  return QSettings(QSettings::UserScope, QStringLiteral("orvanel"),
                   QStringLiteral("orvanel"));
}

// The boxes of an import started in the transcript: its outcome becomes a
// notice there instead of a box to close; errors and questions still go to
// the window's boxes.
class TranscriptBoxes : public MessageBoxes {
 public:
  TranscriptBoxes(MessageBoxes& boxes,
                  std::function<void(const QString&)> notice)
      : boxes_(boxes), notice_(std::move(notice)) {}
  void ShowError(QWidget* parent, const QString& message) override {
    boxes_.ShowError(parent, message);
  }
  void ShowMessage(QWidget*, const QString& message) override {
    notice_(message);
  }
  bool AskRetry(QWidget* parent, const QString& message) override {
    return boxes_.AskRetry(parent, message);
  }

 private:
  MessageBoxes& boxes_;
  std::function<void(const QString&)> notice_;
};

}  // namespace

ConversationWindow::ConversationWindow(Brain& brain, ThinkRunner& thinker,
                                       MessageBoxes& boxes, QWidget* owner)
    : QWidget(owner, Qt::Window),
      brain_(brain),
      thinker_(thinker),
      boxes_(boxes) {
  setObjectName(QStringLiteral("conversationWindow"));
  setWindowTitle(Text(text::kConversationCaption));
  setWindowIcon(ProgramIcon());
  resize(560, 520);
  RestorePlace();
  lessons_file_ =
      QDir(LessonFolder()).filePath(QStringLiteral("starter-lessons.tsv"));
  if (auto* form = qobject_cast<MainWindow*>(owner)) menu_ = form->knowledge();
  if (menu_) menu_->shortcuts().Join(*this);
  CreateControls();
  ConnectHandlers();
  Handle([this] { ShowPastExchanges(); });
  SetWaiting(nullptr);
  SetThinking(false);
  inputLine->setFocus();
}

ConversationWindow::~ConversationWindow() {
  if (isVisible()) SavePlace();
}

const Exchange* ConversationWindow::waiting() const {
  return waiting_ ? waiting_->exchange() : nullptr;
}

QList<ExchangeView*> ConversationWindow::exchangeViews() const {
  QList<ExchangeView*> views;
  for (int i = 0; i < entries_->count(); ++i) {
    if (auto* view =
            qobject_cast<ExchangeView*>(entries_->itemAt(i)->widget())) {
      views << view;
    }
  }
  return views;
}

QStringList ConversationWindow::notices() const {
  QStringList lines;
  for (int i = 0; i < entries_->count(); ++i) {
    QWidget* entry = entries_->itemAt(i)->widget();
    if (entry && entry->objectName() == u"notice") {
      lines << static_cast<QLabel*>(entry)->text();
    }
  }
  return lines;
}

// ---- Building the window ----

void ConversationWindow::CreateControls() {
  transcript_ = new QWidget;
  transcript_->setObjectName(QStringLiteral("transcript"));
  entries_ = new QVBoxLayout(transcript_);
  entries_->addStretch(1);  // the conversation grows upwards from the bottom
  transcriptView = new QScrollArea(this);
  transcriptView->setObjectName(QStringLiteral("transcriptView"));
  SetAccessibleRole(transcriptView, QAccessible::Pane);
  transcriptView->setAccessibleName(Text(text::kTranscriptName));
  transcriptView->setAccessibleDescription(Text(text::kTranscriptDescription));
  transcriptView->setWidgetResizable(true);
  transcriptView->setWidget(transcript_);
  transcriptView->setFocusPolicy(Qt::ClickFocus);
  FollowTheEnd();

  auto* column = new QVBoxLayout(this);
  column->addWidget(transcriptView, 1);
  column->addWidget(MakeAnswerPanel());
  column->addWidget(MakeInputRow());
  column->addWidget(MakeThinkRow());
  setTabOrder(inputLine, askButton);
  setTabOrder(askButton, wildButton);
  setTabOrder(wildButton, ratingBar);
  setTabOrder(ratingBar, betterAnswer);
  setTabOrder(betterAnswer, addButton);
  setTabOrder(addButton, skipButton);
  setTabOrder(skipButton, thinkButton);
  setTabOrder(thinkButton, stopButton);
}

QWidget* ConversationWindow::MakeAnswerPanel() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  ratingBar = new RatingBar(panel);
  ratingBar->setObjectName(QStringLiteral("ratingBar"));
  ratingBar->setAccessibleName(Text(text::kRatingName));
  ratingBar->setAccessibleDescription(Text(text::kRatingDescription));
  betterAnswer = MakeEdit(panel, "betterAnswer", text::kBetterPlaceholder);
  addButton = MakeButton(panel, "addButton", text::kAdd);
  skipButton = MakeButton(panel, "skipButton", text::kSkip);
  addButton->setAccessibleDescription(Text(text::kAddDescription));
  skipButton->setAccessibleDescription(Text(text::kSkipDescription));
  auto* rating_caption = new QLabel(Text(text::kRatingLabel), panel);
  rating_caption->setBuddy(ratingBar);
  grid->addWidget(rating_caption, 0, 0);
  grid->addWidget(ratingBar, 0, 1, 1, 3);
  grid->addWidget(MakeCaption(panel, text::kBetterLabel, betterAnswer), 1, 0);
  grid->addWidget(betterAnswer, 1, 1);
  grid->addWidget(addButton, 1, 2);
  grid->addWidget(skipButton, 1, 3);
  return panel;
}

QWidget* ConversationWindow::MakeInputRow() {
  auto* row_widget = new QWidget(this);
  auto* row = new QHBoxLayout(row_widget);
  row->setContentsMargins(0, 0, 0, 0);
  inputLine = MakeEdit(row_widget, "inputLine", text::kInputPlaceholder);
  askButton = MakeButton(row_widget, "askButton", text::kAsk);
  wildButton = MakeButton(row_widget, "wildButton", text::kWild);
  askButton->setAccessibleDescription(Text(text::kAskDescription));
  wildButton->setAccessibleDescription(Text(text::kWildDescription));
  row->addWidget(MakeCaption(row_widget, text::kInputLabel, inputLine));
  row->addWidget(inputLine, 1);
  row->addWidget(askButton);
  row->addWidget(wildButton);
  return row_widget;
}

QWidget* ConversationWindow::MakeThinkRow() {
  auto* row_widget = new QWidget(this);
  auto* row = new QHBoxLayout(row_widget);
  row->setContentsMargins(0, 0, 0, 0);
  thinkButton = MakeButton(row_widget, "thinkButton", text::kThinkButton);
  thinkButton->setToolTip(Text(text::kThinkShortcut));
  thinkButton->setAccessibleDescription(Text(text::kThinkDescription));
  thinkButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  thinkProgress = new QProgressBar(row_widget);
  thinkProgress->setObjectName(QStringLiteral("thinkProgress"));
  thinkProgress->setAccessibleName(Text(text::kThinkingName));
  thinkProgress->setRange(0, 1000);
  thinkProgress->setTextVisible(false);
  stopButton = MakeButton(row_widget, "stopButton", text::kStopButton);
  stopButton->setAccessibleDescription(Text(text::kStopDescription));
  row->addWidget(thinkButton);
  row->addWidget(thinkProgress, 1);
  row->addWidget(stopButton);
  row->addStretch(0);  // keeps Think its own size while nothing is beside it
  thinkAction = new QAction(Text(text::kThinkButton).remove(u'&'), this);
  thinkAction->setObjectName(QStringLiteral("actThink"));
  thinkAction->setShortcut(QKeySequence(Text(text::kThinkShortcut)));
  thinkAction->setShortcutContext(Qt::WindowShortcut);
  addAction(thinkAction);
  return row_widget;
}

void ConversationWindow::ConnectHandlers() {
  const auto handled = [this](void (ConversationWindow::*step)()) {
    return [this, step] { Handle([this, step] { (this->*step)(); }); };
  };
  connect(askButton, &QPushButton::clicked, this,
          [this] { Handle([this] { Ask(Exchange::Ask::kBest); }); });
  connect(wildButton, &QPushButton::clicked, this,
          [this] { Handle([this] { Ask(Exchange::Ask::kWild); }); });
  connect(addButton, &QPushButton::clicked, this,
          handled(&ConversationWindow::AddWaiting));
  connect(skipButton, &QPushButton::clicked, this,
          handled(&ConversationWindow::SkipWaiting));
  connect(thinkButton, &QPushButton::clicked, this,
          handled(&ConversationWindow::StartThink));
  connect(thinkAction, &QAction::triggered, this,
          handled(&ConversationWindow::StartThink));
  connect(stopButton, &QPushButton::clicked, this,
          [this] { thinker_.RequestStop(); });
  connect(ratingBar, &RatingBar::Rated, this, [this] {
    betterAnswer->setFocus();
    betterAnswer->selectAll();
  });
  connect(ratingBar, &RatingBar::Accepted, this,
          handled(&ConversationWindow::AddWaiting));
  connect(ratingBar, &RatingBar::Skipped, this,
          handled(&ConversationWindow::SkipWaiting));
  connect(&thinker_, &ThinkRunner::Progressed, this,
          [this](const ThinkProgress::Snapshot& progress) {
            if (!thinking_here_ || !progress.InPhase() || progress.total <= 0)
              return;
            thinkProgress->setValue(static_cast<int>(
                std::clamp<int64_t>(progress.done, 0, progress.total) * 1000 /
                progress.total));
          });
  connect(&thinker_, &ThinkRunner::Finished, this,
          &ConversationWindow::ThinkFinished);
  inputLine->installEventFilter(this);
  betterAnswer->installEventFilter(this);
}

void ConversationWindow::ShowPastExchanges() {
  for (const PastExchange& past : LastExchanges(brain_, kPastShown)) {
    AddToTranscript(new ExchangeView(past, transcript_));
  }
  if (brain_.HistoryCount() == 0) ShowWelcome();
}

void ConversationWindow::ShowWelcome() {
  auto* frame = new QFrame(transcript_);
  frame->setObjectName(QStringLiteral("welcome"));
  frame->setFrameShape(QFrame::StyledPanel);
  welcome_ = frame;
  auto* column = new QVBoxLayout(welcome_);
  auto* lines = new QLabel(Text(text::kWelcome), welcome_);
  lines->setObjectName(QStringLiteral("welcomeText"));
  lines->setWordWrap(true);
  lines->setTextFormat(Qt::PlainText);
  lessonsButton = MakeButton(welcome_, "lessonsButton", text::kLessonsButton);
  column->addWidget(lines);
  column->addWidget(lessonsButton, 0, Qt::AlignLeft);
  connect(lessonsButton, &QPushButton::clicked, this,
          [this] { Handle([this] { ImportLessons(); }); });
  AddToTranscript(welcome_);
}

void ConversationWindow::RestorePlace() {
  const QByteArray place = UserSettings().value(kPlaceKey).toByteArray();
  if (!place.isEmpty()) restoreGeometry(place);
}

void ConversationWindow::SavePlace() {
  QSettings settings = UserSettings();
  settings.setValue(kPlaceKey, saveGeometry());
}

bool ConversationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (watched == inputLine && IsEnter(key)) {
    const bool wild = key.modifiers() & Qt::ControlModifier;
    Handle([this, wild] {
      Ask(wild ? Exchange::Ask::kWild : Exchange::Ask::kBest);
    });
    return true;
  }
  if (watched == betterAnswer && IsEnter(key)) {
    Handle([this] { AddWaiting(); });
    return true;
  }
  if (watched == betterAnswer && key.key() == Qt::Key_Escape) {
    Handle([this] { SkipWaiting(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ConversationWindow::closeEvent(QCloseEvent* event) {
  SavePlace();
  emit Closed();
  event->accept();
}

void ConversationWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ScrollToEnd();
}

// ---- Handlers ----

void ConversationWindow::Handle(const std::function<void()>& handler) {
  RunHandler(boxes_, this, handler);
}

void ConversationWindow::Ask(Exchange::Ask ask) {
  const QString sentence = inputLine->text();
  if (sentence.trimmed().isEmpty() || !BrainFree()) return;
  // Text as people type it: folded as the tool folds it, and what cannot be
  // read is said under the exchange, or refuses the sentence.
  const InputReading reading =
      ReadInput(sentence.toStdString(), TextReading::kTyped);
  if (reading.refused()) {
    AddNotice(QString::fromStdString(reading.refusal));
    return;  // the sentence stays in the input line, to be mended
  }
  if (waiting_) SkipWaiting();  // a new question leaves the old answer
  auto* view = new ExchangeView(Exchange(brain_, reading.text, ask), brain_,
                                transcript_);
  view->SetNotice(QString::fromStdString(reading.warning));
  connect(view, &ExchangeView::UndoRequested, this,
          [this] { Handle([this] { UndoLastAdded(); }); });
  AddToTranscript(view);
  inputLine->clear();
  SetWaiting(view);
  emit Answered();
}

void ConversationWindow::AddWaiting() {
  if (!waiting_ || !BrainFree()) return;
  const InputReading better =
      ReadInput(betterAnswer->text().toStdString(), TextReading::kTyped,
                TextRole::kOptional);
  const AddOutcome outcome =
      waiting_->exchange()->Add(ratingBar->rating(), better.text);
  if (outcome.added() && !better.warning.empty()) {
    waiting_->SetNotice(QString::fromStdString(better.warning));
  }
  if (!outcome.added()) {
    waiting_->Refresh(
        Text(text::kNotAdded).arg(QString::fromStdString(AddMessage(outcome))));
    return;  // still waiting: the user may try again or skip
  }
  if (last_added_) last_added_->SetUndoable(false);
  last_added_ = waiting_;
  last_added_->Refresh();
  last_added_->SetUndoable(true);
  SetWaiting(nullptr);
  emit HistoryChanged();
}

void ConversationWindow::SkipWaiting() {
  if (!waiting_) return;
  waiting_->exchange()->Skip();
  waiting_->Refresh();
  SetWaiting(nullptr);
}

void ConversationWindow::UndoLastAdded() {
  if (!last_added_ || !BrainFree()) return;
  const Exchange::UndoOutcome undo = last_added_->exchange()->Undo();
  if (!undo.undone) {
    last_added_->Refresh(
        Text(text::kNotUndone).arg(QString::fromStdString(undo.reason)));
    return;
  }
  last_added_->Refresh();
  last_added_->SetUndoable(false);
  last_added_ = nullptr;
  inputLine->setFocus();
  emit HistoryChanged();
}

void ConversationWindow::ImportLessons() {
  if (!lessonsButton || !lessonsButton->isEnabled() || !BrainFree()) return;
  TranscriptBoxes boxes(boxes_, [this](const QString& m) { AddNotice(m); });
  const int64_t before = brain_.HistoryCount();
  const bool imported =
      menu_ ? menu_->ImportFile(this, boxes, lessons_file_)
            : ImportExchangesFrom(this, brain_, boxes, lessons_file_);
  if (!imported) return;  // nothing was added; the box said why
  lessonsButton->setEnabled(false);
  emit HistoryChanged();
  lessons_imported_ = brain_.HistoryCount() - before;
  StartThink();
}

void ConversationWindow::StartThink() {
  if (!BrainFree()) return;
  thinking_here_ = true;
  brain_.stop_flag() = false;
  thinkProgress->setValue(0);
  SetThinking(true);
  emit ThinkingChanged(true);
  thinker_.Start();
}

void ConversationWindow::ThinkFinished(std::exception_ptr error) {
  if (!thinking_here_) return;  // the main window's Think
  thinking_here_ = false;
  SetThinking(false);
  QString line;
  if (brain_.last_think()) {
    line = QString::fromStdString(ThinkOutcomeLine(*brain_.last_think()));
  }
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& failure) {
      line = Text(text::kThinkFailed).arg(QString::fromUtf8(failure.what()));
    } catch (...) {
      line = Text(text::kThinkFailed).arg(QString());
    }
  }
  if (lessons_imported_ >= 0 && !error) {
    line = Text(text::kLessonsLearned).arg(lessons_imported_).arg(line);
  }
  lessons_imported_ = -1;
  AddNotice(line);
  emit ThinkingChanged(false);
}

// ---- Helpers ----

bool ConversationWindow::BrainFree() {
  if (!thinker_.IsRunning()) return true;
  AddNotice(Text(text::kBusyThinking));
  return false;
}

void ConversationWindow::SetWaiting(ExchangeView* view) {
  if (waiting_) waiting_->SetWaiting(false);
  waiting_ = view;
  if (waiting_) waiting_->SetWaiting(true);
  const bool waits = view != nullptr;
  ratingBar->SetRating(kNeutral);
  betterAnswer->clear();
  for (QWidget* control :
       {static_cast<QWidget*>(ratingBar), static_cast<QWidget*>(betterAnswer),
        static_cast<QWidget*>(addButton), static_cast<QWidget*>(skipButton)}) {
    control->setEnabled(waits);
  }
  if (waits) {
    ratingBar->setFocus();
  } else {
    inputLine->setFocus();
  }
}

void ConversationWindow::SetThinking(bool thinking) {
  for (QWidget* control :
       {static_cast<QWidget*>(inputLine), static_cast<QWidget*>(askButton),
        static_cast<QWidget*>(wildButton),
        static_cast<QWidget*>(thinkButton)}) {
    control->setEnabled(!thinking);
  }
  thinkAction->setEnabled(!thinking);
  thinkProgress->setVisible(thinking);
  stopButton->setVisible(thinking);
  if (thinking) {
    stopButton->setFocus();
  } else if (!waiting_) {
    inputLine->setFocus();
  }
}

void ConversationWindow::AddToTranscript(QWidget* entry) {
  entries_->addWidget(entry);
  ScrollToEnd();
}

void ConversationWindow::AddNotice(const QString& notice) {
  auto* label = new WrappingLabel(notice, transcript_);
  label->setObjectName(QStringLiteral("notice"));
  label->setTextFormat(Qt::PlainText);
  AddToTranscript(label);
}

void ConversationWindow::FollowTheEnd() {
  // The transcript keeps its newest entry in view as the layout makes room
  // for it, which may take more than one pass (a wrapped line grows), until
  // the user scrolls up to read; scrolling back down follows again.
  QScrollBar* bar = transcriptView->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { at_end_ = value == bar->maximum(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (at_end_) bar->setValue(maximum);
  });
}

void ConversationWindow::ScrollToEnd() {
  at_end_ = true;
  QScrollBar* bar = transcriptView->verticalScrollBar();
  bar->setValue(bar->maximum());
}

ConversationWindow* StartInConversation(MainWindow& form,
                                        std::function<void()> quit) {
  ConversationWindow* chat = form.OpenConversation();
  if (chat == nullptr) return nullptr;
  QObject::connect(chat, &ConversationWindow::Closed, &form,
                   [&form, quit = std::move(quit)] {
                     form.close();
                     if (quit) quit();
                   });
  return chat;
}

}  // namespace orvanel::ui
