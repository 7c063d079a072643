// The knowledge window, Import... and Export...: reached from the main
// window's context menu and shortcuts, its three tabs on small fixtures
// (five history records, three rules), the filter, Forget, and the tabs
// following the brain; each test in a fresh working directory.

#include "knowledge_window.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "history_model.h"
#include "knowledge_menu.h"
#include "lesson_folder.h"
#include "main_window.h"
#include "records/records.h"
#include "rules_model.h"
#include "support/file_text.h"
#include "ui_test_support.h"

namespace orvanel::testing {
namespace {

using ui::KnowledgeMenu;
using ui::KnowledgeWindow;
using ui::MainWindow;

// Upper limit in milliseconds for the waits below. They end as soon as their condition holds, so
// the full 30 seconds pass only when a test is about to fail.
constexpr int kWaitMs = 30000;

// Answers the window's questions and file dialogs from a script.
class ScriptedDialogs : public ui::KnowledgeDialogs {
 public:
  // Notes the question before giving the preset answer, so a test can check both the wording and
  // how often the user was asked. The three file choosers below work in the same way with the
  // folder or name suggested to them.
  bool Confirm(QWidget*, const QString& question) override {
    questions << question;
    return confirm;
  }
  QString ChooseImportFile(QWidget*, const QString& folder) override {
    import_folders << folder;
    return import_file;
  }
  QString ChooseExportFile(QWidget*, const QString& suggested) override {
    export_suggestions << suggested;
    return export_file;
  }
  QString ChooseImageFile(QWidget*, const QString& suggested) override {
    image_suggestions << suggested;
    return image_file;
  }

  // A test changes these answers before it triggers the action that asks. Left alone, questions
  // are answered yes and the file names stay null strings.
  bool confirm = true;
  QString import_file;
  QString export_file;
  QString image_file;
  QStringList questions;
  QStringList import_folders;
  QStringList export_suggestions;
  QStringList image_suggestions;
};

// The five-record history of most tests.
const std::vector<Exchange> kFiveRecords = {
    {"hello there", "hi", "", kGood},
    {"my colour is green", "nice", "i like green", kFair},
    {"i like tea", "ok", "i like tea too", kNeutral},
    {"what is your name", "orvanel", "", kPoor},
    {"goodbye", "bye", "see you", kBad},
};

// Appends a rule made of `pattern` and `template_words` (a negative number
// in either stands for a variable or a reference) to the working
// directory's rules file, the words taken from its dictionary.
void AppendRule(const std::vector<std::string>& pattern,
                const std::vector<std::string>& template_words,
                int32_t strength) {
  // A separate Brain serves only to look up word numbers. It reads the dictionary from the working
  // directory, so the fixture has to be written before a rule is appended: the tests call Open()
  // first and WriteThreeRules() after it.
  Brain brain;
  brain.LoadDictionary();
  const auto sentence = [&brain](const std::vector<std::string>& words) {
    Sentence s;
    for (const std::string& word : words) {
      // A leading minus decides the case: "-4" becomes the number -4 as it stands, while "colour"
      // is looked up and becomes its dictionary number.
      const int id = word[0] == '-' ? std::stoi(word) : brain.WordId(word);
      // The count is both the next free place and the length, so it ends equal to the number of
      // words. The longest lists used here have four.
      s.words[s.count++] = static_cast<int16_t>(id);
    }
    return s;
  };
  RuleRecord rule{sentence(pattern), sentence(template_words), strength};
  // EncodeRuleRecord gets only a pointer, so the buffer must have the full record size before the
  // call.
  std::vector<uint8_t> image(kRuleRecordSize);
  EncodeRuleRecord(rule, image.data());
  // Append mode keeps the rules written earlier. The stream is a temporary, so it is closed at the
  // end of this statement and the record is in the file before the next rule or a window reads it.
  std::ofstream("orvanel.ars", std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
}

// The three rules of the rules tests, strengths 2, 7, -1.
void WriteThreeRules() {
  // The number of a variable is its place in the pattern: three words come before -4, two before
  // -3 and one before -2. The same number in the template refers back to it, so this rule is shown
  // as "my colour is *4" and "i like <4>".
  AppendRule({"my", "colour", "is", "-4"}, {"i", "like", "-4"}, 2);
  AppendRule({"i", "like", "-3"}, {"i", "like", "-3", "too"}, 7);
  AppendRule({"hello", "-2"}, {"hi"}, -1);
}

// The cells of a view's rows, as shown.
QList<QStringList> Rows(const QAbstractItemModel* model) {
  // Reads the display text in the model's own order. Given a proxy, it therefore returns the rows
  // as filtered and sorted, not as they lie in the file.
  QList<QStringList> rows;
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
      cells << model->index(row, column).data().toString();
    }
    rows << cells;
  }
  return rows;
}

// Column 0 holds the index of a record or rule, so the tests use this to tell which rows a filter
// or a sort left, and in what order.
QStringList Column(const QAbstractItemModel* model, int column) {
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row) {
    cells << model->index(row, column).data().toString();
  }
  return cells;
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test and each data row. In between, a test
// usually calls Open() to write a history and show the main window, then OpenKnowledge() to reach
// the window under test through its action. Dialogs and message boxes are replaced by recorders,
// so nothing waits for a user, and results are checked in the views, in the files on disk and in
// the brain.
class KnowledgeWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void contextMenuOffersTheFourActionsWithShortcuts();
  void rightClickOnBackgroundOrDictionaryShowsTheMenu_data();
  void rightClickOnBackgroundOrDictionaryShowsTheMenu();
  void shortcutsWorkWithFocusInEveryBox_data();
  void shortcutsWorkWithFocusInEveryBox();
  void oneKnowledgeWindowPerMainWindow();

  void historyTabShowsEveryRecord();
  void sentencesGetTheRoomAndShortValuesShowWhole();
  void rulesTabShowsReadableRulesSortableByStrengthAndIndex();
  void historyFilterKeepsRowsHoldingEveryWord_data();
  void historyFilterKeepsRowsHoldingEveryWord();
  void historyFilterCanBeCancelled();
  void rulesFilterKeepsMatchingRules();

  void forgetTwoRowsKeepsTheOthersInOrder();
  void forgetDeclinedChangesNothing();
  void forgetRefusesDamagedHistory();

  void tabsFollowAddToHistory();
  void tabsFollowThinkAndForgetIsDisabledMeanwhile();
  void lastAnswerTabExplainsATieAndAWildDraw();

  void importAddsRecordsAndRefreshesLists();
  void importSaysWhichLinesItDidNotReadInFull();
  void importWithABadLineAddsNothing_data();
  void importWithABadLineAddsNothing();
  void exportWritesLinesImportReadsBack();
  void importOpensWhereTheLessonsAre();

 private:
  // An empty list writes no history, so the window starts on whatever the test has already put
  // into the working directory.
  MainWindow& Open(const std::vector<Exchange>& history = kFiveRecords);
  KnowledgeWindow& OpenKnowledge();
  KnowledgeMenu& Menu() { return *form_->knowledge(); }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Handles events while it waits, and returns false when the time runs out, so callers wrap it in
  // QVERIFY.
  bool WaitForFilter(KnowledgeWindow& window) {
    return QTest::qWaitFor(
        [&window] { return !window.historyModel()->FilterRunning(); }, kWaitMs);
  }
  void SelectHistoryRows(KnowledgeWindow& window,
                         std::initializer_list<int> rows);

  // Members are destroyed in reverse order, so even without cleanup() the window would go before
  // the dialogs and boxes it was given, and the directory last.
  std::unique_ptr<InTempDir> dir_;
  std::unique_ptr<RecordingMessageBoxes> boxes_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<MainWindow> form_;
};

void KnowledgeWindowTest::init() {
  // The directory comes first, so that the files of the test are written there.
  dir_ = std::make_unique<InTempDir>();
  boxes_ = std::make_unique<RecordingMessageBoxes>();
  dialogs_ = std::make_unique<ScriptedDialogs>();
}

void KnowledgeWindowTest::cleanup() {
  // The window goes first because it was handed references to the boxes and dialogs, and because
  // it works on files in the directory, which is left last.
  form_.reset();
  dialogs_.reset();
  boxes_.reset();
  dir_.reset();
}

MainWindow& KnowledgeWindowTest::Open(const std::vector<Exchange>& history) {
  // The fixture must be on disk before the main window is made, since the window starts from the
  // files it finds.
  if (!history.empty()) WriteFixture(history);
  form_ = std::make_unique<MainWindow>(*boxes_);
  // Set before any action can run, so that no real dialog opens and blocks the test.
  form_->knowledge()->SetDialogs(*dialogs_);
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) {
    // Only a warning, because QVERIFY returns without a value and cannot be used in a function
    // that returns a reference. A test that depends on the focus checks it itself.
    qWarning("the main window did not become active");
  }
  return *form_;
}

KnowledgeWindow& KnowledgeWindowTest::OpenKnowledge() {
  // The window pointer is followed on the next line, so the action must have made the window by
  // the time trigger() returns.
  Menu().knowledgeAction->trigger();
  return *Menu().window();
}

void KnowledgeWindowTest::SelectHistoryRows(KnowledgeWindow& window,
                                            std::initializer_list<int> rows) {
  // The loop adds to the selection, so the old one is dropped first. The Rows flag widens each
  // index in column 0 to its whole row, and rows count from 0 as the view shows them.
  window.historyView->clearSelection();
  for (const int row : rows) {
    window.historyView->selectionModel()->select(
        window.historyModel()->index(row, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// ---- Reaching the window ----

void KnowledgeWindowTest::contextMenuOffersTheFourActionsWithShortcuts() {
  Open();
  // The test owns this menu and deletes it on return, before cleanup() destroys the window.
  std::unique_ptr<QMenu> menu(Menu().MakeMenu(form_.get()));
  QStringList shown;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    // Qt can leave shortcuts out of context menus depending on the platform, so the text and key
    // compared below would not prove that the user sees the key.
    QVERIFY(action->isShortcutVisibleInContextMenu());
    shown << action->text() + u' ' + action->shortcut().toString();
  }
  QCOMPARE(shown, QStringList({QStringLiteral("Knowledge\u2026 Ctrl+Shift+K"),
                               QStringLiteral("Learning\u2026 Ctrl+Shift+L"),
                               QStringLiteral("Import\u2026 Ctrl+Shift+O"),
                               QStringLiteral("Export\u2026 Ctrl+Shift+S")}));
  // Nothing new on the window itself: the actions have no button.
  QCOMPARE(form_->findChildren<QPushButton*>().size(), 6);
}

void KnowledgeWindowTest::
    rightClickOnBackgroundOrDictionaryShowsTheMenu_data() {
  QTest::addColumn<QString>("source");
  QTest::newRow("background") << QStringLiteral("Form1");
  QTest::newRow("dictionary list") << QStringLiteral("lbDict");
}

void KnowledgeWindowTest::rightClickOnBackgroundOrDictionaryShowsTheMenu() {
  QFETCH(QString, source);
  MainWindow& form = Open();
  // findChild searches only the descendants, so it cannot find the main window itself, and that
  // row needs its own branch.
  QWidget* widget = source == u"Form1" ? static_cast<QWidget*>(&form)
                                       : form.findChild<QWidget*>(source);
  QVERIFY(widget);
  // The signal below is emitted by hand and would arrive under any policy. A real right click
  // raises it only under this one, so the policy is checked separately.
  QCOMPARE(widget->contextMenuPolicy(), Qt::CustomContextMenu);
  emit widget->customContextMenuRequested(QPoint(5, 5));
  QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  // Compares pointers: the menu must hold the very action the shortcut uses, not a second one with
  // the same text.
  QCOMPARE(menu->actions().first(), Menu().knowledgeAction);
  // An open popup takes mouse and keyboard input, so it is closed before the next row runs.
  menu->close();
}

void KnowledgeWindowTest::shortcutsWorkWithFocusInEveryBox_data() {
  QTest::addColumn<QString>("box");
  // These are object names, by which the test finds each widget. The list and the button are
  // included because they handle keys differently from a text box.
  for (const char* box : {"edtInStr", "edtResponse", "edtAlternate",
                          "edtSurety", "edtID", "lbDict", "btnBest"}) {
    QTest::newRow(box) << QString::fromUtf8(box);
  }
}

void KnowledgeWindowTest::shortcutsWorkWithFocusInEveryBox() {
  QFETCH(QString, box);
  MainWindow& form = Open();
  // Something to export, so Export... has work to do.
  dialogs_->export_file = QStringLiteral("out.tsv");
  auto* widget = form.findChild<QWidget*>(box);
  QVERIFY(widget);
  widget->setFocus();
  // The focus may arrive only after events are handled, and keys sent earlier would not test this
  // box.
  QTRY_COMPARE(QApplication::focusWidget(), widget);

  // Import and export come before Ctrl+Shift+K, since that opens another window, which can take
  // the activation from the main window, and shortcuts of a window normally work only while it is
  // active.
  QTest::keyClick(widget, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(dialogs_->import_folders.size(), 1);
  QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(dialogs_->export_suggestions.size(), 1);
  QVERIFY(std::filesystem::exists("out.tsv"));
  QTest::keyClick(widget, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(Menu().window());
  QVERIFY(Menu().window()->isVisible());
  // The keys reached no box as text.
  for (auto* edit : form.findChildren<QLineEdit*>()) {
    // The search may also find text boxes of the knowledge window, if that is a child of the form,
    // and those are not the subject here.
    if (edit->window() != &form) continue;
    QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
  }
}

void KnowledgeWindowTest::oneKnowledgeWindowPerMainWindow() {
  Open();
  KnowledgeWindow& first = OpenKnowledge();
  QCOMPARE(first.windowTitle(), QStringLiteral("Orvanel Knowledge"));
  QVERIFY(first.isWindow());
  QVERIFY(!first.isModal());
  first.close();
  // Compares addresses: closing must only hide the window, and the action must show the same
  // object again. If closing deleted it, the reference would dangle.
  QCOMPARE(&OpenKnowledge(), &first);
  QVERIFY(first.isVisible());
  QVERIFY(first.header->text().contains(
      QString::fromStdString(std::filesystem::current_path().string())));
}

// ---- The tabs ----

void KnowledgeWindowTest::historyTabShowsEveryRecord() {
  Open();
  KnowledgeWindow& window = OpenKnowledge();
  // The columns are index, input, response, rating, alternate and ID. The rating is shown as a
  // word, so kGood reads "good", and a record without an alternate shows an empty cell.
  const QList<QStringList> expected = {
      {"0", "hello there", "hi", "good", "", "100"},
      {"1", "my colour is green", "nice", "fair", "i like green", "100"},
      {"2", "i like tea", "ok", "neutral", "i like tea too", "100"},
      {"3", "what is your name", "orvanel", "poor", "", "100"},
      {"4", "goodbye", "bye", "bad", "see you", "100"},
  };
  QCOMPARE(Rows(window.historyModel()), expected);
  QCOMPARE(window.historyCount->text(), QStringLiteral("5 of 5 records"));
  QCOMPARE(Column(window.historyModel(), 0).size(), 5);
  QCOMPARE(
      window.historyModel()->headerData(5, Qt::Horizontal, Qt::DisplayRole),
      QVariant(QStringLiteral("ID")));
}

// The text columns share what the short ones leave, so a one-digit ID does
// not take the room the sentences need; the short values show whole.
void KnowledgeWindowTest::sentencesGetTheRoomAndShortValuesShowWhole() {
  Open({{"my colour is green", "nice", "i like green", kNeutral}});
  // After Open(), because the words are looked up in the dictionary that the fixture wrote, and
  // before the knowledge window is opened, so that the rules are there to be listed.
  WriteThreeRules();
  KnowledgeWindow& window = OpenKnowledge();
  window.show();
  // Column widths are final only once the window is on screen and laid out.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const struct {
    QTableView* view;
    QList<int> text_columns;
    QList<int> short_columns;
  } tables[] = {
      {window.historyView,
       {ui::HistoryModel::kInput, ui::HistoryModel::kResponse,
        ui::HistoryModel::kAlternate},
       {ui::HistoryModel::kIndex, ui::HistoryModel::kRating,
        ui::HistoryModel::kID}},
      {window.rulesView,
       {ui::RulesModel::kPattern, ui::RulesModel::kTemplate},
       {ui::RulesModel::kIndex, ui::RulesModel::kStrength}},
  };
  for (const auto& table : tables) {
    // A page that is not the current tab may not have been laid out yet, so each table is brought
    // to the front, and the wait of 0 ms lets the pending layout events run before anything is
    // measured.
    window.tabs->setCurrentWidget(table.view->parentWidget());
    QTest::qWait(0);
    const QHeaderView* header = table.view->horizontalHeader();
    const QAbstractItemModel* model = table.view->model();
    // Collects the widest of the short columns first, since the text columns are measured against
    // it at the end.
    int widest_short = 0;
    for (const int column : table.short_columns) {
      widest_short = std::max(widest_short, header->sectionSize(column));
      // The heading is added to the cells, because a column wide enough for "0" could still cut
      // its own title.
      const QStringList cells =
          Column(model, column)
          << model->headerData(column, Qt::Horizontal).toString();
      for (const QString& cell : cells) {
        // Strictly wider than the text, as a cell also needs some margin around it.
        QVERIFY2(
            header->sectionSize(column) >
                table.view->fontMetrics().horizontalAdvance(cell),
            qPrintable(
                QStringLiteral("column %1 cuts \"%2\"").arg(column).arg(cell)));
      }
    }
    int used = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
      used += header->sectionSize(column);
    }
    // All widths together must fill the view exactly: more would need a horizontal scroll bar,
    // less would leave an empty strip.
    QCOMPARE(used, table.view->viewport()->width());
    for (const int column : table.text_columns) {
      QVERIFY2(header->sectionSize(column) > widest_short,
               qPrintable(QStringLiteral("text column %1 is %2 px wide")
                              .arg(column)
                              .arg(header->sectionSize(column))));
    }
  }
}

void KnowledgeWindowTest::
    rulesTabShowsReadableRulesSortableByStrengthAndIndex() {
  Open();
  WriteThreeRules();
  KnowledgeWindow& window = OpenKnowledge();
  const QList<QStringList> expected = {
      {"0", "my colour is *4", "i like <4>", "2"},
      {"1", "i like *3", "i like <3> too", "7"},
      {"2", "hello *2", "hi", "-1"},
  };
  // Before any sort is asked for, the rules stand in the order of the file.
  QCOMPARE(Rows(window.rulesProxy()), expected);

  const struct {
    int column;
    Qt::SortOrder order;
    QStringList indexes;
  } kSorts[] = {
      {ui::RulesModel::kStrength, Qt::DescendingOrder, {"1", "0", "2"}},
      {ui::RulesModel::kStrength, Qt::AscendingOrder, {"2", "0", "1"}},
      {ui::RulesModel::kIndex, Qt::DescendingOrder, {"2", "1", "0"}},
      {ui::RulesModel::kIndex, Qt::AscendingOrder, {"0", "1", "2"}},
  };
  for (const auto& sort : kSorts) {
    window.rulesView->sortByColumn(sort.column, sort.order);
    QCOMPARE(Column(window.rulesProxy(), ui::RulesModel::kIndex), sort.indexes);
  }
}

void KnowledgeWindowTest::historyFilterKeepsRowsHoldingEveryWord_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("indexes");
  QTest::newRow("word in the input") << "tea" << QStringList{"2"};
  QTest::newRow("part of a word, any case") << "GREE" << QStringList{"1"};
  QTest::newRow("word in the alternate") << "see" << QStringList{"4"};
  QTest::newRow("word in the response") << "orvanel" << QStringList{"3"};
  QTest::newRow("in several records") << "i like" << QStringList{"1", "2"};
  // Record 2 holds "like" but not "green", so only record 1 stays. The row above differs in that
  // both of its words are in records 1 and 2.
  QTest::newRow("every word must be there") << "like green" << QStringList{"1"};
  // No match gives an empty list, unlike the row of blanks, which contains no word to look for and
  // so excludes nothing.
  QTest::newRow("a word no record holds") << "zebra" << QStringList{};
  QTest::newRow("blanks only show all")
      << "   " << QStringList{"0", "1", "2", "3", "4"};
}

void KnowledgeWindowTest::historyFilterKeepsRowsHoldingEveryWord() {
  QFETCH(QString, typed);
  QFETCH(QStringList, indexes);
  Open();
  KnowledgeWindow& window = OpenKnowledge();
  // Set up before the text is typed, so that a filter which finishes at once is still counted.
  QSignalSpy finished(window.historyModel(), &ui::HistoryModel::FilterFinished);
  window.historyFilter->setText(typed);
  // wait() looks for a new signal only, so without the size check it would run into the time limit
  // when the signal had already come.
  QVERIFY(finished.size() > 0 || finished.wait(kWaitMs));
  QVERIFY(WaitForFilter(window));
  QCOMPARE(Column(window.historyModel(), 0), indexes);
  QVERIFY(!window.filterProgress->isVisible());
  // Clearing the box shows every record again.
  window.historyFilter->clear();
  // Checked without waiting: clearing the box has to bring the rows back at once, not after
  // another pass over the history.
  QCOMPARE(window.historyModel()->rowCount(), 5);
}

void KnowledgeWindowTest::historyFilterCanBeCancelled() {
  // Enough records that the filter is still running when Cancel comes.
  WriteFixture(kFiveRecords, {"x y", "z", "x y"}, 400000);
  // The empty list keeps Open() from replacing the large history just written.
  Open({});
  KnowledgeWindow& window = OpenKnowledge();
  QSignalSpy finished(window.historyModel(), &ui::HistoryModel::FilterFinished);
  window.historyFilter->setText(QStringLiteral("tea"));
  // No events are handled between typing and this check, so the filter must be going on past the
  // call to setText().
  QVERIFY(window.historyModel()->FilterRunning());
  QVERIFY(window.cancelFilter->isVisibleTo(&window));
  Click(window.cancelFilter);
  QVERIFY(finished.size() > 0 || finished.wait(kWaitMs));
  // The first argument of the signal tells a cancelled run, true, from one that reached its end.
  QCOMPARE(finished.last().at(0).toBool(), true);
  QVERIFY(!window.historyModel()->FilterRunning());
  // All rows stay; the filter can be run again to its end.
  QCOMPARE(window.historyModel()->rowCount(), 400005);
  // The trailing blank makes the text differ from what the box already holds. Setting the same
  // text again would send no change signal and start no filter, while the word looked for is still
  // "tea".
  window.historyFilter->setText(QStringLiteral("tea "));
  QVERIFY(WaitForFilter(window));
  QCOMPARE(Column(window.historyModel(), 0), QStringList{"2"});
}

void KnowledgeWindowTest::rulesFilterKeepsMatchingRules() {
  Open();
  WriteThreeRules();
  KnowledgeWindow& window = OpenKnowledge();
  const struct {
    const char* typed;
    QStringList indexes;
  } kCases[] = {
      {"colour", {"0"}},   {"like", {"0", "1"}}, {"too", {"1"}},
      {"hello hi", {"2"}}, {"zebra", {}},        {"", {"0", "1", "2"}},
  };
  for (const auto& c : kCases) {
    window.rulesFilter->setText(QString::fromUtf8(c.typed));
    // Unlike the history filter, this one is checked right after the text is set, with no wait.
    QCOMPARE(Column(window.rulesProxy(), 0), c.indexes);
  }
}

// ---- Forget ----

void KnowledgeWindowTest::forgetTwoRowsKeepsTheOthersInOrder() {
  Open();
  // Read before anything is forgotten, so that the remaining records can be compared whole with
  // what they were.
  const std::vector<HistoryRecord> before = ReadHistoryFile();
  KnowledgeWindow& window = OpenKnowledge();
  QVERIFY(!window.forgetButton->isEnabled());
  // Two rows that do not touch: records 0, 2 and 4 must close up around both gaps, becoming 0, 1
  // and 2.
  SelectHistoryRows(window, {1, 3});
  QVERIFY(window.forgetButton->isEnabled());
  Click(window.forgetButton);

  QCOMPARE(dialogs_->questions.size(), 1);
  QVERIFY(
      dialogs_->questions[0].startsWith(QStringLiteral("Forget 2 records?")));
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  const std::vector<HistoryRecord> after = ReadHistoryFile();
  QCOMPARE(after.size(), size_t{3});
  QVERIFY(after[0] == before[0]);
  QVERIFY(after[1] == before[2]);
  QVERIFY(after[2] == before[4]);
  QCOMPARE(Column(window.historyModel(), 1),
           QStringList({"hello there", "i like tea", "goodbye"}));
  // The brain reopened its history: the next Add To History lands after
  // the three.
  form_->brain()->AddToHistory("one more", "fine", "", kGood, 100);
  // Three kept and one added. Had the brain gone on writing to the file it held before, the new
  // record would be missing here.
  QCOMPARE(ReadHistoryFile().size(), size_t{4});

#ifdef ORVANEL_CLI_PATH
  form_.reset();  // the tool checks the files the window left
  QVERIFY2(QFileInfo::exists(QStringLiteral(ORVANEL_CLI_PATH)),
           "orvanel-cli is not built");
  QProcess check;
  // The tool inherits the working directory of the test and so checks the files left there. Its
  // exit code must be 0, and its output becomes the failure text.
  check.start(QStringLiteral(ORVANEL_CLI_PATH), {QStringLiteral("check")});
  QVERIFY(check.waitForFinished(kWaitMs));
  QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
#endif
}

void KnowledgeWindowTest::forgetDeclinedChangesNothing() {
  Open();
  const std::string before = ReadFileText("orvanel.hst");
  KnowledgeWindow& window = OpenKnowledge();
  SelectHistoryRows(window, {0});
  dialogs_->confirm = false;
  Click(window.forgetButton);
  QCOMPARE(dialogs_->questions.size(), 1);
  QVERIFY(
      dialogs_->questions[0].startsWith(QStringLiteral("Forget 1 record?")));
  // The whole content is compared, so even a rewrite that kept five records but changed a byte
  // would fail.
  QVERIFY(ReadFileText("orvanel.hst") == before);
  QCOMPARE(window.historyModel()->rowCount(), 5);
}

void KnowledgeWindowTest::forgetRefusesDamagedHistory() {
  Open();
  // A partial record at the end: the record boundaries are in doubt.
  { std::ofstream("orvanel.hst", std::ios::binary | std::ios::app) << "xyz"; }
  const std::string before = ReadFileText("orvanel.hst");
  KnowledgeWindow& window = OpenKnowledge();
  SelectHistoryRows(window, {0});
  Click(window.forgetButton);
  // The scripted answer is still yes, so the refusal comes from the state of the file, not from
  // the user. The 3 bytes named in the message are the "xyz" appended above.
  QCOMPARE(boxes_->errors.size(), 1);
  QVERIFY2(
      boxes_->errors[0].contains(QStringLiteral("partial record of 3 bytes")),
      qPrintable(boxes_->errors[0]));
  QVERIFY(
      boxes_->errors[0].startsWith(QStringLiteral("Nothing was forgotten")));
  // The stray bytes must still be there too: a refusal neither repairs nor shortens the file.
  QVERIFY(ReadFileText("orvanel.hst") == before);
  // After the refusal the brain must still have its history open, or later answers could not be
  // added.
  QVERIFY(form_->brain()->history_open());
}

// ---- Following the brain ----

void KnowledgeWindowTest::tabsFollowAddToHistory() {
  MainWindow& form = Open();
  KnowledgeWindow& window = OpenKnowledge();
  form.edtInStr->setText(QStringLiteral("a brand new sentence"));
  // Best Response comes before Add To History, so there is an exchange to store.
  Click(form.btnBest);
  Click(form.btnAddHist);
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  // No wait here: the new row must be in the tab when the click returns. It has index 5, as rows
  // count from 0.
  QCOMPARE(window.historyModel()->rowCount(), 6);
  QCOMPARE(window.historyModel()->index(5, 1).data().toString(),
           QStringLiteral("a brand new sentence"));
  QCOMPARE(window.historyCount->text(), QStringLiteral("6 of 6 records"));
}

void KnowledgeWindowTest::tabsFollowThinkAndForgetIsDisabledMeanwhile() {
  // The two records differ only in "tea" and "coffee", both in third place, which is what lets
  // Think draw a rule with a variable there: "i like *3" gives "i like <3> too".
  MainWindow& form = Open({{"i like tea", "ok", "i like tea too"},
                           {"i like coffee", "ok", "i like coffee too"}});
  KnowledgeWindow& window = OpenKnowledge();
  QCOMPARE(window.rulesProxy()->rowCount(), 0);
  // A row stays selected, so when the button is disabled below it is because of Think and not for
  // lack of a selection.
  SelectHistoryRows(window, {0});
  QVERIFY(window.forgetButton->isEnabled());
  Click(form.btnThink);
  // Think goes on after the click returns, and the next checks depend on catching it while it
  // runs.
  QVERIFY(form.IsThinking());
  QVERIFY(!window.forgetButton->isEnabled());
  QVERIFY(!Menu().importAction->isEnabled());
  // Export stays available meanwhile, in contrast to Forget and Import, which change the stored
  // records.
  QVERIFY(Menu().exportAction->isEnabled());
  QCOMPARE(window.historyModel()->rowCount(), 2);  // still readable
  QVERIFY(QTest::qWaitFor([&form] { return !form.IsThinking(); }, kWaitMs));
  QVERIFY(Menu().importAction->isEnabled());
  QVERIFY2(window.header->text().contains(
               QStringLiteral("Last Think: finished in ")),
           qPrintable(window.header->text()));
  QVERIFY(window.header->text().contains(
      QStringLiteral("rules appended 1, rescored 1")));
  // One rule was appended and one rescored, yet the table holds a single row, now with strength 2.
  QCOMPARE(Rows(window.rulesProxy()),
           QList<QStringList>({{"0", "i like *3", "i like <3> too", "2"}}));
}

void KnowledgeWindowTest::lastAnswerTabExplainsATieAndAWildDraw() {
  // Ten good answers to the same words lift both fuzzy matchers above
  // anything the random theory can draw, to the same surety.
  MainWindow& form =
      Open(std::vector<Exchange>(10, {"hi there", "hello friend", "", kGood}));
  KnowledgeWindow& window = OpenKnowledge();
  QCOMPARE(window.answerSummary->text(),
           QStringLiteral(
               "No answer yet: ask for a Best Response or a Wild Response."));
  form.edtInStr->setText(QStringLiteral("hi there"));
  Click(form.btnBest);

  // Copied now, because the Wild Response further down changes what the form shows.
  const QString surety = form.edtSurety->text();
  const QString kept = form.edtID->text();
  QCOMPARE(Column(window.answerTable->model(), 0),
           QStringList({"100", "200", "300", "4000"}));
  QCOMPARE(
      Column(window.answerTable->model(), 1),
      QStringList({"random", "fuzzy matcher", "fuzzy matcher 2", "rules"}));
  // Rows 1 and 2 are theories 200 and 300, the two that tie. Both must show the surety of the form
  // and the same answer.
  for (const int row : {1, 2}) {
    QCOMPARE(window.answerTable->item(row, 2)->text(), surety);
    QCOMPARE(window.answerTable->item(row, 3)->text(),
             QStringLiteral("hello friend"));
  }
  const QStringList marks = Column(window.answerTable->model(), 4);
  // A tie still has exactly one winner, so the mark may appear once only.
  QCOMPARE(marks.count(QStringLiteral("\u2190 kept")), 1);
  // The tie is broken at random, so the test cannot name 200 or 300 beforehand. It takes the row
  // that has the mark and compares its ID with the one in the ID box.
  QCOMPARE(
      window.answerTable
          ->item(static_cast<int>(marks.indexOf(QStringLiteral("\u2190 kept"))),
                 0)
          ->text(),
      kept);
  QCOMPARE(window.answerSummary->text(),
           QStringLiteral("Chosen: a tie at surety %1 among 200, 300, decided "
                          "at random: %2.")
               .arg(surety, kept));

  Click(form.btnWild);
  QCOMPARE(window.answerTable->rowCount(), 1);
  // The draw can fall on different theories, so only the start of the text is fixed, with the ID
  // taken from the form after the click.
  QVERIFY2(
      window.answerSummary->text().startsWith(
          QStringLiteral("Wild Response: theory %1 (").arg(form.edtID->text())),
      qPrintable(window.answerSummary->text()));
}

// ---- Import and Export ----

void KnowledgeWindowTest::importAddsRecordsAndRefreshesLists() {
  MainWindow& form = Open();
  KnowledgeWindow& window = OpenKnowledge();
  // Five lines make two records: the comment and the blank line are skipped. The first lesson
  // stops after the rating, the second also gives the optional alternate and ID.
  WriteFileText("lessons.tsv",
                "# two lessons\n"
                "how are you\tfine thanks\tgood\n"
                "\n"
                "what colour is the sky\tblue\tfair\tit is blue\t200\n");
  dialogs_->import_file = QStringLiteral("lessons.tsv");
  const int words_before = form.lbDict->count();
  Menu().importAction->trigger();
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  QCOMPARE(boxes_->messages.size(), 1);
  QVERIFY(boxes_->messages[0].startsWith(QStringLiteral("Imported 2 records")));
  const std::vector<HistoryRecord> history = ReadHistoryFile();
  // Five records from the fixture and two imported, so the last one has index 6.
  QCOMPARE(history.size(), size_t{7});
  QCOMPARE(history[6].response_id, 200);
  QCOMPARE(history[6].rating, uint8_t{kFair});
  QVERIFY(form.lbDict->count() > words_before);
  // A new word must be in the list itself, so a higher count alone is not enough.
  QVERIFY(!form.lbDict->findItems(QStringLiteral("sky"), Qt::MatchExactly)
               .isEmpty());
  QCOMPARE(window.historyModel()->rowCount(), 7);
  QCOMPARE(window.historyModel()->index(6, 4).data().toString(),
           QStringLiteral("it is blue"));
}

// The window reads the lines as they are written: the accented letter
// separates, as the tokenizer's design says, and the message says so.
void KnowledgeWindowTest::importSaysWhichLinesItDidNotReadInFull() {
  Open();
  WriteFileText("lessons.tsv",
                "how are you\tfine thanks\tgood\n"
                "caf\xc3\xa9 au lait\tyes please\tgood\n");
  dialogs_->import_file = QStringLiteral("lessons.tsv");
  Menu().importAction->trigger();
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  QCOMPARE(boxes_->messages.size(), 1);
  // The line number counts lines of the file from 1. The line is still imported, without the
  // letter that could not be read, and the message box is the only notice: no error is raised.
  QVERIFY2(boxes_->messages[0].endsWith(QString::fromUtf8(
               "\n1 line is not read in full: 1 with text that cannot be "
               "read.\nlessons.tsv:2: left out what cannot be read: "
               "'\xc3\xa9'")),
           qPrintable(boxes_->messages[0]));
  const std::vector<HistoryRecord> history = ReadHistoryFile();
  QCOMPARE(history.back().input.count, uint8_t{3});  // caf au lait
}

void KnowledgeWindowTest::importWithABadLineAddsNothing_data() {
  QTest::addColumn<QString>("bad_line");
  QTest::addColumn<QString>("problem");
  QTest::newRow("too few fields") << "only\ttwo"
                                  << "expected 3 to 5";
  QTest::newRow("unknown rating") << "a\tb\tsuperb"
                                  << "rating \"superb\"";
  // The empty fourth field stands for the alternate and keeps "x1" in fifth place, where the ID is
  // read.
  QTest::newRow("id not a number") << "a\tb\tgood\t\tx1"
                                   << "id \"x1\"";
  QTest::newRow("input without a word") << "@@\tb\tgood"
                                        << "the input yields no word";
}

void KnowledgeWindowTest::importWithABadLineAddsNothing() {
  QFETCH(QString, bad_line);
  QFETCH(QString, problem);
  MainWindow& form = Open();
  const std::string history_before = ReadFileText("orvanel.hst");
  const std::string dictionary_before = ReadFileText("orvanel.dic");
  // The bad line stands between two good ones. The first has already been read when the problem
  // shows, so the checks below prove that an import is taken as a whole or not at all.
  WriteFileText("lessons.tsv", "good morning\tmorning\tgood\n" +
                                   bad_line.toStdString() +
                                   "\nbrand new words\there\tfair\n");
  dialogs_->import_file = QStringLiteral("lessons.tsv");
  const int words_before = form.lbDict->count();
  Menu().importAction->trigger();
  QCOMPARE(boxes_->errors.size(), 1);
  const QString& error = boxes_->errors[0];
  QVERIFY2(
      error.startsWith(QStringLiteral("Nothing was imported: 1 bad line.")),
      qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("lessons.tsv:2: ") + problem),
           qPrintable(error));
  QVERIFY(ReadFileText("orvanel.hst") == history_before);
  QVERIFY(ReadFileText("orvanel.dic") == dictionary_before);
  QCOMPARE(form.lbDict->count(), words_before);
  // Looks at the dictionary in memory as well as the file: "brand" occurs only in the last line of
  // the lessons, and 0 is the answer for an unknown word.
  QCOMPARE(form.brain()->WordId("brand"), 0);
}

void KnowledgeWindowTest::exportWritesLinesImportReadsBack() {
  Open();
  dialogs_->export_file = QStringLiteral("out.tsv");
  Menu().exportAction->trigger();
  QVERIFY2(boxes_->errors.isEmpty(), qPrintable(boxes_->errors.join(u'\n')));
  QCOMPARE(boxes_->messages,
           QStringList{QStringLiteral("Exported 5 records to out.tsv.")});
  QCOMPARE(dialogs_->export_suggestions.size(), 1);
  QVERIFY(dialogs_->export_suggestions[0].endsWith(
      QStringLiteral("/orvanel-history.tsv")));
  // Each record is written with all five fields. A missing alternate leaves two tabs in a row, so
  // the ID stays in fifth place, and the count is within the 3 to 5 fields an import takes.
  QCOMPARE(ReadFileText("out.tsv"),
           std::string("hello there\thi\tgood\t\t100\n"
                       "my colour is green\tnice\tfair\ti like green\t100\n"
                       "i like tea\tok\tneutral\ti like tea too\t100\n"
                       "what is your name\torvanel\tpoor\t\t100\n"
                       "goodbye\tbye\tbad\tsee you\t100\n"));
}

void KnowledgeWindowTest::importOpensWhereTheLessonsAre() {
  const std::filesystem::path root = std::filesystem::current_path();
  // The folder must contain a lesson file, not merely exist, to stand for a place where lessons
  // are.
  const auto lessons_in = [](const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    WriteFileText((folder / "starter-lessons.tsv").string(), "a\tb\tgood\n");
  };
  lessons_in(root / "prefix/share/orvanel");
  lessons_in(root / "source/data");
  std::filesystem::create_directories(root / "build/src/app");
  std::filesystem::create_directories(root / "prefix/bin");
  std::filesystem::create_directories(root / "elsewhere/bin");
  const auto q = [&root](const char* path) {
    return QString::fromStdString((root / path).string());
  };
  // Three places the program can run from: beside an installed share folder, inside the build
  // tree, where the source data is used, and anywhere else, where the working directory remains.
  const struct {
    const char* program_dir;
    QString expected;
  } kCases[] = {
      {"prefix/bin", q("prefix/share/orvanel")},
      {"build/src/app", q("source/data")},
      {"elsewhere/bin", QString::fromStdString(root.string())},
  };
  for (const auto& c : kCases) {
    QCOMPARE(
        ui::LessonFolderFor(q(c.program_dir), q("build"), q("source/data")),
        c.expected);
  }
  // Through the menu: the dialog is asked to open in one of them.
  Open({});
  Menu().importAction->trigger();
  QCOMPARE(dialogs_->import_folders.size(), 1);
  // Which folder it is depends on where the test program lies, so only its existence is checked.
  QVERIFY(QFileInfo(dialogs_->import_folders[0]).isDir());
}

}  // namespace orvanel::testing

// Widgets, focus and shortcuts need a QApplication, which this macro creates before running the
// tests.
QTEST_MAIN(orvanel::testing::KnowledgeWindowTest)
#include "knowledge_window_test.moc"
