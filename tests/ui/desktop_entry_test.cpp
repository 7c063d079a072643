// The menu entry, read as a desktop reads it: its own Exec opens the
// conversation window, its one action "Test window" the main window, both
// on the per-user data folder; each Exec line is a command line the
// program's start accepts and understands so.

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <sstream>
#include <string>
#include <vector>

#include "start_options.h"

namespace orvanel::testing {
namespace {

using Group = QMap<QString, QString>;

// The groups of a desktop entry file, by name, each its keys and values.
QMap<QString, Group> ReadDesktopEntry(const QString& path) {
  QMap<QString, Group> groups;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
  QString group;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      group = line.mid(1, line.size() - 2);
      groups[group];
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0) {
      groups[group][line.left(equals).trimmed()] =
          line.mid(equals + 1).trimmed();
    }
  }
  return groups;
}

// What the program's start makes of an Exec line (no field codes, no
// quoting: split at spaces, as the entry's lines allow).
app::StartRequest StartOf(const QString& exec) {
  const QStringList words = exec.split(u' ', Qt::SkipEmptyParts);
  std::vector<std::string> args;
  for (const QString& word : words) args.push_back(word.toStdString());
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  return app::ParseStartCommandLine(static_cast<int>(argv.size()), argv.data(),
                                    out, err);
}

}  // namespace

class DesktopEntryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startsAsItSays_data();
  void startsAsItSays();
  void offersExactlyTheTestWindowAction();

 private:
  QMap<QString, Group> entry_;
};

void DesktopEntryTest::initTestCase() {
  entry_ = ReadDesktopEntry(QStringLiteral(ORVANEL_DESKTOP_ENTRY));
  QVERIFY2(entry_.contains(QStringLiteral("Desktop Entry")),
           ORVANEL_DESKTOP_ENTRY);
}

void DesktopEntryTest::startsAsItSays_data() {
  QTest::addColumn<QString>("group");
  QTest::addColumn<QString>("exec");
  QTest::addColumn<bool>("chat");
  QTest::newRow("the entry")
      << QStringLiteral("Desktop Entry")
      << QStringLiteral("orvanel --chat --user-data") << true;
  QTest::newRow("Test window")
      << QStringLiteral("Desktop Action test-window")
      << QStringLiteral("orvanel --user-data") << false;
}

void DesktopEntryTest::startsAsItSays() {
  QFETCH(QString, group);
  QFETCH(QString, exec);
  QFETCH(bool, chat);
  QVERIFY2(entry_.contains(group), qPrintable(group));
  QCOMPARE(entry_[group].value(QStringLiteral("Exec")), exec);
  const app::StartRequest request = StartOf(exec);
  QVERIFY(request.open_window);
  QCOMPARE(request.chat, chat);
  QVERIFY(request.place == app::DataPlace::kUserData);
}

void DesktopEntryTest::offersExactlyTheTestWindowAction() {
  const Group& main = entry_[QStringLiteral("Desktop Entry")];
  QCOMPARE(main.value(QStringLiteral("Actions")),
           QStringLiteral("test-window;"));
  QCOMPARE(main.value(QStringLiteral("Name")), QStringLiteral("Orvanel"));
  const Group& action = entry_[QStringLiteral("Desktop Action test-window")];
  QCOMPARE(action.value(QStringLiteral("Name")), QStringLiteral("Test window"));
  QStringList actions;
  for (const QString& group : entry_.keys()) {
    if (group.startsWith(QStringLiteral("Desktop Action "))) actions << group;
  }
  QCOMPARE(actions, QStringList{QStringLiteral("Desktop Action test-window")});
}

}  // namespace orvanel::testing

QTEST_GUILESS_MAIN(orvanel::testing::DesktopEntryTest)
#include "desktop_entry_test.moc"
