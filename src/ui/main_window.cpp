#include "main_window.h"

#include <QCloseEvent>
#include <QStringList>
#include <QStyledItemDelegate>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "conversation_window.h"
#include "conversation_window_text.h"
#include "design_font.h"
#include "history/history_add.h"
#include "int_text.h"
#include "knowledge_menu.h"
#include "outer_geometry.h"
#include "program_icon.h"
#include "records/records.h"
#include "thinking_window.h"
#include "ui_text.h"
#include "util/errors.h"

namespace orvanel::ui {

namespace {

// Where the controls sit in the client area, in pixels at 96 dots per
// inch. Labels size themselves to their text, so only their top-left
// corner is given.
namespace place {
constexpr QRect kBevel2{0, 220, 397, 129};
constexpr QPoint kLabel1{408, 76};
constexpr QPoint kLabel2{8, 8};
constexpr QPoint kLabel4{8, 108};
constexpr QPoint kLabel5{96, 236};
constexpr QPoint kLabel6{168, 172};
constexpr QPoint kLabel7{68, 172};
constexpr QRect kBevel1{0, 4, 397, 209};
constexpr QRect kLbDict{408, 96, 161, 253};
constexpr QRect kEdtInStr{8, 28, 373, 21};
constexpr QRect kEdtResponse{8, 136, 373, 21};
constexpr QRect kRadioGroup1{12, 232, 73, 105};
constexpr QRect kEdtAlternate{92, 256, 261, 21};
constexpr QRect kBtnAddHist{92, 296, 125, 25};
constexpr QRect kBtnBest{28, 60, 93, 25};
constexpr QRect kBtnWild{264, 60, 89, 25};
constexpr QRect kEdtSurety{208, 168, 77, 21};
constexpr QRect kEdtID{84, 168, 53, 21};
constexpr QRect kBtnThink{408, 8, 53, 25};
constexpr QRect kBtnQuit{512, 8, 53, 49};
constexpr QRect kBtnStop{408, 44, 53, 25};
}  // namespace place

constexpr int kFontHeight = 11;
constexpr int kDictItemHeight = 13;

// Gives every row of a list the same fixed height.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  FixedRowHeight(int height, QObject* parent)
      : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

std::string Bytes(const QString& text) { return text.toStdString(); }

// A sentence from the brain ("the data in ... is in use by orvanel-cli
// (pid 42)") as a box shows it: capitalised and ended with a full stop.
QString AsSentence(const std::string& utf8) {
  QString sentence = QString::fromStdString(utf8);
  if (sentence.isEmpty()) return sentence;
  sentence[0] = sentence[0].toUpper();
  if (!QStringView(u".!?").contains(sentence.back())) sentence += u'.';
  return sentence;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption,
                  QPoint place) {
  auto* label = new QLabel(Text(caption), parent);
  label->setObjectName(Text(name));
  label->move(place);
  label->adjustSize();
  return label;
}

// A lowered box drawn around a group of controls; it only decorates.
QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& place) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(Text(name));
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setLineWidth(1);
  bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
  bevel->setGeometry(place);
  return bevel;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place,
                    bool read_only) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(Text(name));
  edit->setGeometry(place);
  if (read_only) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);  // reached by the mouse only
  }
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption,
                        const QRect& place) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(Text(name));
  button->setGeometry(place);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

MainWindow::MainWindow(MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), boxes_(boxes) {
  // "Form1" is the designed window's name; the window tests find it by it.
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(text::kMainCaption));
  setWindowIcon(ProgramIcon());
  setFont(DesignFont(kFontHeight));
  KeepOuterGeometry(this, kOuterGeometry);

  CreateControls();
  SetTabOrder();
  ConnectHandlers();
  edtInStr->setFocus();  // takes effect when the window is first activated

  Handle([this] { FormCreate(); });
  if (session_) {
    knowledge_ = new KnowledgeMenu(*this, *lbDict, session_->brain(), boxes_,
                                   [this] { FillDictionaryList(); });
    MakeConversationAction();
  }
}

MainWindow::~MainWindow() {
  LetThinkEnd();
  delete conversation_;  // it talks to the brain
  conversation_ = nullptr;
  delete knowledge_;  // its windows read the brain
  knowledge_ = nullptr;
  if (!cancelled_) Handle([this] { FormDestroy(); });
  // Whatever FormDestroy got to: the brain goes before the lock does.
  thinker_.reset();
  session_.reset();
}

bool MainWindow::IsThinking() const {
  return thinker_ && thinker_->IsRunning();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  LetThinkEnd();
  if (session_ && session_->open()) {
    try {
      session_->SaveDictionaryBeforeClose();
    } catch (const std::exception& error) {
      // Said while the window is still there; FormDestroy will not try
      // again behind the user's back.
      boxes_.ShowError(
          this,
          WithFullStop(Text(text::kNewWordsNotSaved).arg(Text(error.what()))));
    }
  }
  event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
  // Shown again after a close: new words may come, so saving is due again.
  if (session_ && session_->open()) session_->ExpectMoreWords();
  QWidget::showEvent(event);
}

void MainWindow::LetThinkEnd() {
  if (IsThinking()) {
    thinker_->RequestStop();
    thinker_->WaitForFinished();
  }
}

// ---- Building the window ----

void MainWindow::CreateControls() {
  // Created in the order the window holds them.
  Bevel2 = MakeBevel(this, "Bevel2", place::kBevel2);
  Label1 = MakeLabel(this, "Label1", text::kDictionary, place::kLabel1);
  Label2 = MakeLabel(this, "Label2", text::kSentenceIn, place::kLabel2);
  Label4 = MakeLabel(this, "Label4", text::kResponse, place::kLabel4);
  Label5 = MakeLabel(this, "Label5", text::kAlternateResponse, place::kLabel5);
  Label6 = MakeLabel(this, "Label6", text::kSurety, place::kLabel6);
  Label7 = MakeLabel(this, "Label7", text::kID, place::kLabel7);
  Bevel1 = MakeBevel(this, "Bevel1", place::kBevel1);

  lbDict = new QListWidget(this);
  lbDict->setObjectName(QStringLiteral("lbDict"));
  lbDict->setGeometry(place::kLbDict);
  lbDict->setFocusPolicy(Qt::ClickFocus);
  lbDict->setSortingEnabled(false);
  lbDict->setUniformItemSizes(true);
  lbDict->setItemDelegate(new FixedRowHeight(kDictItemHeight, lbDict));

  edtInStr = MakeEdit(this, "edtInStr", place::kEdtInStr, false);
  edtResponse = MakeEdit(this, "edtResponse", place::kEdtResponse, true);

  QStringList ratings;
  for (const char* item : text::kRatingItems) ratings << Text(item);
  RadioGroup1 = new RadioGroup(Text(text::kRating), ratings, this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setGeometry(place::kRadioGroup1);
  RadioGroup1->SetItemIndex(kNeutral);

  edtAlternate = MakeEdit(this, "edtAlternate", place::kEdtAlternate, false);
  btnAddHist =
      MakeButton(this, "btnAddHist", text::kAddToHistory, place::kBtnAddHist);
  btnBest = MakeButton(this, "btnBest", text::kBestResponse, place::kBtnBest);
  btnWild = MakeButton(this, "btnWild", text::kWildResponse, place::kBtnWild);
  edtSurety = MakeEdit(this, "edtSurety", place::kEdtSurety, true);
  edtID = MakeEdit(this, "edtID", place::kEdtID, true);
  btnThink = MakeButton(this, "btnThink", text::kThink, place::kBtnThink);
  btnQuit = MakeButton(this, "btnQuit", text::kExit, place::kBtnQuit);
  btnStop = MakeButton(this, "btnStop", text::kStop, place::kBtnStop);

  // Each box is named by its caption, for screen readers and the driven
  // tests alike. No caption holds a mnemonic, so nothing else changes.
  Label1->setBuddy(lbDict);
  Label2->setBuddy(edtInStr);
  Label4->setBuddy(edtResponse);
  Label5->setBuddy(edtAlternate);
  Label6->setBuddy(edtSurety);
  Label7->setBuddy(edtID);

  // The boxes only decorate: keep them beneath everything they surround.
  Bevel1->lower();
  Bevel2->lower();
}

void MainWindow::SetTabOrder() {
  QWidget* const stops[] = {edtInStr,    btnBest,      btnWild,
                            RadioGroup1, edtAlternate, btnAddHist,
                            btnThink,    btnQuit,      btnStop};
  for (size_t i = 1; i < std::size(stops); ++i) {
    QWidget::setTabOrder(stops[i - 1], stops[i]);
  }
}

void MainWindow::ConnectHandlers() {
  const auto on_click = [this](QPushButton* button,
                               void (MainWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] {
      Handle([this, handler] { (this->*handler)(); });
    });
  };
  on_click(btnAddHist, &MainWindow::btnAddHistClick);
  on_click(btnBest, &MainWindow::btnBestClick);
  on_click(btnWild, &MainWindow::btnWildClick);
  on_click(btnThink, &MainWindow::btnThinkClick);
  on_click(btnQuit, &MainWindow::btnQuitClick);
  on_click(btnStop, &MainWindow::btnStopClick);
}

void MainWindow::Handle(const std::function<void()>& handler) {
  RunHandler(boxes_, this, handler);
}

// ---- Event handlers ----

void MainWindow::FormCreate() {
  SessionOptions options;
  // No parent for the boxes: the window is not shown yet.
  options.ask_retry = [this](const std::string& problem) {
    return boxes_.AskRetry(nullptr, AsSentence(problem) +
                                        QStringLiteral("\n\n") +
                                        Text(text::kDataInUseChoice));
  };
  options.without_lock = WithoutLock::kWriteNothing;
  options.dictionary = DictionaryTrouble::kGoOnEmpty;
  options.history = HistoryNeed::kAny;
  options.save_at_close = SaveAtClose::kAlways;
  session_ = std::make_unique<DataSession>(options);
  if (!session_->open()) {
    session_.reset();
    cancelled_ = true;
    return;
  }
  Brain& brain = session_->brain();
  if (!session_->read_only_reason().empty()) {
    // No other writer could be kept out: the window writes nothing.
    boxes_.ShowError(
        nullptr,
        WithFullStop(Text(text::kDataReadOnly)
                         .arg(AsSentence(session_->read_only_reason()))));
  }
  thinker_ = std::make_unique<ThinkRunner>(brain);
  connect(thinker_.get(), &ThinkRunner::Progressed, this,
          [this](const ThinkProgress::Snapshot& progress) {
            if (thinking_window_) thinking_window_->ShowProgress(progress);
          });
  connect(thinker_.get(), &ThinkRunner::Finished, this,
          &MainWindow::ThinkFinished);
  if (!brain.dictionary_problem().empty()) {
    // The brain will save no words over the history's lost ones; say so
    // once, then go on: answering and thinking still work.
    boxes_.ShowError(
        nullptr,
        WithFullStop(Text(text::kDictionaryMissing)
                         .arg(Text(brain.dictionary_problem().c_str()))));
  }
  FillDictionaryList();
}

void MainWindow::FormDestroy() {
  TheBrain();  // there is one to close
  session_->Close();
  thinker_.reset();
  session_.reset();  // only now may another program write the files
}

void MainWindow::btnBestClick() { Respond(Answer::kBest); }

void MainWindow::btnWildClick() { Respond(Answer::kWild); }

void MainWindow::btnAddHistClick() {
  Brain& brain = TheBrain();
  const std::string input = Bytes(edtInStr->text());
  const std::string response = Bytes(edtResponse->text());
  const std::string alternate = Bytes(edtAlternate->text());
  const auto rating = static_cast<uint8_t>(RadioGroup1->ItemIndex());
  int32_t response_id = 0;
  try {
    response_id = StrToInt(edtID->text());
  } catch (const ConversionError&) {
    // The words are read before the ID box, so they join the dictionary
    // even when the ID is no number; then the error box says why nothing
    // was added.
    brain.MakeHistoryRecord(input, response, alternate, rating, response_id);
    throw;
  }
  const AddOutcome outcome =
      brain.AddToHistory(input, response, alternate, rating, response_id);
  switch (outcome.status) {
    case AddStatus::kAdded:
      edtAlternate->clear();
      RadioGroup1->SetItemIndex(kNeutral);
      break;
    case AddStatus::kNotAddable:
      boxes_.ShowMessage(this, QString::fromStdString(outcome.Message()));
      break;
    default:
      // Every box stays as it was, so the user can try again once the
      // cause is gone.
      boxes_.ShowError(this,
                       WithFullStop(QString::fromStdString(outcome.Message())));
      break;
  }
  if (knowledge_) knowledge_->HistoryChanged();
}

void MainWindow::btnThinkClick() {
  // One Think at a time: the running one already shows its window.
  if (IsThinking()) return;
  Brain& brain = TheBrain();
  SetAnswerButtonsEnabled(false);
  // Nothing uses a thinking window once closed; the new one replaces it.
  if (thinking_window_) thinking_window_->deleteLater();
  thinking_window_ = new ThinkingWindow(this);
  thinking_window_->show();
  thinking_window_->raise();
  brain.stop_flag() = false;
  if (knowledge_) knowledge_->ThinkingChanged(true);
  thinking_here_ = true;
  thinker_->Start();
}

void MainWindow::btnQuitClick() { close(); }

void MainWindow::btnStopClick() { TheBrain().stop_flag() = true; }

// ---- Helpers ----

Brain& MainWindow::TheBrain() {
  if (!session_) throw std::logic_error("the brain is not there");
  return session_->brain();
}

void MainWindow::Respond(Answer answer) {
  Brain& brain = TheBrain();
  edtAlternate->clear();
  RadioGroup1->SetItemIndex(kNeutral);
  // Before tokenising: this input's new words show at the next refresh.
  RefreshDictionaryList();
  const Sentence input = brain.TextToSentence(Bytes(edtInStr->text()));
  if (answer == Answer::kBest) {
    brain.BestResponse(input);
    // Every theory's answer, for whoever shows the explanation.
    brain.CompleteExplanation();
  } else {
    brain.WildResponse();  // the sentence only brought its words in
  }
  edtResponse->setText(
      QString::fromStdString(brain.SentenceToText(brain.response())));
  edtSurety->setText(QString::number(brain.surety()));
  edtID->setText(QString::number(brain.response_id()));
  if (answer == Answer::kBest) {
    ExplainBestResponse();
  } else {
    edtSurety->setToolTip(QString());  // no race was run
  }
  if (knowledge_) knowledge_->Answered();
}

void MainWindow::FillDictionaryList() {
  const auto& words = TheBrain().word_list().items();
  QStringList items;
  items.reserve(static_cast<qsizetype>(words.size()));
  for (const std::string& word : words) items << QString::fromStdString(word);
  lbDict->clear();
  lbDict->addItems(items);
}

void MainWindow::RefreshDictionaryList() {
  if (lbDict->count() != TheBrain().word_list().Count()) FillDictionaryList();
}

void MainWindow::ExplainBestResponse() {
  const ResponseExplanation& why = TheBrain().explanation();
  QStringList lines{Text(text::kWhyHeading)};
  for (size_t i = 0; i < why.theories.size(); ++i) {
    const TheoryAnswer& theory = why.theories[i];
    QString line = Text(text::kWhyLine)
                       .arg(QString::fromStdString(theory.name))
                       .arg(theory.id)
                       .arg(theory.surety);
    if (why.kept == i) line += Text(text::kWhyChosen);
    lines << line;
  }
  if (why.Tie()) {
    QStringList ids;
    for (const int32_t id : why.TiedIds()) ids << QString::number(id);
    lines << Text(text::kWhyTie)
                 .arg(ids.join(QStringLiteral(", ")))
                 .arg(why.Kept()->surety);
  } else if (why.Kept() == nullptr) {
    lines << Text(text::kWhyNone);
  }
  edtSurety->setToolTip(lines.join(u'\n'));
}

void MainWindow::SetAnswerButtonsEnabled(bool enabled) {
  btnBest->setEnabled(enabled);
  btnWild->setEnabled(enabled);
  btnAddHist->setEnabled(enabled);
}

void MainWindow::MakeConversationAction() {
  conversationAction = new QAction(Text(text::kConversationAction), this);
  conversationAction->setObjectName(QStringLiteral("actConversation"));
  conversationAction->setShortcut(
      QKeySequence(Text(text::kConversationShortcut)));
  conversationAction->setShortcutContext(Qt::WindowShortcut);
  conversationAction->setShortcutVisibleInContextMenu(true);
  addAction(conversationAction);
  knowledge_->AddWindowAction(conversationAction);
  connect(conversationAction, &QAction::triggered, this,
          [this] { Handle([this] { OpenConversation(); }); });
}

ConversationWindow* MainWindow::OpenConversation() {
  if (!session_ || !thinker_) return nullptr;
  if (!conversation_) {
    conversation_ =
        new ConversationWindow(session_->brain(), *thinker_, boxes_, this);
    connect(conversation_, &ConversationWindow::HistoryChanged, this, [this] {
      if (knowledge_) knowledge_->HistoryChanged();
    });
    connect(conversation_, &ConversationWindow::Answered, this, [this] {
      RefreshDictionaryList();
      if (knowledge_) knowledge_->Answered();
    });
    connect(conversation_, &ConversationWindow::ThinkingChanged, this,
            &MainWindow::ConversationThinkingChanged);
  }
  conversation_->show();
  conversation_->raise();
  conversation_->activateWindow();
  return conversation_;
}

void MainWindow::ConversationThinkingChanged(bool thinking) {
  // The same as a Think of this window, without the thinking window: the
  // conversation shows its own progress.
  SetAnswerButtonsEnabled(!thinking);
  if (knowledge_) knowledge_->ThinkingChanged(thinking);
}

void MainWindow::ThinkFinished(std::exception_ptr error) {
  // A Think the conversation started is the conversation's to report; it
  // hands the buttons back through ConversationThinkingChanged.
  if (!thinking_here_) return;
  thinking_here_ = false;
  Handle([this, error] {
    if (thinking_window_) thinking_window_->close();
    SetAnswerButtonsEnabled(true);
    if (knowledge_) knowledge_->ThinkingChanged(false);
    if (error) std::rethrow_exception(error);
  });
}

}  // namespace orvanel::ui
