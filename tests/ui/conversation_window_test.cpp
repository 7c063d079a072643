// The conversation window, driven from the keyboard as a user would, with
// every key sent to whatever has the focus: a corrected exchange and an
// unrated one, a skip, what is stored (its own sentence, at most once),
// undo, Think's outcome in the transcript, the past exchanges greyed on
// opening, the two ways in (the main window's menu and --chat) and the
// way on to the knowledge window's Learning tab; the
// welcome of an empty brain and its starter lessons; the window's size and
// place kept in (temporary) settings.

#include "conversation_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "knowledge_menu.h"
#include "knowledge_window.h"
#include "main_window.h"
#include "ui_test_support.h"

namespace orvanel::testing {
namespace {

using ui::ConversationWindow;
using ui::ExchangeView;
using ui::MainWindow;

// An upper bound and not a delay: the waits that use it end as soon as their condition holds.
constexpr int kThinkTimeoutMs = 30000;

// Think turns these into one rule, "i like <x>" -> "i like <x> too".
const std::vector<Exchange> kRulePair = {
    {"i like tea", "ok", "i like tea too"},
    {"i like coffee", "ok", "i like coffee too"},
};

// Turns stored word ids back into text with a fresh brain and the dictionary it loads, not with
// the window's own brain. The words of a record must therefore be saved by the time a case reads
// it back.
std::string Words(const Sentence& s) {
  Brain brain;
  brain.LoadDictionary();
  return brain.SentenceToText(s);
}

}  // namespace

// Runs the conversation window on a real main window and brain. Qt Test calls init() before and
// cleanup() after each case, and a slot ending in _data supplies the rows for the case of the same
// name. A case usually calls Open(), waits for the focus, sends keys through Press() and Type(),
// and then compares the labels with the history read from disk.
class ConversationWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void correctedExchangeTakesThreeActions();
  void unratedExchangeIsAddedAsNeutralByEnter();
  void escapeSkips_data();
  void escapeSkips();
  void ctrlEnterAsksForAWildResponse();
  void editingTheInputAfterAnAnswerKeepsTheAnswersSentence();
  void aNewQuestionSkipsTheWaitingAnswer();
  void nothingIsAddedTwice();
  void aRefusedAddSaysWhyAndKeepsTheAnswerWaiting();
  void undoForgetsTheLastAddInPlace();
  void theNewestEntryIsAlwaysInView();
  void typedTextIsReadAsMeantAndWhatIsLeftOutIsSaid();
  void aSentenceWithNothingReadableIsRefusedInPlace();
  void theBetterAnswerStaysInViewUntilUndone();
  void thinkPutsItsOutcomeInTheTranscript();
  void stopEndsThinkAndSaysSo();
  void aFailedThinkIsToldHereOnly();
  void nothingAsksTheBrainWhileTheMainWindowThinks();
  void pastExchangesStandGreyedAbove();

  void mainWindowMenuOffersTheConversation();
  void conversationShortcutWorksWithFocusInEveryBox_data();
  void conversationShortcutWorksWithFocusInEveryBox();
  void chatStartsTheConversationWindowAlone();
  void learningKeyOpensTheKnowledgeWindowOnItsLearningTab();

  void welcomeOnlyOnAnEmptyBrain_data();
  void welcomeOnlyOnAnEmptyBrain();
  void starterLessonsAreImportedAndThought();
  void badLessonsAddNothingAndDoNotThink();
  void sizeAndPlaceAreRemembered();
  void everyControlHasANameAndARoleOfItsOwn();

 private:
  ConversationWindow& Open(const std::vector<Exchange>& history = {});
  // Sends to whatever has the focus, as a keyboard does.
  static QWidget* Focus() { return QApplication::focusWidget(); }
  // A failing QVERIFY returns from this helper alone: the case is marked as failed, but the caller
  // goes on with its next line.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QVERIFY(Focus());
    QTest::keyClick(Focus(), key, modifiers);
  }
  static void Type(const QString& text) {
    QVERIFY(Focus());
    QTest::keyClicks(Focus(), text);
  }
  // Text beyond ASCII, which QTest cannot send as key clicks, goes in as an
  // input method commits it: into the line with the focus.
  static void TypeUnicode(const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(Focus());
    QVERIFY(line);
    line->insert(text);
  }
  // Needs at least one exchange in the transcript, since last() may not be called on an empty
  // list. The view it gives changes with the next question, so a case that needs an earlier one
  // keeps the pointer.
  ExchangeView* LastView() { return chat_->exchangeViews().last(); }

  // Lives for the whole run, while the members below are made anew for each case. Their order
  // matters as well: members are destroyed from the last to the first, so the main window goes
  // before the message boxes it was given by reference.
  QTemporaryDir settings_dir_;
  std::unique_ptr<InTempDir> dir_;
  std::unique_ptr<RecordingMessageBoxes> boxes_;
  std::unique_ptr<MainWindow> form_;
  // Borrowed: the window is a child of the main window and is deleted with it.
  ConversationWindow* chat_ = nullptr;
};

void ConversationWindowTest::initTestCase() {
  QVERIFY(settings_dir_.isValid());
  // Has to come before the first QSettings object is made, because setPath() does not affect
  // objects that already exist. From here on the cases read and write their settings under the
  // temporary directory instead of the user's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     settings_dir_.path());
}

void ConversationWindowTest::init() {
  // Every case starts without a remembered place.
  QSettings(QSettings::UserScope, QStringLiteral("orvanel"),
            QStringLiteral("orvanel"))
      .clear();
  dir_ = std::make_unique<InTempDir>();
  boxes_ = std::make_unique<RecordingMessageBoxes>();
}

// Takes down in the reverse order of use: the borrowed pointer is cleared, then the main window
// goes while its message boxes and its directory still exist.
void ConversationWindowTest::cleanup() {
  chat_ = nullptr;
  form_.reset();
  boxes_.reset();
  dir_.reset();
}

ConversationWindow& ConversationWindowTest::Open(
    const std::vector<Exchange>& history) {
  // The fixture must be on disk before the main window is made. With an empty history nothing is
  // written, so a case may call WriteFixture() itself first and then Open() without arguments.
  if (!history.empty()) WriteFixture(history);
  form_ = std::make_unique<MainWindow>(*boxes_);
  chat_ = form_->OpenConversation();
  // QVERIFY cannot be used in a function that returns a value, so a window that stays inactive
  // gives just a warning here. The cases that need the keyboard fail at their own wait for the
  // focus.
  if (!QTest::qWaitForWindowActive(chat_)) {
    qWarning("the conversation window did not become active");
  }
  return *chat_;
}

// ---- The keyboard flow ----

void ConversationWindowTest::correctedExchangeTakesThreeActions() {
  ConversationWindow& chat = Open();
  QCOMPARE(chat.windowTitle(), QStringLiteral("Orvanel"));
  // Activation and focus arrive through the event loop, so the first focus check retries; the
  // later ones follow a key press directly and need no wait.
  QTRY_COMPARE(Focus(), chat.inputLine);

  Type(QStringLiteral("my cat is called tom"));
  Press(Qt::Key_Return);  // 1: the sentence and Enter
  QVERIFY(chat.waiting());
  QCOMPARE(chat.inputLine->text(), QString());
  QCOMPARE(Focus(), chat.ratingBar);
  // The rating stands at neutral before any key is pressed, which is why a plain Enter at this
  // point stores a neutral record.
  QCOMPARE(chat.ratingBar->rating(), kNeutral);
  QCOMPARE(LastView()->sentenceLabel->text(),
           QStringLiteral("You: my cat is called tom"));
  QVERIFY(LastView()->lineLabel->text().contains(QStringLiteral("surety")));

  // One key does two things: it sets the rating, stored below as kGood, and moves the focus to the
  // better answer, so that typing can go on without Tab or mouse.
  Press(Qt::Key_5);  // 2: a rating key
  QCOMPARE(Focus(), chat.betterAnswer);
  Type(QStringLiteral("hello tom"));
  Press(Qt::Key_Return);  // 3: the better answer and Enter

  QVERIFY(!chat.waiting());
  QCOMPARE(Focus(), chat.inputLine);
  // Read from the file while the window is still open: the record has to be on disk once Enter is
  // handled, not at closing.
  const std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(Words(records[0].input), std::string("my cat is called tom"));
  QCOMPARE(Words(records[0].alternate), std::string("hello tom"));
  QCOMPARE(records[0].rating, uint8_t{kGood});
  // The view keeps its exchange after the add, so the stored response and its id can be compared
  // with what was shown.
  const orvanel::Exchange& added = *LastView()->exchange();
  QCOMPARE(records[0].response_id, added.response_id());
  QCOMPARE(Words(records[0].response), added.response());
  QVERIFY2(LastView()->lineLabel->text().endsWith(QStringLiteral(
               "added as record #0 (good, with a better answer)")),
           qPrintable(LastView()->lineLabel->text()));
  QVERIFY(boxes_->errors.isEmpty());
}

void ConversationWindowTest::unratedExchangeIsAddedAsNeutralByEnter() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("hello there"));
  Press(Qt::Key_Return);
  // The first Enter asks and moves the focus to the rating bar; this second one lands there and
  // adds.
  Press(Qt::Key_Return);
  const std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(Words(records[0].input), std::string("hello there"));
  QCOMPARE(records[0].rating, uint8_t{kNeutral});
  // A count of zero words is how a record without a better answer is stored.
  QCOMPARE(records[0].alternate.count, uint8_t{0});
  QVERIFY(LastView()->lineLabel->text().endsWith(
      QStringLiteral("added as record #0 (neutral)")));
  QCOMPARE(Focus(), chat.inputLine);
}

void ConversationWindowTest::escapeSkips_data() {
  // Escape has to work from both places the focus can be in while an answer waits. With rated
  // true, the key 1 moves it from the rating bar to the better-answer field first.
  QTest::addColumn<bool>("rated");
  QTest::newRow("waiting for its rating") << false;
  QTest::newRow("in the better-answer field") << true;
}

void ConversationWindowTest::escapeSkips() {
  QFETCH(bool, rated);
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("hello there"));
  Press(Qt::Key_Return);
  if (rated) Press(Qt::Key_1);
  Press(Qt::Key_Escape);
  QVERIFY(!chat.waiting());
  QCOMPARE(Focus(), chat.inputLine);
  QVERIFY(LastView()->lineLabel->text().endsWith(
      QStringLiteral("skipped: nothing stored")));
  QVERIFY(ReadHistoryFile().empty());
  // Nothing is left to add.
  QVERIFY(!chat.addButton->isEnabled());
  // The focus is back on an empty input line, so this Enter has neither a sentence to ask nor an
  // answer to add.
  Press(Qt::Key_Return);
  QVERIFY(ReadHistoryFile().empty());
}

void ConversationWindowTest::ctrlEnterAsksForAWildResponse() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("surprise me"));
  Press(Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(chat.waiting());
  // The kind of question is kept on the exchange itself, so the small line can begin with "wild: "
  // instead of a rule and its surety.
  QCOMPARE(chat.waiting()->ask(), orvanel::Exchange::Ask::kWild);
  QVERIFY2(LastView()->lineLabel->text().startsWith(QStringLiteral("wild: ")),
           qPrintable(LastView()->lineLabel->text()));
}

// ---- What is stored ----

void ConversationWindowTest::
    editingTheInputAfterAnAnswerKeepsTheAnswersSentence() {
  // A record is made from the exchange that was asked, not from what the input line holds when the
  // rating is confirmed. Otherwise the answer would be stored under a sentence it was never given
  // for.
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("my cat is called tom"));
  Press(Qt::Key_Return);
  // Copied now, because after the add nothing is waiting and waiting() gives null.
  const std::string answer = chat.waiting()->response();
  // The user goes back and types something else, without asking.
  chat.inputLine->setFocus();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("a different sentence"));
  chat.ratingBar->setFocus();
  QTRY_COMPARE(Focus(), chat.ratingBar);
  Press(Qt::Key_Return);
  const std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(Words(records[0].input), std::string("my cat is called tom"));
  QCOMPARE(Words(records[0].response), answer);
  // The add leaves the unsent draft alone; clearing the line here would lose what the user had
  // typed.
  QCOMPARE(chat.inputLine->text(), QStringLiteral("a different sentence"));
}

void ConversationWindowTest::aNewQuestionSkipsTheWaitingAnswer() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("first question"));
  Press(Qt::Key_Return);
  // Kept before the second question, after which LastView() gives the newer exchange.
  ExchangeView* first = LastView();
  chat.inputLine->setFocus();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("second question"));
  Press(Qt::Key_Return);
  // Asking again settles the open exchange as skipped, so at most one answer waits and the next
  // Enter can mean no other. Of the two questions just the second reaches the file.
  QCOMPARE(first->exchange()->state(), orvanel::Exchange::State::kSkipped);
  QCOMPARE(chat.waiting()->sentence(), std::string("second question"));
  Press(Qt::Key_Return);
  const std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(Words(records[0].input), std::string("second question"));
}

void ConversationWindowTest::nothingIsAddedTwice() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("hello there"));
  Press(Qt::Key_Return);
  // The add moves the focus to the input line, so the rating bar is remembered here in order to
  // send it the second Enter directly.
  QWidget* rating = Focus();
  Press(Qt::Key_Return);
  // A second press where the first was, a click on Add, the Add button's
  // own signal: none of them stores anything more.
  QTest::keyClick(rating, Qt::Key_Return);
  QTest::mouseClick(chat.addButton, Qt::LeftButton);
  // Emitting the signal runs the connected slots even if the button is disabled, so this checks
  // the handler behind it and not merely the button's state.
  emit chat.addButton->clicked();
  QTest::keyClick(chat.betterAnswer, Qt::Key_Return);
  QCOMPARE(ReadHistoryFile().size(), size_t{1});
  // Goes past the window altogether: the exchange itself must refuse a second add, even with
  // another rating than the first.
  const AddOutcome again = LastView()->exchange()->Add(kGood, "");
  QVERIFY(!again.added());
  QCOMPARE(ReadHistoryFile().size(), size_t{1});
}

void ConversationWindowTest::aRefusedAddSaysWhyAndKeepsTheAnswerWaiting() {
  ConversationWindow& chat = Open({{"kept before", "fine", ""}});
  // Makes the brain turn down writes with this reason, which has to reach the user word for word
  // in the exchange's small line.
  form_->brain()->RefuseWrites("the data directory cannot be locked");
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("hello there"));
  Press(Qt::Key_Return);
  Press(Qt::Key_Return);
  // A refused add is not a skip: the answer still waits and the focus stays on the rating, so the
  // user can try again or press Escape. The one record on disk is the fixture's throughout.
  QVERIFY(chat.waiting());
  QCOMPARE(Focus(), chat.ratingBar);
  QVERIFY2(LastView()->lineLabel->text().contains(QStringLiteral(
               "not added: the data directory cannot be locked")),
           qPrintable(LastView()->lineLabel->text()));
  QCOMPARE(ReadHistoryFile().size(), size_t{1});
  Press(Qt::Key_Escape);
  QVERIFY(!chat.waiting());
  QCOMPARE(ReadHistoryFile().size(), size_t{1});
}

void ConversationWindowTest::theBetterAnswerStaysInViewUntilUndone() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  Type(QStringLiteral("hello there"));
  Press(Qt::Key_Return);
  // isHidden() tells whether the label itself was hidden, whatever the state of the windows around
  // it.
  QVERIFY(LastView()->betterLabel->isHidden());  // nothing taught yet
  Press(Qt::Key_5);
  Type(QStringLiteral("hi, nice to meet you"));
  Press(Qt::Key_Return);
  QVERIFY(!LastView()->betterLabel->isHidden());
  QCOMPARE(LastView()->betterLabel->text(),
           QStringLiteral("Better: hi, nice to meet you"));

  QTest::mouseClick(LastView()->undoButton, Qt::LeftButton);
  QVERIFY(LastView()->betterLabel->isHidden());  // forgotten, not taught

  // Typed with no wait for the focus, because undo has already put it back on the input line.
  Type(QStringLiteral("and you"));
  Press(Qt::Key_Return);
  Press(Qt::Key_Return);  // added without a better answer
  QVERIFY(LastView()->betterLabel->isHidden());
}

void ConversationWindowTest::typedTextIsReadAsMeantAndWhatIsLeftOutIsSaid() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  // Three things happen to this line: the curly apostrophe becomes a plain one, the accented e
  // loses its mark, and the two Chinese characters are left out and named. What is stored is "i'd
  // love a cafe".
  TypeUnicode(QString::fromUtf8("I\u2019d love a caf\u00e9 \u4f60\u597d"));
  Press(Qt::Key_Return);
  QVERIFY(chat.waiting());
  QVERIFY2(LastView()->lineLabel->text().contains(QString::fromUtf8(
               "left out what cannot be read: '\u4f60\u597d'")),
           qPrintable(LastView()->lineLabel->text()));
  // The rating key has to move the focus to the better answer, since TypeUnicode() inserts into
  // whichever line has it.
  Press(Qt::Key_4);
  TypeUnicode(QString::fromUtf8("na\u00efve \U0001F642"));
  Press(Qt::Key_Return);
  const std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(Words(records[0].input), std::string("i'd love a cafe"));
  QCOMPARE(Words(records[0].alternate), std::string("naive"));
  // The better answer's loss is said too, and the state line stays.
  QVERIFY2(LastView()->lineLabel->text().contains(QStringLiteral("added as")),
           qPrintable(LastView()->lineLabel->text()));
  QVERIFY2(
      LastView()->lineLabel->text().contains(QString::fromUtf8("'\U0001F642'")),
      qPrintable(LastView()->lineLabel->text()));
}

void ConversationWindowTest::aSentenceWithNothingReadableIsRefusedInPlace() {
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  // Counted before the question, so the check below shows that a refused sentence adds no exchange
  // to the transcript.
  const qsizetype views = chat.exchangeViews().size();
  TypeUnicode(QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442"));
  Press(Qt::Key_Return);
  QVERIFY(!chat.waiting());
  QCOMPARE(chat.exchangeViews().size(), views);  // nothing was asked
  // The line keeps its text after a refusal, so the user can correct it instead of typing it
  // again.
  QCOMPARE(chat.inputLine->text(),
           QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442"));
  // Notices are found by their object name, which sets them apart from the labels inside the
  // exchanges.
  const QList<QLabel*> notices =
      chat.findChildren<QLabel*>(QStringLiteral("notice"));
  QVERIFY(!notices.isEmpty());
  QCOMPARE(
      notices.last()->text(),
      QString::fromUtf8("nothing in '\u041f\u0440\u0438\u0432\u0435\u0442' "
                        "can be read: Orvanel reads Latin letters, "
                        "digits, - and '"));
  QVERIFY(ReadHistoryFile().empty());
}

void ConversationWindowTest::theNewestEntryIsAlwaysInView() {
  ConversationWindow& chat = Open();
  // Small enough for twelve exchanges to outgrow it, so that the view has to scroll.
  chat.resize(560, 420);
  QTRY_COMPARE(Focus(), chat.inputLine);
  QScrollBar* bar = chat.transcriptView->verticalScrollBar();
  QWidget* viewport = chat.transcriptView->viewport();
  for (int i = 0; i < 12; ++i) {
    Type(QStringLiteral("sentence number %1").arg(i));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
    // The whole of the newest exchange, its small line included, shows.
    QTRY_VERIFY2(
        viewport->rect().contains(
            QRect(LastView()->mapTo(viewport, QPoint()), LastView()->size())),
        qPrintable(QStringLiteral("exchange %1 out of view").arg(i)));
  }
  // Without this the case could pass with nothing to scroll: when the maximum is 0, the value
  // equals it from the start.
  QTRY_VERIFY(bar->maximum() > 0);  // the transcript did outgrow the window
  QCOMPARE(bar->value(), bar->maximum());
}

void ConversationWindowTest::undoForgetsTheLastAddInPlace() {
  ConversationWindow& chat = Open({{"kept before", "fine", ""}});
  QTRY_COMPARE(Focus(), chat.inputLine);
  // Each round asks and adds. With the fixture as record #0, the two sentences become records #1
  // and #2.
  for (const char* sentence : {"first one", "second one"}) {
    Type(QString::fromUtf8(sentence));
    Press(Qt::Key_Return);
    Press(Qt::Key_Return);
  }
  QList<ExchangeView*> views = chat.exchangeViews();
  ExchangeView* first = views[views.size() - 2];
  ExchangeView* second = views.last();
  // Undo is offered on the newest add alone. Forgetting #1 while #2 stood after it would shift the
  // later record's number.
  QVERIFY(first->undoButton->isHidden());
  QVERIFY(!second->undoButton->isHidden());
  QCOMPARE(ReadHistoryFile().size(), size_t{3});

  // Removes record #2 from the file and leaves the two before it as they were; the exchange stays
  // in the transcript and says what became of it.
  QTest::mouseClick(second->undoButton, Qt::LeftButton);
  std::vector<HistoryRecord> records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{2});
  QCOMPARE(Words(records[0].input), std::string("kept before"));
  QCOMPARE(Words(records[1].input), std::string("first one"));
  QVERIFY(second->lineLabel->text().endsWith(
      QStringLiteral("record #2 forgotten")));
  QVERIFY(second->undoButton->isHidden());
  QCOMPARE(Focus(), chat.inputLine);
  // The brain goes on with its history reopened.
  Type(QStringLiteral("third one"));
  Press(Qt::Key_Return);
  Press(Qt::Key_Return);
  // The new record takes the freed place at index 2, so the file holds three records again.
  records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{3});
  QCOMPARE(Words(records[2].input), std::string("third one"));
  QVERIFY(boxes_->errors.isEmpty());
}

// ---- Think ----

void ConversationWindowTest::thinkPutsItsOutcomeInTheTranscript() {
  ConversationWindow& chat = Open(kRulePair);
  QTRY_COMPARE(Focus(), chat.inputLine);
  QVERIFY(chat.stopButton->isHidden());
  Press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  // The key press returns with Think still running, so the locked controls can be checked at once,
  // before the wait below lets the event loop report the end.
  QVERIFY(chat.thinking());
  QVERIFY(!chat.inputLine->isEnabled());
  QVERIFY(!chat.stopButton->isHidden());
  QVERIFY(!form_->btnBest->isEnabled());  // the main window waits too
  QVERIFY(
      QTest::qWaitFor([&chat] { return !chat.thinking(); }, kThinkTimeoutMs));
  QVERIFY(chat.stopButton->isHidden());
  QVERIFY(form_->btnBest->isEnabled());
  // The outcome is a single notice: nothing is put into the transcript when Think starts.
  QCOMPARE(chat.notices().size(), 1);
  const QString outcome = chat.notices().last();
  QVERIFY2(outcome.startsWith(QStringLiteral("Thought in ")) &&
               outcome.contains(QStringLiteral(": 1 new rule,")),
           qPrintable(outcome));
  QTRY_COMPARE(Focus(), chat.inputLine);

  // An answer from the new rule says which rule.
  Type(QStringLiteral("i like milk"));
  Press(Qt::Key_Return);
  // "i like milk" is in neither taught exchange. It fits the pattern mined from tea and coffee,
  // with milk in the open place, so the answer is "i like milk too".
  QCOMPARE(chat.waiting()->response(), std::string("i like milk too"));
  QVERIFY2(LastView()->lineLabel->text().startsWith(
               QStringLiteral("rule #0 (id 4000), surety ")),
           qPrintable(LastView()->lineLabel->text()));
  // Why? shows every theory's answer.
  QVERIFY(LastView()->whyLabel->isHidden());
  QTest::mouseClick(LastView()->whyButton, Qt::LeftButton);
  QVERIFY(!LastView()->whyLabel->isHidden());
  // Three line breaks make four lines, one for each theory.
  QCOMPARE(LastView()->whyLabel->text().count(u'\n'), 3);  // four theories
  QVERIFY(LastView()->whyLabel->text().contains(QStringLiteral("(answered)")));
  QVERIFY(boxes_->errors.isEmpty());
}

void ConversationWindowTest::stopEndsThinkAndSaysSo() {
  // Copies of one exchange keep Think mining long enough to be stopped.
  WriteFixture({}, {"x y", "z", "x y"}, 300000);
  ConversationWindow& chat = Open();
  QTRY_COMPARE(Focus(), chat.inputLine);
  QTest::mouseClick(chat.thinkButton, Qt::LeftButton);
  QVERIFY(chat.thinking());
  // The disabled controls cannot hold the focus, so it moves to Stop, where one press of the space
  // bar ends the run.
  QCOMPARE(Focus(), chat.stopButton);
  // Waits until a phase is under way with a known total. Stopping earlier could end Think before
  // it had begun its work, and the case would not show that a running phase can be interrupted.
  QVERIFY(QTest::qWaitFor(
      [this] {
        const ThinkProgress::Snapshot progress =
            form_->brain()->progress().Read();
        return progress.InPhase() && progress.total > 0;
      },
      kThinkTimeoutMs));
  Press(Qt::Key_Space);  // Stop has the focus
  QVERIFY(
      QTest::qWaitFor([&chat] { return !chat.thinking(); }, kThinkTimeoutMs));
  QVERIFY2(chat.notices().last().startsWith(QStringLiteral("Stopped after ")),
           qPrintable(chat.notices().last()));
  QTRY_COMPARE(Focus(), chat.inputLine);
}

// A Think the conversation started and that failed is told in its
// transcript, and only there: the main window, hidden under --chat or
// behind, shows no error box for it.
void ConversationWindowTest::aFailedThinkIsToldHereOnly() {
  ConversationWindow& chat = Open(kRulePair);
  // A folder where the rules file goes: Think cannot save what it learned.
  QVERIFY(QDir().mkdir(QStringLiteral("orvanel.ars")));
  // The folder was made after Open(), so the window starts normally and the trouble first shows
  // when Think needs the rules file.
  QTest::mouseClick(chat.thinkButton, Qt::LeftButton);
  QVERIFY(
      QTest::qWaitFor([&chat] { return !chat.thinking(); }, kThinkTimeoutMs));
  QVERIFY2(chat.notices().last().contains(QStringLiteral("orvanel.ars")),
           qPrintable(chat.notices().last()));
  // The recorded errors, joined, serve as the failure text, so a box that should not be there is
  // named in the test's output.
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'|')));
  // A failed Think has to unlock both windows just as a finished one does, or the user could not
  // try again.
  QVERIFY(form_->btnThink->isEnabled());
  QVERIFY(chat.thinkButton->isEnabled());
}

void ConversationWindowTest::nothingAsksTheBrainWhileTheMainWindowThinks() {
  WriteFixture({}, {"x y", "z", "x y"}, 300000);
  ConversationWindow& chat = Open();
  QTest::mouseClick(form_->btnThink, Qt::LeftButton);
  QVERIFY(form_->IsThinking());
  // The text is set and the key sent straight to the line, so the case does not depend on which of
  // the two windows has the focus.
  chat.inputLine->setText(QStringLiteral("hello there"));
  QTest::keyClick(chat.inputLine, Qt::Key_Return);
  // The question is turned down with a notice and its text stays in the line. That is why the
  // later Enter, once Think has stopped, can ask the same sentence without typing it again.
  QVERIFY(!chat.waiting());
  QCOMPARE(chat.notices().size(), 1);
  QVERIFY(
      chat.notices().last().startsWith(QStringLiteral("Orvanel is thinking")));
  QTest::mouseClick(form_->btnStop, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([this] { return !form_->IsThinking(); },
                          kThinkTimeoutMs));
  // The main window's Think puts nothing into the conversation.
  QCOMPARE(chat.notices().size(), 1);
  QTest::keyClick(chat.inputLine, Qt::Key_Return);
  QVERIFY(chat.waiting());
}

void ConversationWindowTest::pastExchangesStandGreyedAbove() {
  std::vector<Exchange> history;
  // Seven records, "past 0" to "past 6". The window shows the last five, so the first view is
  // "past 2" and the last is "past 6", which is record #6 because records count from zero.
  for (int i = 0; i < 7; ++i) {
    history.push_back({"past " + std::to_string(i), "answer", "", kFair});
  }
  ConversationWindow& chat = Open(history);
  const QList<ExchangeView*> views = chat.exchangeViews();
  QCOMPARE(views.size(), ConversationWindow::kPastShown);
  QCOMPARE(views.first()->sentenceLabel->text(), QStringLiteral("You: past 2"));
  QCOMPARE(views.last()->sentenceLabel->text(), QStringLiteral("You: past 6"));
  QCOMPARE(views.last()->lineLabel->text(),
           QStringLiteral("record #6 \u00b7 fair"));
  for (ExchangeView* view : views) {
    // Disabled, and without an exchange behind it: a past record can be read here but not rated,
    // added or undone.
    QVERIFY(!view->isEnabled());
    QVERIFY(view->exchange() == nullptr);
  }
}

// ---- The ways in ----

void ConversationWindowTest::mainWindowMenuOffersTheConversation() {
  form_ = std::make_unique<MainWindow>(*boxes_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  // Opens the menu without a real right click. The call has to return while the menu stands open,
  // or the lines after it could not look at the popup.
  emit form_->customContextMenuRequested(QPoint(5, 5));
  QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  QAction* last = menu->actions().last();
  QCOMPARE(last, form_->conversationAction);
  QCOMPARE(last->text() + u' ' + last->shortcut().toString(),
           QStringLiteral("Conversation\u2026 Ctrl+Shift+C"));
  QVERIFY(last->isShortcutVisibleInContextMenu());
  menu->close();
  // The action belongs to the main window and not to the menu, so it can still be triggered after
  // the menu has closed.
  last->trigger();
  QVERIFY(form_->conversation());
  QVERIFY(form_->conversation()->isVisible());
  // Two separate facts: the main window is the parent and so deletes the conversation, yet the
  // conversation is a window of its own and not a panel inside it.
  QCOMPARE(form_->conversation()->parentWidget(), form_.get());
  QVERIFY(form_->conversation()->isWindow());
  // One conversation window per main window.
  last->trigger();
  QCOMPARE(form_->findChildren<ConversationWindow*>().size(), 1);
}

void ConversationWindowTest::
    conversationShortcutWorksWithFocusInEveryBox_data() {
  QTest::addColumn<QString>("box");
  // These are object names, looked up below with findChild(); a box that is renamed fails its row
  // at the null check.
  for (const char* box : {"edtInStr", "edtResponse", "edtAlternate",
                          "edtSurety", "edtID", "lbDict", "btnBest"}) {
    QTest::newRow(box) << QString::fromUtf8(box);
  }
}

void ConversationWindowTest::conversationShortcutWorksWithFocusInEveryBox() {
  QFETCH(QString, box);
  form_ = std::make_unique<MainWindow>(*boxes_);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  auto* widget = form_->findChild<QWidget*>(box);
  QVERIFY(widget);
  widget->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), widget);
  QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(form_->conversation());
  QVERIFY(form_->conversation()->isVisible());
  // The key reached no box as text.
  for (auto* edit : form_->findChildren<QLineEdit*>()) {
    // The search also goes down into the conversation window, a child of the main window, so its
    // line edits are passed over by comparing the window each belongs to.
    if (edit->window() != form_.get()) continue;
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
  }
}

void ConversationWindowTest::chatStartsTheConversationWindowAlone() {
  form_ = std::make_unique<MainWindow>(*boxes_);
  int quits = 0;
  // The callback stands in for quitting the program. It is counted rather than flagged, so a
  // second call on closing would show as well as a missing one.
  chat_ = ui::StartInConversation(*form_, [&quits] { ++quits; });
  QVERIFY(chat_);
  QVERIFY(QTest::qWaitForWindowActive(chat_));
  QVERIFY(chat_->isVisible());
  QVERIFY(!form_->isVisible());
  QTRY_COMPARE(Focus(), chat_->inputLine);
  Type(QStringLiteral("brand new words"));
  Press(Qt::Key_Return);
  // Closed with an answer still waiting: the sentence's words go into the saved dictionary, but no
  // record is stored.
  chat_->close();
  QCOMPARE(quits, 1);
  // Closing saved the new words, as the main window's Exit does.
  const std::vector<std::string> words = ReadDictionaryFile();
  QVERIFY(std::find(words.begin(), words.end(), "brand") != words.end());
  QVERIFY(ReadHistoryFile().empty());
}

// The conversation window has no menu; the shared key Ctrl+Shift+L opens
// the knowledge window on its Learning tab from the input line, with the
// main window hidden as in --chat.
void ConversationWindowTest::
    learningKeyOpensTheKnowledgeWindowOnItsLearningTab() {
  Open(kRulePair);
  // The main window is made but not shown, so the shortcut has to work from the conversation
  // window by itself.
  QVERIFY(!form_->isVisible());
  QTRY_COMPARE(Focus(), chat_->inputLine);
  Press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
  ui::KnowledgeWindow* window = form_->knowledge()->window();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  QCOMPARE(window->tabs->currentWidget(), window->learning);
  QVERIFY(chat_->inputLine->text().isEmpty());
  // Its Run replays the conversation's brain.
  QTest::mouseClick(window->learning->runButton, Qt::LeftButton);
  QVERIFY(QTest::qWaitFor([window] { return !window->learning->running(); },
                          kThinkTimeoutMs));
  // Checked for null before it is read. The fixture holds two exchanges, so a replay of this brain
  // reports 2.
  QVERIFY(window->learning->shown());
  QCOMPARE(window->learning->shown()->exchanges, 2);
}

// ---- For screen readers ----

// Qt describes a widget it knows nothing of by the generic Client role
// (a "filler" on the accessibility bus), which tells a screen reader
// nothing; every control a person reaches, and the transcript, has a name
// and a role of its own.
void ConversationWindowTest::everyControlHasANameAndARoleOfItsOwn() {
  ConversationWindow& chat = Open({{"hello", "hi there", ""}});
  // Put in by hand so that the transcript is checked whether or not Tab reaches it.
  QList<QWidget*> reached = {chat.transcriptView};
  for (QWidget* widget : chat.findChildren<QWidget*>()) {
    // The policy is a set of bits, so this test also takes widgets that accept clicks or the wheel
    // besides Tab.
    if (widget->focusPolicy() & Qt::TabFocus) reached.append(widget);
  }
  for (QWidget* widget : reached) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face);
    // The object name is used to say which widget failed; it is no substitute for the accessible
    // name.
    const QString who = widget->objectName();
    QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(who));
    QVERIFY2(face->role() != QAccessible::Client, qPrintable(who));
  }
  QCOMPARE(QAccessible::queryAccessibleInterface(chat.ratingBar)->role(),
           QAccessible::Grouping);
  QCOMPARE(QAccessible::queryAccessibleInterface(chat.transcriptView)->role(),
           QAccessible::Pane);
}

// ---- The first start ----

void ConversationWindowTest::welcomeOnlyOnAnEmptyBrain_data() {
  QTest::addColumn<bool>("taught");
  QTest::newRow("empty") << false;
  QTest::newRow("taught") << true;
}

void ConversationWindowTest::welcomeOnlyOnAnEmptyBrain() {
  QFETCH(bool, taught);
  ConversationWindow& chat = Open(taught ? kRulePair : std::vector<Exchange>{});
  // Both pointers are null for a brain that has records: the welcome is not built at all, rather
  // than built and hidden. The taught row can therefore end after these two checks.
  QCOMPARE(chat.welcome() != nullptr, !taught);
  QCOMPARE(chat.lessonsButton != nullptr, !taught);
  if (taught) return;
  QVERIFY(chat.welcome()->isVisible());
  auto* lines = chat.welcome()->findChild<QLabel*>("welcomeText");
  QVERIFY(lines);
  QCOMPARE(lines->text().count(u'\n'), 3);  // a heading and three lines
  // The focus stays where typing starts.
  QTRY_COMPARE(Focus(), chat.inputLine);
}

void ConversationWindowTest::starterLessonsAreImportedAndThought() {
  ConversationWindow& chat = Open();
  QVERIFY(chat.lessonsButton);
  QTest::mouseClick(chat.lessonsButton, Qt::LeftButton);
  // The import is done within the click and Think begins right after it, so the window is already
  // thinking when the click returns.
  QVERIFY(chat.thinking());
  QTRY_VERIFY_WITH_TIMEOUT(!chat.thinking(), kThinkTimeoutMs);

  const size_t records = ReadHistoryFile().size();
  // A lower bound, so lessons may be added without touching this case. The exact count read from
  // the file is then required in both notices.
  QVERIFY(records > 100);
  QVERIFY(boxes_->errors.isEmpty());
  QVERIFY(boxes_->messages.isEmpty());  // said in the transcript instead
  QVERIFY(!chat.lessonsButton->isEnabled());
  const QStringList notices = chat.notices();
  // The import reports first and Think's outcome follows, which fixes the order of the two notices
  // checked below.
  QCOMPARE(notices.size(), 2);
  QVERIFY2(
      notices[0].startsWith(QStringLiteral("Imported %1 records").arg(records)),
      qPrintable(notices[0]));
  const QString learned =
      QStringLiteral(
          "Learned from the starter lessons: %1 records imported. "
          "Thought in ")
          .arg(records);
  QVERIFY2(notices[1].startsWith(learned), qPrintable(notices[1]));
  QVERIFY2(notices[1].contains(QStringLiteral(" new rules")),
           qPrintable(notices[1]));
  QVERIFY(form_->brain()->last_think());
  QTRY_COMPARE(Focus(), chat.inputLine);
}

void ConversationWindowTest::badLessonsAddNothingAndDoNotThink() {
  ConversationWindow& chat = Open();
  const std::string lessons = dir_->dir().path() + "/lessons.tsv";
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // window reads it. Its first line is a valid lesson and its second is not.
  std::ofstream(lessons) << "hello\thi\tgood\thello there\n"
                         << "a line without its fields\n";
  chat.SetLessonsFile(QString::fromStdString(lessons));
  QTest::mouseClick(chat.lessonsButton, Qt::LeftButton);
  QVERIFY(!chat.thinking());
  QCOMPARE(boxes_->errors.size(), 1);
  // Lines count from 1, so the faulty second line is reported as ":2". The good line before it
  // must not be stored either: the import takes the whole file or nothing.
  QVERIFY2(boxes_->errors[0].contains(QStringLiteral("lessons.tsv:2")),
           qPrintable(boxes_->errors[0]));
  QVERIFY(ReadHistoryFile().empty());
  QVERIFY(chat.notices().isEmpty());
  QVERIFY(!form_->brain()->last_think());
  // The user may fix the file and try again.
  QVERIFY(chat.lessonsButton->isEnabled());
}

// ---- A desktop citizen ----

void ConversationWindowTest::sizeAndPlaceAreRemembered() {
  const QRect first = Open().geometry();
  // Position and size change by four different amounts, so a value that is lost or mixed up with
  // another shows in the comparison.
  const QRect moved(first.x() + 37, first.y() + 21, first.width() + 90,
                    first.height() + 60);
  chat_->setGeometry(moved);
  // The window system may apply a new geometry later, so this retries; closing earlier could save
  // the old place.
  QTRY_COMPARE(chat_->geometry(), moved);
  chat_->close();
  // Also deletes the conversation window, so chat_ must not be used until it is set again below.
  // The new window can know its place from the settings alone.
  form_.reset();

  form_ = std::make_unique<MainWindow>(*boxes_);
  chat_ = form_->OpenConversation();
  // Being on screen is enough here, since no keys are sent and the focus does not matter.
  QVERIFY(QTest::qWaitForWindowExposed(chat_));
  QCOMPARE(chat_->geometry(), moved);
  QVERIFY(QSettings(QSettings::UserScope, QStringLiteral("orvanel"),
                    QStringLiteral("orvanel"))
              .contains(QString::fromUtf8(ConversationWindow::kPlaceKey)));
}

}  // namespace orvanel::testing

// Makes the QApplication and runs the private slots as test cases; the moc file included after it
// is needed because the Q_OBJECT class stands in a source file.
QTEST_MAIN(orvanel::testing::ConversationWindowTest)
#include "conversation_window_test.moc"
