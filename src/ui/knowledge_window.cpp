/*
 * Builds the window's tabs over two models and a sorting proxy, then keeps them in step with the
 * brain. Filter text goes straight from the line edits to the history model and the rules proxy;
 * the history model's signals come back to drive the progress bar, the row count and the Forget
 * button. Forget turns the selected rows into record indexes, asks, has the records removed,
 * reloads the models and only then emits HistoryChanged. The flag thinking_ gates Forget twice, on
 * the button and again in the handler, and the end of a Think triggers a reload.
 */
#include "knowledge_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <set>

#include "knowledge_text.h"
#include "last_answer.h"
#include "operations/history_forget.h"
#include "records/ratings.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The window's first size, room enough for the Learning tab's charts; the
// user may resize it.
constexpr QSize kInitialSize{900, 680};

// The view belongs to `parent`, but setModel takes no ownership of `model`, which must be kept
// alive elsewhere. setModel also creates the selection model, so callers may connect to
// selectionModel() only after this returns, and a later setModel on the view would leave those
// connections on the old one.
QTableView* MakeTable(QWidget* parent, QAbstractItemModel* model) {
  auto* view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  // Fixed row heights let the view place a row without asking for every
  // row above it: a million rows cost nothing until they are in view.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One line of text plus four pixels; with word wrap off above, no cell needs more height.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() +
                                                4);
  return view;
}

// Room for an index of up to ten million.
constexpr const char* kSevenDigits = "0000000";

// A column of short values (an index, a rating, a strength) and the widest
// value it is sized for.
struct NarrowColumn {
  int column;
  QString widest;
};

// The longest of the rating names the history column shows.
QString WidestRatingName() {
  std::string widest;
  for (uint8_t rating = 0; rating <= kHighestRating; ++rating) {
    const std::string name = RatingName(rating);
    if (name.size() > widest.size()) widest = name;
  }
  return QString::fromStdString(widest);
}

// Sizes the narrow columns to their widest value or their caption, whichever
// is wider, and shares the rest of the width among the text columns, so the
// sentences get the room and a one-digit ID does not take a fifth of it.
// The narrow columns stay resizable; the text columns follow the window.
void FitColumns(QTableView* view, std::initializer_list<NarrowColumn> narrow) {
  // Needs the model already set, since both the captions and the header's sections come from it.
  // Every column is first set to stretch, and the loop then takes the narrow ones out again; the
  // other way round the stretch mode would override them.
  QHeaderView* header = view->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Stretch);
  const QFontMetrics cells = view->fontMetrics();
  const QFontMetrics captions = header->fontMetrics();
  // Room for the cell's and the caption's margins and a sort arrow.
  const int padding = 4 * cells.averageCharWidth() + 8;
  for (const NarrowColumn& each : narrow) {
    const QString caption =
        view->model()->headerData(each.column, Qt::Horizontal).toString();
    // For example, with an average character width of 7 the padding is 4 * 7 + 8 = 36; a widest
    // value of 49 pixels under a caption of 40 gives a column of 85.
    const int width = std::max(cells.horizontalAdvance(each.widest),
                               captions.horizontalAdvance(caption)) +
                      padding;
    // The mode changes before the resize because a stretched section takes its width from the
    // header, not from resizeSection.
    header->setSectionResizeMode(each.column, QHeaderView::Interactive);
    header->resizeSection(each.column, width);
  }
}

QLineEdit* MakeFilter(QWidget* parent) {
  auto* filter = new QLineEdit(parent);
  filter->setPlaceholderText(Text(text::kFilterPlaceholder));
  filter->setClearButtonEnabled(true);
  return filter;
}

}  // namespace

KnowledgeWindow::KnowledgeWindow(Brain& brain, MessageBoxes& boxes,
                                 KnowledgeDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      brain_(brain),
      boxes_(boxes),
      dialogs_(&dialogs) {
  setObjectName(QStringLiteral("KnowledgeWindow"));
  setWindowTitle(Text(text::kKnowledgeCaption));
  resize(kInitialSize);

  // The models come before the tabs: the Make...Tab methods hand them to the views and connect to
  // their signals. As children of the window they are deleted with it.
  history_ = new HistoryModel(brain_, this);
  rules_ = new RulesModel(brain_, this);
  rules_proxy_ = new RulesProxy(brain_, rules_, this);

  header = new QLabel(this);
  header->setObjectName(QStringLiteral("header"));
  header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  tabs = new QTabWidget(this);
  tabs->addTab(MakeHistoryTab(), Text(text::kHistoryTab));
  tabs->addTab(MakeRulesTab(), Text(text::kRulesTab));
  tabs->addTab(MakeLastAnswerTab(), Text(text::kLastAnswerTab));
  learning = new LearningTab(brain_, boxes_, dialogs, this);
  tabs->addTab(learning, Text(text::kLearningTab));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addWidget(tabs);

  // These fill labels and the answer table, so they must come after all the tabs are built.
  UpdateHeader();
  UpdateHistoryCount();
  ShowLastAnswer();
}

QWidget* KnowledgeWindow::MakeHistoryTab() {
  auto* page = new QWidget(this);
  historyFilter = MakeFilter(page);
  historyFilter->setObjectName(QStringLiteral("historyFilter"));
  filterProgress = new QProgressBar(page);
  filterProgress->setObjectName(QStringLiteral("filterProgress"));
  // Hidden, like the Cancel button below, until FilterStarted; a hidden widget takes no room in
  // the layout, so the filter field has the full width meanwhile.
  filterProgress->setVisible(false);
  filterProgress->setMaximumWidth(160);
  cancelFilter = new QPushButton(Text(text::kCancelFilter), page);
  cancelFilter->setObjectName(QStringLiteral("cancelFilter"));
  cancelFilter->setVisible(false);
  historyView = MakeTable(page, history_);
  historyView->setObjectName(QStringLiteral("historyView"));
  // Indexes up to ten million; an answer from a rule has the ID 4000 plus
  // the rule's index, so IDs run as long.
  FitColumns(historyView, {{HistoryModel::kIndex, Text(kSevenDigits)},
                           {HistoryModel::kRating, WidestRatingName()},
                           {HistoryModel::kID, Text(kSevenDigits)}});
  historyCount = new QLabel(page);
  historyCount->setObjectName(QStringLiteral("historyCount"));
  forgetButton = new QPushButton(Text(text::kForget), page);
  forgetButton->setObjectName(QStringLiteral("forgetButton"));
  forgetButton->setEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(historyFilter);
  top->addWidget(filterProgress);
  top->addWidget(cancelFilter);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(historyCount);
  bottom->addStretch();
  bottom->addWidget(forgetButton);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(top);
  layout->addWidget(historyView);
  layout->addLayout(bottom);

  connect(historyFilter, &QLineEdit::textChanged, history_,
          &HistoryModel::SetFilter);
  connect(cancelFilter, &QPushButton::clicked, history_,
          &HistoryModel::CancelFilter);
  connect(history_, &HistoryModel::FilterStarted, this, [this] {
    filterProgress->setRange(0, 0);  // busy until the first report
    filterProgress->setVisible(true);
    cancelFilter->setVisible(true);
  });
  connect(history_, &HistoryModel::FilterProgress, this,
          [this](qint64 done, qint64 total) {
            // Per mille, so a million records fit an int bar.
            filterProgress->setRange(0, 1000);
            // The product is taken in 64 bits before the division, which would otherwise round
            // down to 0 until the end: 250,000 of 1,000,000 gives 250. A total of 0 shows a full
            // bar instead of dividing by zero.
            filterProgress->setValue(
                total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
          });
  connect(history_, &HistoryModel::FilterFinished, this,
          [this](bool cancelled) {
            filterProgress->setVisible(false);
            cancelFilter->setVisible(false);
            UpdateHistoryCount();
            // Comes after UpdateHistoryCount, which would overwrite the note; the note stands
            // until the next count replaces it.
            if (cancelled) historyCount->setText(Text(text::kFilterCancelled));
          });
  // A reset empties the selection without a selectionChanged signal, so the Forget button has to
  // be updated here too or it would stay enabled with nothing selected.
  connect(history_, &QAbstractItemModel::modelReset, this, [this] {
    UpdateHistoryCount();
    UpdateForgetEnabled();
  });
  connect(historyView->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, &KnowledgeWindow::UpdateForgetEnabled);
  connect(forgetButton, &QPushButton::clicked, this,
          [this] { RunHandler(boxes_, this, [this] { ForgetSelected(); }); });
  return page;
}

QWidget* KnowledgeWindow::MakeRulesTab() {
  auto* page = new QWidget(this);
  rulesFilter = MakeFilter(page);
  rulesFilter->setObjectName(QStringLiteral("rulesFilter"));
  rulesView = MakeTable(page, rules_proxy_);
  rulesView->setObjectName(QStringLiteral("rulesView"));
  FitColumns(rulesView, {{RulesModel::kIndex, Text(kSevenDigits)},
                         {RulesModel::kStrength, Text("-00000000")}});
  // Turning sorting on sorts at once by whatever the header indicates, so the wanted first order
  // is set right after it.
  rulesView->setSortingEnabled(true);
  rulesView->sortByColumn(RulesModel::kIndex, Qt::AscendingOrder);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(rulesFilter);
  layout->addWidget(rulesView);
  connect(rulesFilter, &QLineEdit::textChanged, rules_proxy_,
          &RulesProxy::SetFilter);
  return page;
}

QWidget* KnowledgeWindow::MakeLastAnswerTab() {
  auto* page = new QWidget(this);
  answerSummary = new QLabel(page);
  answerSummary->setObjectName(QStringLiteral("answerSummary"));
  answerSummary->setWordWrap(true);
  answerSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  answerTable = new QTableWidget(page);
  answerTable->setObjectName(QStringLiteral("answerTable"));
  answerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  answerTable->verticalHeader()->hide();
  answerTable->horizontalHeader()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(answerSummary);
  layout->addWidget(answerTable);
  return page;
}

// The Learning tab was given its own dialogs at construction, so both must be switched together.
void KnowledgeWindow::SetDialogs(KnowledgeDialogs& dialogs) {
  dialogs_ = &dialogs;
  learning->SetDialogs(dialogs);
}

void KnowledgeWindow::ShowLearning() { tabs->setCurrentWidget(learning); }

void KnowledgeWindow::closeEvent(QCloseEvent* event) {
  // Nobody is left to read what the replay finds.
  learning->CancelRun();
  QWidget::closeEvent(event);
}

// Leaves the Last answer tab alone; that one follows ShowLastAnswer.
void KnowledgeWindow::Refresh() {
  history_->Reload();
  rules_->Reload();
  UpdateHeader();
}

void KnowledgeWindow::ShowLastAnswer() {
  const LastAnswer answer = DescribeLastAnswer(brain_);
  answerSummary->setText(answer.summary);
  // Drops the old items and the header labels but keeps the table's size, so the labels are set
  // anew below and setRowCount trims or adds rows.
  answerTable->clear();
  answerTable->setColumnCount(
      static_cast<int>(std::size(text::kAnswerColumns)));
  QStringList headers;
  for (const char* column : text::kAnswerColumns) headers << Text(column);
  answerTable->setHorizontalHeaderLabels(headers);
  answerTable->setRowCount(static_cast<int>(answer.rows.size()));
  for (int row = 0; row < static_cast<int>(answer.rows.size()); ++row) {
    const QStringList& cells = answer.rows[static_cast<size_t>(row)];
    for (int column = 0; column < cells.size(); ++column) {
      answerTable->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
  }
  answerTable->resizeColumnsToContents();
  UpdateHeader();
}

// The flag is set first because UpdateForgetEnabled reads it.
void KnowledgeWindow::SetThinking(bool thinking) {
  thinking_ = thinking;
  UpdateForgetEnabled();
  learning->SetThinking(thinking);
  if (!thinking) Refresh();
}

void KnowledgeWindow::UpdateHeader() {
  const QString directory =
      QFileInfo(QString::fromStdString(brain_.files().history)).absolutePath();
  header->setText(Text(text::kDataDirectory).arg(directory) + u'\n' +
                  LastThinkLine(brain_));
}

void KnowledgeWindow::UpdateHistoryCount() {
  historyCount->setText(Text(text::kRowsShown)
                            .arg(history_->rowCount())
                            .arg(history_->record_count()));
}

void KnowledgeWindow::UpdateForgetEnabled() {
  forgetButton->setEnabled(!thinking_ &&
                           historyView->selectionModel()->hasSelection());
}

void KnowledgeWindow::ForgetSelected() {
  // Repeats the button's condition, so the rule holds however this method is reached.
  if (thinking_) return;
  std::set<int64_t> doomed;
  for (const QModelIndex& row : historyView->selectionModel()->selectedRows()) {
    // A row number is only a place in the view; RecordIndex turns it into the record's index,
    // which is what the brain is asked to forget. The set keeps each index once, so its size is
    // the count named in the question.
    doomed.insert(history_->RecordIndex(row.row()));
  }
  if (doomed.empty()) return;
  const QString question =
      Text(text::kForgetQuestion)
          .arg(Text(doomed.size() == 1 ? text::kRecordOne : text::kRecordMany)
                   .arg(doomed.size()));
  if (!dialogs_->Confirm(this, question)) return;
  try {
    // If this throws, the reason is shown and the method returns early: the selection stays,
    // nothing is reloaded and HistoryChanged is not emitted.
    ForgetFromOpenHistory(brain_, doomed);
  } catch (const std::exception& error) {
    boxes_.ShowError(
        this,
        WithFullStop(
            Text(text::kForgetRefused).arg(QString::fromUtf8(error.what()))));
    return;
  }
  // The selected rows stand for records that are gone; clearing them also disables the button
  // through selectionChanged.
  historyView->clearSelection();
  Refresh();
  // Emitted last, so a slot connected to it finds this window already reloaded.
  emit HistoryChanged();
}

}  // namespace orvanel::ui
