// The main window: its controls as designed, the data directory's lock,
// its handlers step by step, failed writes, and thinking on the worker
// thread, driven through the controls as a user would, in a fresh working
// directory per test.

#include "main_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "files/data_directory_lock.h"
#include "files/record_file.h"
#include "program_icon.h"
#include "rules/rules_theory.h"
#include "thinking_window.h"
#include "ui_test_support.h"
#include "util/errors.h"

namespace orvanel::testing {
namespace {

using ui::MainWindow;
using ui::ThinkingWindow;

constexpr int kThinkTimeoutMs = 30000;

// A pair of exchanges that Think turns into one rule, "i like <x>" ->
// "i like <x> too".
const std::vector<Exchange> kRulePair = {
    {"i like tea", "ok", "i like tea too"},
    {"i like coffee", "ok", "i like coffee too"},
};
// Copies of this exchange keep Think mining for a while (some tenths of a
// second even now that mining finds first pairs directly), so the window's
// reports and a stop can land in it: none of the pairs yields a rule.
const Exchange kFiller = {"x y", "z", "x y"};
constexpr int kLongHistoryFiller = 300000;

bool InDictionary(const std::vector<std::string>& words,
                  const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

QStringList ListItems(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

int64_t RulesFileSize() {
  std::error_code error;
  const auto size = std::filesystem::file_size("orvanel.ars", error);
  return error ? -1 : static_cast<int64_t>(size);
}

// Every entry of the working directory with its bytes (a directory's are
// empty), to show that nothing was created or changed.
std::map<std::string, std::string> DirectoryContents() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.is_directory()) {
      entries[entry.path().filename().string()];
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    entries[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return entries;
}

QString WorkingDirectory() {
  return QString::fromStdString(std::filesystem::current_path().string());
}

// The retry question's second paragraph.
const QString kRetryChoice = QStringLiteral(
    "\n\nRetry tries again once it has finished; Cancel exits without "
    "changing anything.");

// How the kernel names this process as a lock's holder: "main_window_test
// (pid 42)".
QString ThisProcess() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return QStringLiteral("%1 (pid %2)")
      .arg(QString::fromStdString(name))
      .arg(::getpid());
}

// What the window shows while the test holds the lock.
QString InUseByThisProcess() {
  return QStringLiteral("The data in %1 is in use by %2.")
             .arg(WorkingDirectory())
             .arg(ThisProcess()) +
         kRetryChoice;
}

// Makes every file operation on a path containing `file` named
// `operation` fail with an I/O error, until the test ends.
void FailIo(const std::string& file, const std::string& operation) {
  SetIoFaultHook(
      [file, operation](const std::string& path, const std::string& op) {
        return op == operation && path.find(file) != std::string::npos;
      });
}

// Sends standard error to a file while it lives.
class StderrCapture {
 public:
  StderrCapture() : saved_(::dup(2)) {
    std::FILE* file = std::tmpfile();
    file_ = file;
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() { Stop(); }

  // Restores standard error and returns what was written to it.
  std::string Stop() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
      std::rewind(file_);
      int c;
      while ((c = std::fgetc(file_)) != EOF) text_ += static_cast<char>(c);
      std::fclose(file_);
    }
    return text_;
  }

 private:
  int saved_;
  std::FILE* file_ = nullptr;
  std::string text_;
};

}  // namespace

class OrvanelUTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void windowHasDesignedCaptionPlaceAndFont();
  void resizingLeavesControlsWhereTheyWere();
  void controlsAreAsDesigned_data();
  void controlsAreAsDesigned();
  void ratingGroupStartsAtNeutralWithFiveItemsInOneColumn();
  void focusStartsInInputAndTabVisitsStopsInOrder();
  void dictionaryListShowsLoadedWordsInIdOrder();
  void damagedDictionaryStillOpensEmpty();
  void missingDictionaryBesideAHistoryWarnsOnceAndSavesNothing();

  void lockedDirectoryAsksOnceAndCancelTouchesNothing_data();
  void lockedDirectoryAsksOnceAndCancelTouchesNothing();
  void retryAsksAgainWhileBusyAndStartsOnceFree();
  void windowHoldsTheLockUntilItIsDestroyed();
  void plantedLockFileChangesNothing_data();
  void plantedLockFileChangesNothing();
  void unlockableDirectoryOpensReadOnlyAndWritesNothing();

  void addToHistoryRightAfterStartShowsConversionError();
  void addToHistoryRefusesEmptyInputOrResponse_data();
  void addToHistoryRefusesEmptyInputOrResponse();
  void addToHistoryStoresSelectedRatingIndex_data();
  void addToHistoryStoresSelectedRatingIndex();
  void addToHistoryStoresBoxesAndResetsAlternateAndRating();
  void addToHistoryThatCannotWriteSaysWhyAndKeepsBoxes_data();
  void addToHistoryThatCannotWriteSaysWhyAndKeepsBoxes();
  void bestResponseWithEmptyInputShowsAnAnswer();
  void newWordsShowInDictionaryListOnlyAtNextResponse_data();
  void newWordsShowInDictionaryListOnlyAtNextResponse();
  void bestResponseResetsAlternateAndRating();
  void bestResponseExplainsEveryTheorysSurety();
  void bestResponseExplainsATie();
  void failingBestResponseKeepsPreviousAnswer();
  void closingSavesDictionaryAndHistory_data();
  void closingSavesDictionaryAndHistory();
  void closingWithUnsavableDictionarySaysSoBeforeTheWindowGoes_data();
  void closingWithUnsavableDictionarySaysSoBeforeTheWindowGoes();

  void thinkDisablesAnswerButtonsUntilItReturns();
  void everyThinkShowsItsOwnWindowAtDesignedPlace();
  void stopBeforeThinkHasNoEffect();
  void stopDuringLongThinkEndsItEarly();
  void thinkingWindowShowsProgress();
  void closingDuringThinkWaitsAndSaves_data();
  void closingDuringThinkWaitsAndSaves();
  void failingThinkShowsErrorAndEnablesButtons();

 private:
  MainWindow& Open();
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void Type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
  }
  bool WaitForThinkToEnd() {
    return QTest::qWaitFor([this] { return !form_->IsThinking(); },
                           kThinkTimeoutMs);
  }
  void WaitForMining() {
    QVERIFY(QTest::qWaitFor(
        [this] {
          // Past gathering the candidates: the pairs are counted.
          const ThinkProgress::Snapshot progress =
              form_->brain()->progress().Read();
          return progress.phase == &RulesTheory::kMiningPhase &&
                 progress.total > 0;
        },
        kThinkTimeoutMs));
  }

  std::unique_ptr<InTempDir> dir_;
  std::unique_ptr<RecordingMessageBoxes> boxes_;
  std::unique_ptr<MainWindow> form_;
};

void OrvanelUTest::init() {
  dir_ = std::make_unique<InTempDir>();
  boxes_ = std::make_unique<RecordingMessageBoxes>();
}

void OrvanelUTest::cleanup() {
  SetIoFaultHook({});
  form_.reset();
  boxes_.reset();
  dir_.reset();
}

MainWindow& OrvanelUTest::Open() {
  form_ = std::make_unique<MainWindow>(*boxes_);
  form_->show();
  if (!QTest::qWaitForWindowExposed(form_.get())) {
    qWarning("the main window was not exposed");
  }
  return *form_;
}

// ---- The window as designed ----

void OrvanelUTest::windowHasDesignedCaptionPlaceAndFont() {
  MainWindow& form = Open();
  QCOMPARE(form.windowTitle(), QStringLiteral("Orvanel Test Program"));
  QCOMPARE(form.frameGeometry(), QRect(274, 189, 580, 389));
  QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form.font().pixelSize(), 11);
  QVERIFY(!form.windowIcon().isNull());
  QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
  QVERIFY(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::resizingLeavesControlsWhereTheyWere() {
  MainWindow& form = Open();
  std::map<QWidget*, QRect> places;
  for (QWidget* control :
       form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    places[control] = control->geometry();
  }
  const auto expect_controls_in_place = [&] {
    for (const auto& [control, place] : places) {
      QCOMPARE(control->geometry(), place);
    }
  };

  // A drag of the border: the window grows, the controls stay put.
  form.resize(900, 700);
  QTRY_COMPARE(form.size(), QSize(900, 700));
  expect_controls_in_place();
  // Shown again, the window keeps the size the user gave it.
  form.hide();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.size(), QSize(900, 700));

  // Maximise and restore.
  form.resize(580, 389);
  QTRY_COMPARE(form.size(), QSize(580, 389));
  form.showMaximized();
  QTRY_VERIFY(form.isMaximized());
  QTRY_VERIFY(form.width() > 580 && form.height() > 389);
  expect_controls_in_place();
  form.showNormal();
  QTRY_VERIFY(!form.isMaximized());
  QTRY_COMPARE(form.size(), QSize(580, 389));
  expect_controls_in_place();
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::controlsAreAsDesigned_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("place");  // labels: only the top-left counts
  QTest::addColumn<bool>("tabStop");
  QTest::addColumn<bool>("readOnly");

  const auto row = [](const char* name, const char* kind, const char* caption,
                      QRect place, bool tab_stop, bool read_only = false) {
    QTest::newRow(name) << QString::fromLatin1(kind)
                        << QString::fromLatin1(caption) << place << tab_stop
                        << read_only;
  };
  row("Bevel2", "QFrame", "", {0, 220, 397, 129}, false);
  row("Label1", "QLabel", "Dictionary:", {408, 76, 50, 13}, false);
  row("Label2", "QLabel", "Sentence In:", {8, 8, 61, 13}, false);
  row("Label4", "QLabel", "Response:", {8, 108, 51, 13}, false);
  row("Label5", "QLabel", "Alternate Response", {96, 236, 93, 13}, false);
  row("Label6", "QLabel", "Surety:", {168, 172, 33, 13}, false);
  row("Label7", "QLabel", "ID:", {68, 172, 14, 13}, false);
  row("Bevel1", "QFrame", "", {0, 4, 397, 209}, false);
  row("lbDict", "QListWidget", "", {408, 96, 161, 253}, false);
  row("edtInStr", "QLineEdit", "", {8, 28, 373, 21}, true);
  row("edtResponse", "QLineEdit", "", {8, 136, 373, 21}, false, true);
  row("RadioGroup1", "orvanel::ui::RadioGroup", "Rating", {12, 232, 73, 105},
      true);
  row("edtAlternate", "QLineEdit", "", {92, 256, 261, 21}, true);
  row("btnAddHist", "QPushButton", "Add To History", {92, 296, 125, 25}, true);
  row("btnBest", "QPushButton", "Best Response", {28, 60, 93, 25}, true);
  row("btnWild", "QPushButton", "Wild Response", {264, 60, 89, 25}, true);
  row("edtSurety", "QLineEdit", "", {208, 168, 77, 21}, false, true);
  row("edtID", "QLineEdit", "", {84, 168, 53, 21}, false, true);
  row("btnThink", "QPushButton", "Think", {408, 8, 53, 25}, true);
  row("btnQuit", "QPushButton", "Exit", {512, 8, 53, 49}, true);
  row("btnStop", "QPushButton", "Stop", {408, 44, 53, 25}, true);
}

void OrvanelUTest::controlsAreAsDesigned() {
  QFETCH(QString, kind);
  QFETCH(QString, caption);
  QFETCH(QRect, place);
  QFETCH(bool, tabStop);
  QFETCH(bool, readOnly);
  MainWindow& form = Open();

  auto* control =
      form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control != nullptr);
  QCOMPARE(control->parentWidget(), &form);
  QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
  QCOMPARE(control->font().pixelSize(), 11);

  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), place.topLeft());
    // Sized to its text, whatever face stood in for the designed one.
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(caption));
  } else {
    QCOMPARE(control->geometry(), place);
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
    QVERIFY(button->isEnabled());
    QVERIFY(button->fontMetrics().horizontalAdvance(caption) < button->width());
  }
  if (auto* box = qobject_cast<QGroupBox*>(control)) {
    QCOMPARE(box->title(), caption);
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QCOMPARE(edit->isReadOnly(), readOnly);
    QVERIFY(edit->text().isEmpty());
  }
  if (qobject_cast<ui::RadioGroup*>(control) == nullptr) {
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
  }
}

void OrvanelUTest::ratingGroupStartsAtNeutralWithFiveItemsInOneColumn() {
  MainWindow& form = Open();
  ui::RadioGroup* group = form.RadioGroup1;
  QCOMPARE(group->ItemIndex(), 2);
  const QStringList expected = {"Bad", "Poor", "Neutral", "Fair", "Good"};
  QCOMPARE(group->ItemCount(), int(expected.size()));
  for (int i = 0; i < group->ItemCount(); ++i) {
    QRadioButton* item = group->Item(i);
    QCOMPARE(item->text(), expected[i]);
    QCOMPARE(item->isChecked(), i == 2);
    QVERIFY(group->rect().contains(item->geometry()));
    if (i > 0) {
      QCOMPARE(item->x(), group->Item(0)->x());
      QVERIFY(item->y() >= group->Item(i - 1)->geometry().bottom());
    }
  }
}

void OrvanelUTest::focusStartsInInputAndTabVisitsStopsInOrder() {
  MainWindow& form = Open();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(QApplication::focusWidget(), form.edtInStr);

  const QList<QWidget*> expected = {
      form.btnBest,      form.btnWild,    form.RadioGroup1->Item(2),
      form.edtAlternate, form.btnAddHist, form.btnThink,
      form.btnQuit,      form.btnStop,    form.edtInStr};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }

  // The rating group is one stop, entered at whichever item is selected.
  form.RadioGroup1->SetItemIndex(4);
  form.btnWild->setFocus();
  QTest::keyClick(form.btnWild, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form.RadioGroup1->Item(4));
  QTest::keyClick(form.RadioGroup1->Item(4), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form.edtAlternate);
}

void OrvanelUTest::dictionaryListShowsLoadedWordsInIdOrder() {
  WriteFixture({{"zebra apple", "mango", ""}});
  MainWindow& form = Open();
  QCOMPARE(ListItems(form.lbDict), QStringList({"zebra", "apple", "mango"}));
}

void OrvanelUTest::damagedDictionaryStillOpensEmpty() {
  {
    std::FILE* file = std::fopen("orvanel.dic", "wb");
    std::fputs("too short", file);
    std::fclose(file);
  }
  MainWindow& form = Open();
  QVERIFY(boxes_->errors.isEmpty());
  QCOMPARE(form.lbDict->count(), 0);
  Type(form.edtInStr, "fresh start");
  Click(form.btnBest);
  form_.reset();
  QCOMPARE(ReadDictionaryFile(), (std::vector<std::string>{"fresh", "start"}));
}

// The history's ids named the words of the lost file: a new dictionary
// would give them to other words, so none is written.
void OrvanelUTest::missingDictionaryBesideAHistoryWarnsOnceAndSavesNothing() {
  WriteFixture({{"hello there", "hi", ""}, {"good night", "sleep well", ""}});
  std::filesystem::remove("orvanel.dic");
  const auto history = std::filesystem::file_size("orvanel.hst");
  MainWindow& form = Open();
  QCOMPARE(boxes_->errors.size(), 1);
  QVERIFY2(boxes_->errors[0].startsWith(
               "orvanel.dic is missing, but orvanel.hst holds 2 records"),
           qPrintable(boxes_->errors[0]));
  Type(form.edtInStr, "hello there");
  Click(form.btnBest);
  // With no words known, the random theory may win with an empty answer,
  // which would only be refused as not addable: give it words to add.
  form.edtResponse->setText("hi");
  Click(form.btnAddHist);
  QCOMPARE(boxes_->errors.size(), 2);  // the add says why it did not add
  QVERIFY(boxes_->errors[1].contains("orvanel.dic is missing"));
  form.close();
  form_.reset();
  QVERIFY(!std::filesystem::exists("orvanel.dic"));
  QCOMPARE(std::filesystem::file_size("orvanel.hst"), history);
}

// ---- The data directory's lock ----

void OrvanelUTest::lockedDirectoryAsksOnceAndCancelTouchesNothing_data() {
  QTest::addColumn<int>("data");
  QTest::newRow("empty directory") << 0;
  QTest::newRow("dictionary and history") << 1;
  // A window that saved would move this file aside.
  QTest::newRow("damaged dictionary") << 2;
}

void OrvanelUTest::lockedDirectoryAsksOnceAndCancelTouchesNothing() {
  QFETCH(int, data);
  if (data == 1) WriteFixture({{"hello there", "hi", "hey"}});
  if (data == 2) {
    std::ofstream("orvanel.dic") << "too short";
  }
  DataDirectoryLock holder = DataDirectoryLock::TryAcquire("");
  QVERIFY(holder.held());
  // flock binds an open file description, not a process: a second
  // descriptor of this very process is refused like another program.
  const DataDirectoryLock second = DataDirectoryLock::TryAcquire("");
  QCOMPARE(second.state(), DataDirectoryLock::State::kBusy);
  const auto before = DirectoryContents();

  form_ = std::make_unique<MainWindow>(*boxes_);  // answered Cancel

  QCOMPARE(boxes_->questions, QStringList{InUseByThisProcess()});
  QVERIFY(form_->cancelled());
  QVERIFY(form_->brain() == nullptr);
  form_.reset();
  QVERIFY(boxes_->errors.isEmpty());
  QVERIFY(boxes_->messages.isEmpty());
  QVERIFY(DirectoryContents() == before);
}

void OrvanelUTest::retryAsksAgainWhileBusyAndStartsOnceFree() {
  WriteFixture({{"zebra apple", "mango", ""}});
  DataDirectoryLock holder = DataDirectoryLock::TryAcquire("");
  QVERIFY(holder.held());
  boxes_->on_question = [this, &holder](const QString&) {
    // The first Retry finds the data still in use; the holder is done
    // before the second.
    if (boxes_->questions.size() == 2) holder.Release();
    return true;
  };

  MainWindow& form = Open();

  QCOMPARE(boxes_->questions,
           QStringList({InUseByThisProcess(), InUseByThisProcess()}));
  QVERIFY(!form.cancelled());
  QCOMPARE(ListItems(form.lbDict), QStringList({"zebra", "apple", "mango"}));
  QVERIFY(form.brain()->history_open());
  Type(form.edtInStr, "zebra");
  Click(form.btnBest);
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::windowHoldsTheLockUntilItIsDestroyed() {
  MainWindow& form = Open();
  QCOMPARE(QString::fromStdString(DataDirectoryLock::TryAcquire("").holder()),
           ThisProcess());
  // Closed, the window still has files to save and close.
  QVERIFY(form.close());
  QCOMPARE(DataDirectoryLock::TryAcquire("").state(),
           DataDirectoryLock::State::kBusy);
  form_.reset();
  QVERIFY(DataDirectoryLock::TryAcquire("").held());
  QVERIFY(boxes_->questions.isEmpty());
}

void OrvanelUTest::plantedLockFileChangesNothing_data() {
  QTest::addColumn<bool>("symlink");  // else a directory of that name
  QTest::newRow("symbolic link") << true;
  QTest::newRow("directory") << false;
}

// The lock is the directory's own: whatever lies at the name of the lock
// file of older versions is left alone and asked about by nobody.
void OrvanelUTest::plantedLockFileChangesNothing() {
  QFETCH(bool, symlink);
  WriteFixture({{"hello there", "hi", ""}});
  std::ofstream("elsewhere") << "not for the lock";
  if (symlink) {
    std::filesystem::create_symlink("elsewhere", "orvanel.lock");
  } else {
    std::filesystem::create_directory("orvanel.lock");
  }

  Open();

  QVERIFY(boxes_->questions.isEmpty());
  QVERIFY(boxes_->errors.isEmpty());
  QCOMPARE(DataDirectoryLock::TryAcquire("").state(),
           DataDirectoryLock::State::kBusy);
  form_.reset();
  std::ifstream elsewhere("elsewhere");
  QCOMPARE(std::string(std::istreambuf_iterator<char>(elsewhere), {}),
           std::string("not for the lock"));
}

// Where the lock cannot be taken, nothing could keep another writer out:
// the window says so before it writes anything, then answers but writes
// nothing, whatever is clicked.
void OrvanelUTest::unlockableDirectoryOpensReadOnlyAndWritesNothing() {
  WriteFixture({{"zebra apple", "mango", "good"}});
  const auto before = DirectoryContents();
  FailIo(std::filesystem::current_path().string(), "lock");

  MainWindow& form = Open();

  const QString reason =
      QStringLiteral("Cannot lock the data directory %1: Input/output error")
          .arg(WorkingDirectory());
  QCOMPARE(boxes_->errors,
           QStringList{reason + ". Orvanel opens the data read-only: it "
                                "answers, but adds nothing to the history, "
                                "changes no rule and saves no new word."});
  QVERIFY(boxes_->questions.isEmpty());
  boxes_->errors.clear();

  Type(form.edtInStr, "zebra quokka");
  Click(form.btnBest);
  QVERIFY(!form.edtResponse->text().isEmpty());
  QVERIFY(boxes_->errors.isEmpty());
  Click(form.btnAddHist);
  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  QVERIFY2(boxes_->errors[0].endsWith("; nothing was added."),
           qPrintable(boxes_->errors[0]));
  Click(form.btnThink);
  QVERIFY(WaitForThinkToEnd());
  QCOMPARE(boxes_->errors.size(), qsizetype(2));
  QVERIFY2(boxes_->errors[1].endsWith("; the rules were not changed."),
           qPrintable(boxes_->errors[1]));
  QVERIFY(form.close());
  form_.reset();

  QCOMPARE(boxes_->errors.size(), qsizetype(2));  // nothing more at the close
  QVERIFY(DirectoryContents() == before);
}

// ---- Add To History ----

void OrvanelUTest::addToHistoryRightAfterStartShowsConversionError() {
  MainWindow& form = Open();
  Type(form.edtInStr, "hello world");
  Type(form.edtAlternate, "nice day");
  form.RadioGroup1->SetItemIndex(4);

  Click(form.btnAddHist);

  QCOMPARE(boxes_->errors, QStringList{"'' is not a valid integer value."});
  QVERIFY(boxes_->messages.isEmpty());
  // Nothing added, nothing reset, but the words joined the dictionary.
  QCOMPARE(form.edtAlternate->text(), QStringLiteral("nice day"));
  QCOMPARE(form.RadioGroup1->ItemIndex(), 4);
  QCOMPARE(form.lbDict->count(), 0);
  QCOMPARE(form.brain()->word_list().items(),
           (std::vector<std::string>{"hello", "world", "nice", "day"}));

  // They reach the list at the next answer.
  Click(form.btnWild);
  QCOMPARE(ListItems(form.lbDict),
           QStringList({"hello", "world", "nice", "day"}));
  form_.reset();
  QVERIFY(ReadHistoryFile().empty());
}

void OrvanelUTest::addToHistoryRefusesEmptyInputOrResponse_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("response");
  QTest::addColumn<bool>("valid");
  QTest::newRow("both") << "hi there"
                        << "hello" << true;
  QTest::newRow("response only a mark") << "hi"
                                        << "!" << true;
  QTest::newRow("empty input") << ""
                               << "hello" << false;
  QTest::newRow("input without tokens") << "  ++ "
                                        << "hello" << false;
  QTest::newRow("empty response") << "hi"
                                  << "" << false;
}

void OrvanelUTest::addToHistoryRefusesEmptyInputOrResponse() {
  QFETCH(QString, input);
  QFETCH(QString, response);
  QFETCH(bool, valid);
  MainWindow& form = Open();
  Type(form.edtInStr, input);
  form.edtResponse->setText(response);  // as an answer would have left it
  form.edtID->setText("200");
  Type(form.edtAlternate, "better");
  form.RadioGroup1->SetItemIndex(0);

  Click(form.btnAddHist);

  QVERIFY(boxes_->errors.isEmpty());
  if (valid) {
    QVERIFY(boxes_->messages.isEmpty());
    QVERIFY(form.edtAlternate->text().isEmpty());
    QCOMPARE(form.RadioGroup1->ItemIndex(), 2);
  } else {
    QCOMPARE(
        boxes_->messages,
        QStringList{"Will only add to history if valid input and response"});
    QCOMPARE(form.edtAlternate->text(), QStringLiteral("better"));
    QCOMPARE(form.RadioGroup1->ItemIndex(), 0);
  }
  form_.reset();
  QCOMPARE(ReadHistoryFile().size(), valid ? size_t{1} : size_t{0});
}

void OrvanelUTest::addToHistoryStoresSelectedRatingIndex_data() {
  QTest::addColumn<int>("index");
  QTest::newRow("Bad") << 0;
  QTest::newRow("Poor") << 1;
  QTest::newRow("Neutral") << 2;
  QTest::newRow("Fair") << 3;
  QTest::newRow("Good") << 4;
}

void OrvanelUTest::addToHistoryStoresSelectedRatingIndex() {
  QFETCH(int, index);
  MainWindow& form = Open();
  Type(form.edtInStr, "how are you");
  Click(form.btnBest);
  QTest::mouseClick(form.RadioGroup1->Item(index), Qt::LeftButton);
  QCOMPARE(form.RadioGroup1->ItemIndex(), index);
  form.edtResponse->setText("fine");  // whatever the brain said
  Click(form.btnAddHist);
  form_.reset();
  const auto records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(int(records[0].rating), index);
}

void OrvanelUTest::addToHistoryStoresBoxesAndResetsAlternateAndRating() {
  MainWindow& form = Open();
  Type(form.edtInStr, "the cat sat");
  Click(form.btnBest);
  form.edtResponse->setText("a dog ran");
  form.edtID->setText("-42");
  Type(form.edtAlternate, "the cat slept");
  QTest::mouseClick(form.RadioGroup1->Item(3), Qt::LeftButton);

  Click(form.btnAddHist);
  QVERIFY(form.edtAlternate->text().isEmpty());
  QCOMPARE(form.RadioGroup1->ItemIndex(), 2);
  // New words got their ids in the order input, response, alternate.
  QCOMPARE(form.brain()->word_list().items(),
           (std::vector<std::string>{"the", "cat", "sat", "a", "dog", "ran",
                                     "slept"}));
  // The other boxes keep their texts, so a second click adds the same
  // exchange again, rated Neutral and without alternate.
  QCOMPARE(form.edtInStr->text(), QStringLiteral("the cat sat"));
  QCOMPARE(form.edtResponse->text(), QStringLiteral("a dog ran"));
  QCOMPARE(form.edtID->text(), QStringLiteral("-42"));
  Click(form.btnAddHist);
  QVERIFY(boxes_->errors.isEmpty());
  QVERIFY(boxes_->messages.isEmpty());

  Brain& brain = *form.brain();
  const Sentence input = brain.TextToSentence("the cat sat");
  const Sentence response = brain.TextToSentence("a dog ran");
  const Sentence alternate = brain.TextToSentence("the cat slept");
  form_.reset();
  const auto records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{2});
  QVERIFY(records[0].input == input);
  QVERIFY(records[0].response == response);
  QVERIFY(records[0].alternate == alternate);
  QCOMPARE(records[0].response_id, -42);
  QCOMPARE(int(records[0].rating), 3);
  HistoryRecord second = records[0];
  second.alternate = Sentence{};
  second.rating = kNeutral;
  QVERIFY(records[1] == second);
}

void OrvanelUTest::addToHistoryThatCannotWriteSaysWhyAndKeepsBoxes_data() {
  QTest::addColumn<QString>("file");      // the file the error box names
  QTest::addColumn<QString>("reason");    // in any case
  QTest::addColumn<bool>("recoverable");  // within the same run
  QTest::newRow("history write fails") << "orvanel.hst"
                                       << "Input/output error" << true;
  QTest::newRow("history not open") << "orvanel.hst"
                                    << "Is a directory" << false;
  QTest::newRow("dictionary cannot be created") << "orvanel.dic"
                                                << "Input/output error" << true;
  QTest::newRow("dictionary cannot be renamed into place")
      << "orvanel.dic"
      << "Input/output error" << true;
}

void OrvanelUTest::addToHistoryThatCannotWriteSaysWhyAndKeepsBoxes() {
  QFETCH(QString, file);
  QFETCH(QString, reason);
  QFETCH(bool, recoverable);
  const QString fault = QString::fromLatin1(QTest::currentDataTag());
  if (!recoverable) std::filesystem::create_directory("orvanel.hst");
  MainWindow& form = Open();
  Type(form.edtInStr, "the quokka smiled");
  Click(form.btnBest);  // new words: the dictionary must be saved first
  form.edtResponse->setText("it did");
  form.edtID->setText("7");
  Type(form.edtAlternate, "so it did");
  QTest::mouseClick(form.RadioGroup1->Item(4), Qt::LeftButton);
  const QString surety = form.edtSurety->text();
  if (fault == "history write fails") FailIo("orvanel.hst", "write");
  if (fault.startsWith("dictionary cannot be created")) {
    FailIo("orvanel.dic", "open");
  }
  if (fault.startsWith("dictionary cannot be renamed")) {
    FailIo("orvanel.dic", "rename");
  }

  Click(form.btnAddHist);

  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  const QString error = boxes_->errors[0];
  QVERIFY2(error.contains(file), qPrintable(error));
  QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral(" added")), qPrintable(error));
  QVERIFY2(error.endsWith(u'.'), qPrintable(error));
  QVERIFY(boxes_->messages.isEmpty());
  QCOMPARE(form.edtInStr->text(), QStringLiteral("the quokka smiled"));
  QCOMPARE(form.edtResponse->text(), QStringLiteral("it did"));
  QCOMPARE(form.edtID->text(), QStringLiteral("7"));
  QCOMPARE(form.edtSurety->text(), surety);
  QCOMPARE(form.edtAlternate->text(), QStringLiteral("so it did"));
  QCOMPARE(form.RadioGroup1->ItemIndex(), 4);

  if (!recoverable) return;
  // Once the cause is gone, the same click adds the exchange, once.
  SetIoFaultHook({});
  Click(form.btnAddHist);
  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  QVERIFY(form.edtAlternate->text().isEmpty());
  QCOMPARE(form.RadioGroup1->ItemIndex(), 2);
  const Sentence alternate = form.brain()->TextToSentence("so it did");
  form_.reset();
  const auto records = ReadHistoryFile();
  QCOMPARE(records.size(), size_t{1});
  QCOMPARE(int(records[0].rating), 4);
  QCOMPARE(records[0].response_id, 7);
  QVERIFY(records[0].alternate == alternate);
  QVERIFY(InDictionary(ReadDictionaryFile(), "quokka"));
}

// ---- Best and Wild ----

void OrvanelUTest::bestResponseWithEmptyInputShowsAnAnswer() {
  MainWindow& form = Open();
  Click(form.btnBest);
  QVERIFY(boxes_->errors.isEmpty());
  bool surety_is_number = false;
  bool id_is_number = false;
  form.edtSurety->text().toInt(&surety_is_number);
  const int id = form.edtID->text().toInt(&id_is_number);
  QVERIFY(surety_is_number);
  QVERIFY(id_is_number);
  QCOMPARE(form.edtSurety->text(), QString::number(form.brain()->surety()));
  QCOMPARE(id, form.brain()->response_id());
  QCOMPARE(form.edtResponse->text().toStdString(),
           form.brain()->SentenceToText(form.brain()->response()));
}

void OrvanelUTest::newWordsShowInDictionaryListOnlyAtNextResponse_data() {
  QTest::addColumn<bool>("wild");
  QTest::newRow("Best Response") << false;
  QTest::newRow("Wild Response") << true;
}

void OrvanelUTest::newWordsShowInDictionaryListOnlyAtNextResponse() {
  QFETCH(bool, wild);
  WriteFixture({{"old", "words", ""}});
  MainWindow& form = Open();
  QPushButton* answer = wild ? form.btnWild : form.btnBest;
  QCOMPARE(ListItems(form.lbDict), QStringList({"old", "words"}));

  Type(form.edtInStr, "brand new words");
  Click(answer);
  QCOMPARE(ListItems(form.lbDict), QStringList({"old", "words"}));
  QVERIFY(form.brain()->WordId("brand") > 0);

  const int known = form.brain()->word_list().Count();
  Type(form.edtInStr, "old words");  // no new word this time
  Click(answer);
  QCOMPARE(form.lbDict->count(), known);
  QCOMPARE(form.lbDict->item(2)->text(), QStringLiteral("brand"));
  QCOMPARE(form.lbDict->item(3)->text(), QStringLiteral("new"));
}

void OrvanelUTest::bestResponseResetsAlternateAndRating() {
  MainWindow& form = Open();
  Type(form.edtAlternate, "something better");
  QTest::mouseClick(form.RadioGroup1->Item(0), Qt::LeftButton);
  Click(form.btnBest);
  QVERIFY(form.edtAlternate->text().isEmpty());
  QCOMPARE(form.RadioGroup1->ItemIndex(), 2);
  Type(form.edtAlternate, "something better");
  QTest::mouseClick(form.RadioGroup1->Item(4), Qt::LeftButton);
  Click(form.btnWild);
  QVERIFY(form.edtAlternate->text().isEmpty());
  QCOMPARE(form.RadioGroup1->ItemIndex(), 2);
}

void OrvanelUTest::bestResponseExplainsEveryTheorysSurety() {
  MainWindow& form = Open();
  Type(form.edtInStr, "what do you think");
  Click(form.btnBest);
  // With no history and no rules only the random theory is above zero, so
  // it answers alone: one line per theory and no word of a tie.
  const QStringList lines = form.edtSurety->toolTip().split('\n');
  const auto& theorizers = form.brain()->theorizers();
  QCOMPARE(lines.size(), qsizetype(theorizers.size()) + 1);
  QCOMPARE(lines[0], QStringLiteral("What each theory said:"));
  int answered = 0;
  for (size_t i = 0; i < theorizers.size(); ++i) {
    const QString line = lines[qsizetype(i) + 1];
    QVERIFY2(
        line.startsWith(QStringLiteral("%1 (id %2): surety %3")
                            .arg(QString::fromUtf8(theorizers[i]->ShortName()))
                            .arg(theorizers[i]->id())
                            .arg(theorizers[i]->surety())),
        qPrintable(line));
    if (line.endsWith(QStringLiteral("(answered)"))) {
      ++answered;
      QCOMPARE(theorizers[i]->id(), form.brain()->response_id());
      QCOMPARE(theorizers[i]->surety(), form.brain()->surety());
    }
  }
  QCOMPARE(answered, 1);

  // A wild answer runs no race, so there is nothing to explain.
  Click(form.btnWild);
  QVERIFY(form.edtSurety->toolTip().isEmpty());
}

void OrvanelUTest::bestResponseExplainsATie() {
  // Ten good answers to the same words lift both fuzzy matchers above
  // anything the random theory can draw (at most 120), to the same surety.
  WriteFixture(std::vector<Exchange>(
      10, Exchange{"hi there", "hello friend", "", kGood}));
  MainWindow& form = Open();
  Type(form.edtInStr, "hi there");
  Click(form.btnBest);

  const ResponseExplanation& why = form.brain()->explanation();
  QVERIFY(why.Tie());
  QVERIFY(why.TiedIds() == (std::vector<int32_t>{200, 300}));
  QVERIFY(why.Kept() != nullptr);
  QCOMPARE(QString::number(why.Kept()->id), form.edtID->text());
  // The window completed the explanation: every theory's answer is there,
  // the fuzzy matchers' in words.
  for (const TheoryAnswer& theory : why.theories) {
    QVERIFY2(theory.answer.has_value(), theory.name.c_str());
  }
  QCOMPARE(QString::fromStdString(
               form.brain()->SentenceToText(*why.theories[1].answer)),
           QStringLiteral("hello friend"));
  QCOMPARE(QString::fromStdString(
               form.brain()->SentenceToText(*why.theories[2].answer)),
           QStringLiteral("hello friend"));

  const QStringList lines = form.edtSurety->toolTip().split('\n');
  QCOMPARE(lines.size(), qsizetype(6));
  const QString surety = form.edtSurety->text();
  QCOMPARE(lines[5], QStringLiteral("A tie among ids 200, 300 at surety %1, "
                                    "decided at random.")
                         .arg(surety));
  const QString answered = QStringLiteral("(id %1): surety %2 (answered)")
                               .arg(form.edtID->text(), surety);
  QCOMPARE(lines.filter(QStringLiteral("(answered)")).size(), qsizetype(1));
  QVERIFY2(lines.filter(answered).size() == 1,
           qPrintable(form.edtSurety->toolTip()));
  QVERIFY(lines[2].startsWith(
      QStringLiteral("fuzzy matcher (id 200): surety ") + surety));
  QVERIFY(lines[3].startsWith(
      QStringLiteral("fuzzy matcher 2 (id 300): surety ") + surety));
}

void OrvanelUTest::failingBestResponseKeepsPreviousAnswer() {
  MainWindow& form = Open();
  Type(form.edtInStr, "hello");
  Click(form.btnBest);
  const QString response = form.edtResponse->text();
  const QString id = form.edtID->text();

  std::filesystem::remove("orvanel.ars");
  std::filesystem::create_directory("orvanel.ars");  // the rules theory fails
  Type(form.edtAlternate, "typed");
  Click(form.btnBest);

  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  QVERIFY(boxes_->errors[0].contains(QStringLiteral("orvanel.ars")));
  // Reset before the failure, the boxes after it as they were.
  QVERIFY(form.edtAlternate->text().isEmpty());
  QCOMPARE(form.edtResponse->text(), response);
  QCOMPARE(form.edtID->text(), id);
}

void OrvanelUTest::closingSavesDictionaryAndHistory_data() {
  QTest::addColumn<bool>("viaExit");
  QTest::newRow("Exit") << true;
  QTest::newRow("close button") << false;
}

void OrvanelUTest::closingSavesDictionaryAndHistory() {
  QFETCH(bool, viaExit);
  MainWindow& form = Open();
  Type(form.edtInStr, "remember quokka");
  Click(form.btnBest);
  QVERIFY(!std::filesystem::exists("orvanel.dic") ||
          !InDictionary(ReadDictionaryFile(), "quokka"));

  if (viaExit) {
    Click(form.btnQuit);
  } else {
    QVERIFY(form.close());
  }
  QVERIFY(!form.isVisible());
  // Written by the close, before the window is destroyed.
  QVERIFY(InDictionary(ReadDictionaryFile(), "quokka"));
  form_.reset();  // the window is destroyed as the program ends

  QCOMPARE(std::filesystem::file_size("orvanel.dic"), uintmax_t{105002});
  QVERIFY(InDictionary(ReadDictionaryFile(), "quokka"));
  QVERIFY(std::filesystem::exists("orvanel.hst"));
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::
    closingWithUnsavableDictionarySaysSoBeforeTheWindowGoes_data() {
  QTest::addColumn<bool>("viaExit");
  QTest::newRow("Exit") << true;
  QTest::newRow("close button") << false;
}

void OrvanelUTest::closingWithUnsavableDictionarySaysSoBeforeTheWindowGoes() {
  QFETCH(bool, viaExit);
  WriteFixture({{"old", "words", ""}});
  MainWindow& form = Open();
  Type(form.edtInStr, "remember quokka");
  Click(form.btnBest);
  FailIo("orvanel.dic", "open");
  bool shown_over_window = false;
  boxes_->on_error = [&form, &shown_over_window](const QString&) {
    shown_over_window = form.isVisible();
  };

  if (viaExit) {
    Click(form.btnQuit);
  } else {
    QVERIFY(form.close());
  }

  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  const QString error = boxes_->errors[0];
  QVERIFY2(error.startsWith(QStringLiteral("The new words were not saved: ")),
           qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("orvanel.dic")), qPrintable(error));
  QVERIFY2(error.contains(QStringLiteral("Input/output error.")),
           qPrintable(error));
  QVERIFY(shown_over_window);
  QVERIFY(!form.isVisible());
  // The disk would take the words now, but destroying the window must not
  // write behind the user's back what the box said was not saved.
  SetIoFaultHook({});
  form_.reset();
  QCOMPARE(ReadDictionaryFile(), (std::vector<std::string>{"old", "words"}));
  QCOMPARE(boxes_->errors.size(), qsizetype(1));
}

// ---- Think ----

void OrvanelUTest::thinkDisablesAnswerButtonsUntilItReturns() {
  WriteFixture(kRulePair, kFiller, kLongHistoryFiller);
  MainWindow& form = Open();
  Click(form.btnThink);
  QVERIFY(form.IsThinking());
  QVERIFY(!form.btnBest->isEnabled());
  QVERIFY(!form.btnWild->isEnabled());
  QVERIFY(!form.btnAddHist->isEnabled());
  QVERIFY(form.btnThink->isEnabled());
  QVERIFY(form.btnStop->isEnabled());
  QVERIFY(form.btnQuit->isEnabled());
  // The window stays responsive; a second Think is not started.
  QPointer<ThinkingWindow> thinking = form.thinking_window();
  Click(form.btnThink);
  QCOMPARE(form.thinking_window(), thinking.data());

  Click(form.btnStop);
  QVERIFY(WaitForThinkToEnd());
  QVERIFY(form.btnBest->isEnabled());
  QVERIFY(form.btnWild->isEnabled());
  QVERIFY(form.btnAddHist->isEnabled());
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::everyThinkShowsItsOwnWindowAtDesignedPlace() {
  WriteFixture(kRulePair);
  MainWindow& form = Open();
  QList<QPointer<ThinkingWindow>> windows;
  for (int i = 0; i < 5; ++i) {
    Click(form.btnThink);
    QVERIFY(form.thinking_window() != nullptr);
    QVERIFY(!windows.contains(form.thinking_window()));
    windows << form.thinking_window();
    QVERIFY(form.thinking_window()->isVisible());
    QCOMPARE(form.thinking_window()->frameGeometry(), QRect(385, 286, 141, 84));
    QCOMPARE(form.thinking_window()->windowTitle(),
             QStringLiteral("Thinking..."));
    QVERIFY(form.thinking_window()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form.thinking_window()->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form.thinking_window()->parentWidget(), &form);
    QCOMPARE(form.thinking_window()->windowIcon().pixmap(32, 32).toImage(),
             form.windowIcon().pixmap(32, 32).toImage());
    // Whatever the user does to this one, the next starts at home again.
    form.thinking_window()->move(10, 10);
    QVERIFY(WaitForThinkToEnd());
    QVERIFY(!form.thinking_window()->isVisible());
  }
  QVERIFY(boxes_->errors.isEmpty());
  QCOMPARE(RulesFileSize(), int64_t{126});
}

void OrvanelUTest::stopBeforeThinkHasNoEffect() {
  WriteFixture(kRulePair);
  MainWindow& form = Open();
  Click(form.btnStop);
  Click(form.btnThink);
  QVERIFY(WaitForThinkToEnd());
  QVERIFY(boxes_->errors.isEmpty());
  // The rule was mined and rescored: Think ran to its end.
  QCOMPARE(RulesFileSize(), int64_t{126});
  QCOMPARE(form.brain()->progress().Read().Count(RulesTheory::kRulesRescored),
           int64_t{1});
  QVERIFY(form.brain()->last_think().has_value());
  QCOMPARE(form.brain()->last_think()->end, ThinkReport::End::kFinished);
  QCOMPARE(form.brain()->last_think()->Count(RulesTheory::kRulesAppended),
           int64_t{1});
  QCOMPARE(form.brain()->last_think()->Count(RulesTheory::kRulesRescored),
           int64_t{1});
}

void OrvanelUTest::stopDuringLongThinkEndsItEarly() {
  WriteFixture(kRulePair, kFiller, kLongHistoryFiller);
  MainWindow& form = Open();
  Click(form.btnThink);
  WaitForMining();
  QVERIFY(form.thinking_window()->RzLabel1->IsBlinking());
  Click(form.btnStop);
  QVERIFY(WaitForThinkToEnd());

  const ThinkProgress::Snapshot progress = form.brain()->progress().Read();
  QCOMPARE(progress.phase, &RulesTheory::kMiningPhase);
  QVERIFY(form.brain()->last_think().has_value());
  QCOMPARE(form.brain()->last_think()->end, ThinkReport::End::kStopped);
  QVERIFY(progress.done < progress.total);
  QCOMPARE(progress.Count(RulesTheory::kRulesRescored), int64_t{0});
  // The rules file holds whole records only: mining appends its rules in
  // the order of their first pairs once it has found them, so a stop while
  // it looks leaves none, and one after leaves the pair's one rule.
  const int64_t rules_size = RulesFileSize();
  QVERIFY2(rules_size == 0 || rules_size == 126,
           qPrintable(QString::number(rules_size)));
  QCOMPARE(progress.Count(RulesTheory::kRulesAppended), rules_size / 126);
  QVERIFY(!form.thinking_window()->isVisible());
  QVERIFY(form.btnBest->isEnabled());
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::thinkingWindowShowsProgress() {
  WriteFixture(kRulePair, kFiller, kLongHistoryFiller);
  MainWindow& form = Open();
  Click(form.btnThink);
  QProgressBar* bar = form.thinking_window()->progressBar;
  // While Think runs the tooltip names the phase in the rules theory's own
  // words with its counts (mining may count no pair done before it ends,
  // so the bar itself may stay empty), then the rules so far.
  const auto names_a_phase = [bar] {
    const QString tip = bar->toolTip();
    return tip.startsWith(QStringLiteral("Mining pairs: ")) ||
           tip.startsWith(QStringLiteral("Rescoring rules: "));
  };
  QVERIFY2(QTest::qWaitFor(names_a_phase, kThinkTimeoutMs),
           qPrintable(bar->toolTip()));
  QVERIFY2(bar->toolTip().contains(QStringLiteral(" of ")),
           qPrintable(bar->toolTip()));
  QVERIFY2(bar->toolTip().contains(QStringLiteral("\nRules appended: ")),
           qPrintable(bar->toolTip()));
  // Inside the client area, under the label, which stays where it was put.
  QCOMPARE(form.thinking_window()->RzLabel1->pos(), QPoint(20, 16));
  QVERIFY(bar->y() > form.thinking_window()->RzLabel1->geometry().bottom());
  QVERIFY(form.thinking_window()->rect().contains(bar->geometry()));
  Click(form.btnStop);
  QVERIFY(WaitForThinkToEnd());
}

void OrvanelUTest::closingDuringThinkWaitsAndSaves_data() {
  QTest::addColumn<bool>("viaExit");
  QTest::newRow("Exit") << true;
  QTest::newRow("close button") << false;
}

void OrvanelUTest::closingDuringThinkWaitsAndSaves() {
  QFETCH(bool, viaExit);
  WriteFixture(kRulePair, kFiller, kLongHistoryFiller);
  MainWindow& form = Open();
  Type(form.edtInStr, "platypus");
  Click(form.btnBest);
  Click(form.btnThink);
  WaitForMining();

  if (viaExit) {
    Click(form.btnQuit);
  } else {
    QVERIFY(form.close());
  }
  // Closing waited for Think to return.
  QVERIFY(!form.IsThinking());
  QVERIFY(!form.isVisible());
  QVERIFY(!form.thinking_window()->isVisible());
  form_.reset();

  QVERIFY(InDictionary(ReadDictionaryFile(), "platypus"));
  QCOMPARE(ReadHistoryFile().size(), size_t{kLongHistoryFiller + 2});
  QCOMPARE(RulesFileSize() % 126, int64_t{0});
  QVERIFY(boxes_->errors.isEmpty());
}

void OrvanelUTest::failingThinkShowsErrorAndEnablesButtons() {
  WriteFixture(kRulePair);
  std::filesystem::create_directory("orvanel.ars");  // cannot be opened
  MainWindow& form = Open();
  Click(form.btnThink);
  QVERIFY(WaitForThinkToEnd());
  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  QVERIFY(boxes_->errors[0].contains(QStringLiteral("orvanel.ars")));
  QVERIFY(boxes_->errors[0].endsWith(u'.'));
  QVERIFY(!form.thinking_window()->isVisible());
  QVERIFY(form.btnBest->isEnabled());
  QVERIFY(form.btnWild->isEnabled());
  QVERIFY(form.btnAddHist->isEnabled());

  // The program goes on: after the cause is gone, Think works again.
  std::filesystem::remove("orvanel.ars");
  Click(form.btnThink);
  QVERIFY(WaitForThinkToEnd());
  QCOMPARE(boxes_->errors.size(), qsizetype(1));
  QCOMPARE(RulesFileSize(), int64_t{126});
}

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::OrvanelUTest)
#include "main_window_test.moc"
