// The shared keys from every Orvanel window: Knowledge..., Learning...,
// Import..., Export... and Conversation... each trigger once with the focus in
// every box of the main window, the knowledge window and the conversation
// window (the main window shown or hidden, as with --chat), and reach no box as
// text. The main window's own controls keep their keys to themselves.

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "conversation_window.h"
#include "knowledge_dialogs.h"
#include "knowledge_menu.h"
#include "knowledge_window.h"
#include "main_window.h"
#include "ui_test_support.h"

namespace orvanel::testing {
namespace {

using ui::MainWindow;

// Cancels every dialog, so Import... and Export... do nothing more.
class CancellingDialogs : public ui::KnowledgeDialogs {
 public:
  bool Confirm(QWidget*, const QString&) override { return false; }
  QString ChooseImportFile(QWidget*, const QString&) override {
    ++chosen;
    return {};
  }
  QString ChooseExportFile(QWidget*, const QString&) override {
    ++chosen;
    return {};
  }
  QString ChooseImageFile(QWidget*, const QString&) override {
    ++chosen;
    return {};
  }
  int chosen = 0;
};

struct Key {
  const char* action;
  Qt::Key key;
};
constexpr Key kSharedKeys[] = {
    {"actKnowledge", Qt::Key_K},    {"actLearning", Qt::Key_L},
    {"actImport", Qt::Key_O},       {"actExport", Qt::Key_S},
    {"actConversation", Qt::Key_C},
};

// The boxes of `window` that take the focus now (a box that hands its
// focus to another counts as that one).
QList<QWidget*> FocusableBoxes(QWidget* window) {
  QList<QWidget*> boxes;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy() && w->isVisibleTo(window) && w->isEnabled()) {
      boxes << w;
    }
  }
  return boxes;
}

// Brings every tab page that holds `box` to the front: Learning... turns
// the knowledge window to its Learning tab, hiding the other tabs' boxes.
void Reveal(QWidget* box) {
  for (QWidget* w = box; w && !w->isWindow(); w = w->parentWidget()) {
    if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget())) {
      pages->setCurrentWidget(w);
    }
  }
}

// The text of every line edit of `window`, spin boxes' included.
QStringList EditTexts(QWidget* window) {
  QStringList texts;
  for (auto* edit : window->findChildren<QLineEdit*>()) {
    if (edit->window() != window) continue;
    texts << edit->objectName() + u'=' + edit->text();
  }
  texts.sort();  // the order of the children changes as tabs turn
  return texts;
}

}  // namespace

class ShortcutTableTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void sharedKeysWorkInEveryWindowAndBox_data();
  void sharedKeysWorkInEveryWindowAndBox();

 private:
  QWidget* OpenWindow(const QString& which);

  QTemporaryDir settings_dir_;
  std::unique_ptr<InTempDir> dir_;
  std::unique_ptr<RecordingMessageBoxes> boxes_;
  CancellingDialogs dialogs_;
  std::unique_ptr<MainWindow> form_;
};

void ShortcutTableTest::init() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     settings_dir_.path());
  dir_ = std::make_unique<InTempDir>();
  boxes_ = std::make_unique<RecordingMessageBoxes>();
  form_ = std::make_unique<MainWindow>(*boxes_);
  form_->knowledge()->SetDialogs(dialogs_);
}

void ShortcutTableTest::cleanup() {
  form_.reset();
  boxes_.reset();
  dir_.reset();
}

QWidget* ShortcutTableTest::OpenWindow(const QString& which) {
  if (which == u"main") {
    form_->show();
    return form_.get();
  }
  if (which == u"knowledge") {
    form_->show();
    form_->knowledge()->knowledgeAction->trigger();
    return form_->knowledge()->window();
  }
  if (which == u"learning") {
    form_->show();
    form_->knowledge()->learningAction->trigger();
    return form_->knowledge()->window();
  }
  if (which == u"conversation") form_->show();
  return form_->OpenConversation();  // "chat": the main window hidden
}

void ShortcutTableTest::sharedKeysWorkInEveryWindowAndBox_data() {
  QTest::addColumn<QString>("window");
  for (const char* window :
       {"main", "knowledge", "learning", "conversation", "chat"}) {
    QTest::newRow(window) << QString::fromUtf8(window);
  }
}

void ShortcutTableTest::sharedKeysWorkInEveryWindowAndBox() {
  QFETCH(QString, window);
  QWidget* target = OpenWindow(window);
  QVERIFY(target);
  QCOMPARE(form_->isVisible(), window != u"chat");
  const QList<QWidget*> boxes = FocusableBoxes(target);
  QVERIFY(boxes.size() >= 3);
  const QStringList texts = EditTexts(target);
  for (const Key& key : kSharedKeys) {
    auto* action = form_->findChild<QAction*>(QString::fromUtf8(key.action));
    QVERIFY2(action, key.action);
    QSignalSpy triggered(action, &QAction::triggered);
    for (QWidget* box : boxes) {
      const QString where = QString::fromUtf8(key.action) +
                            QStringLiteral(" in ") + box->objectName();
      target->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(target));
      Reveal(box);
      box->setFocus();
      QTRY_COMPARE(QApplication::focusWidget(), box);
      const qsizetype before = triggered.size();
      QTest::keyClick(box, key.key, Qt::ControlModifier | Qt::ShiftModifier);
      QVERIFY2(triggered.size() == before + 1, qPrintable(where));
    }
  }
  // No key reached a box as text.
  QCOMPARE(EditTexts(target), texts);
  QVERIFY(dialogs_.chosen > 0);
  QVERIFY(boxes_->errors.isEmpty());
}

}  // namespace orvanel::testing

QTEST_MAIN(orvanel::testing::ShortcutTableTest)
#include "shortcut_table_test.moc"
