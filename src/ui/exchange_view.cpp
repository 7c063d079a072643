/*
 * Builds two kinds of transcript entry on the same labels. A view for a live question takes over
 * its Exchange and gains the Why? and Undo buttons; a view for a history record holds no exchange,
 * so its button pointers stay null and Refresh leaves it alone. MakeLabels has to run first, since
 * MakeWhy adds to the layout and the row it creates. The small line is put together anew from the
 * exchange's current state at each Refresh, so a change to the exchange shows once Refresh has
 * run.
 */
#include "exchange_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "conversation_window_text.h"
#include "operations/conversation_text.h"
#include "records/ratings.h"
#include "wrapping_label.h"

namespace orvanel::ui {

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString Said(const std::string& answer) {
  return answer.empty()
             ? Text(text::kNoAnswer)
             : Text(text::kOrvanelSaid).arg(QString::fromStdString(answer));
}

// Plain text format shows a typed sentence such as "<b>hi" literally instead of reading it as
// markup. The parent owns the label.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new WrappingLabel(caption, parent);
  label->setObjectName(Text(name));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// The small line is smaller than the exchange's text.
void MakeSmall(QLabel* label) {
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
}

}  // namespace

ExchangeView::ExchangeView(Exchange exchange, const Brain& brain,
                           QWidget* parent)
    : QFrame(parent), exchange_(std::move(exchange)) {
  setObjectName(QStringLiteral("exchange"));
  // The parameter has been moved from by now, so the texts are read from exchange_.
  MakeLabels(QString::fromStdString(exchange_->sentence()),
             Said(exchange_->response()));
  MakeWhy(brain);
  Refresh();
}

ExchangeView::ExchangeView(const PastExchange& past, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("pastExchange"));
  MakeLabels(QString::fromStdString(past.sentence), Said(past.response));
  lineLabel->setText(Text(text::kPastRecord).arg(past.index) +
                     Text(text::kLineSeparator) +
                     QString::fromStdString(RatingName(past.rating)));
  setEnabled(false);  // greyed: it is history, not this conversation
}

void ExchangeView::MakeLabels(const QString& sentence, const QString& answer) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(1);
  sentenceLabel =
      MakeLabel(this, "sentence", Text(text::kYouSaid).arg(sentence));
  answerLabel = MakeLabel(this, "answer", answer);
  betterLabel = MakeLabel(this, "betterAnswer", QString());
  betterLabel->hide();  // until the exchange is added with a better answer
  lineLabel = MakeLabel(this, "line", QString());
  MakeSmall(lineLabel);
  column->addWidget(sentenceLabel);
  column->addWidget(answerLabel);
  column->addWidget(betterLabel);
  line_row_ = new QHBoxLayout;
  // The stretch of 1 gives the label the spare width and keeps the buttons added later at the
  // row's end.
  line_row_->addWidget(lineLabel, 1);
  column->addLayout(line_row_);
}

void ExchangeView::MakeWhy(const Brain& brain) {
  QHBoxLayout* row = line_row_;
  whyButton = new QToolButton(this);
  whyButton->setObjectName(QStringLiteral("whyButton"));
  whyButton->setText(Text(text::kWhy));
  whyButton->setAccessibleName(Text(text::kWhyName));
  whyButton->setAccessibleDescription(Text(text::kWhyDescription));
  whyButton->setCheckable(true);
  // A click leaves the keyboard focus where it was, while Tab still reaches the button.
  whyButton->setFocusPolicy(Qt::TabFocus);
  undoButton = new QPushButton(Text(text::kUndo), this);
  undoButton->setObjectName(QStringLiteral("undoButton"));
  undoButton->setAccessibleName(Text(text::kUndoName));
  undoButton->setAccessibleDescription(Text(text::kUndoDescription));
  undoButton->setAutoDefault(false);
  undoButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  undoButton->hide();
  row->addWidget(whyButton);
  row->addWidget(undoButton);

  QStringList lines;
  const ResponseExplanation& why = exchange_->explanation();
  for (size_t i = 0; i < why.theories.size(); ++i) {
    const TheoryAnswer& theory = why.theories[i];
    QString answer;
    // Each theory is rendered in its own try, so one damaged answer costs one entry and not the
    // whole list. A theory without an answer keeps its line, with nothing after the colon.
    try {
      if (theory.answer) {
        answer = QString::fromStdString(brain.SentenceToText(*theory.answer));
      }
    } catch (const std::exception&) {
      answer = QStringLiteral("?");  // a damaged answer shows as unknown
    }
    // A theory named "Echo" with ID 12, surety 80 and answer "yes" reads "Echo (id 12), surety 80:
    // yes", followed by " (answered)" when its index equals kept.
    QString line = Text(text::kTheoryAnswer)
                       .arg(QString::fromStdString(theory.name))
                       .arg(theory.id)
                       .arg(theory.surety)
                       .arg(answer);
    if (why.kept == i) line += Text(text::kTheoryKept);
    lines << line;
  }
  whyLabel = MakeLabel(this, "why", lines.join(u'\n'));
  MakeSmall(whyLabel);
  whyLabel->hide();
  layout()->addWidget(whyLabel);
  // The button starts unchecked and the label hidden, so the toggled state can drive the
  // visibility directly.
  connect(whyButton, &QToolButton::toggled, whyLabel, &QLabel::setVisible);
  connect(undoButton, &QPushButton::clicked, this,
          &ExchangeView::UndoRequested);
}

// The note lasts until the next call, because it is not stored; notice_ is, and comes back each
// time. Empty parts are left out together with their separator.
void ExchangeView::Refresh(const QString& note) {
  if (!exchange_) return;
  QString line = QString::fromStdString(AnswerLine(*exchange_));
  const std::string state = StateLine(*exchange_);
  if (!state.empty()) {
    line += Text(text::kLineSeparator) + QString::fromStdString(state);
  }
  if (!notice_.isEmpty()) line += Text(text::kLineSeparator) + notice_;
  if (!note.isEmpty()) line += Text(text::kLineSeparator) + note;
  lineLabel->setText(line);
  // The better answer the user taught stays in view with the exchange.
  const bool taught = exchange_->state() == Exchange::State::kAdded &&
                      !exchange_->better_answer().empty();
  if (taught) {
    betterLabel->setText(
        Text(text::kBetterAnswerTaught)
            .arg(QString::fromStdString(exchange_->better_answer())));
  }
  // Also hides the label again once the exchange is no longer in the added state.
  betterLabel->setVisible(taught);
}

// Redraws without a note, so a failure shown by an earlier Refresh disappears here.
void ExchangeView::SetNotice(const QString& notice) {
  notice_ = notice;
  Refresh();
}

void ExchangeView::SetUndoable(bool undoable) {
  // A view of a history record has no Undo button, so the call does nothing there.
  if (undoButton) undoButton->setVisible(undoable);
}

void ExchangeView::SetWaiting(bool waiting) {
  // The answer that waits for its rating stands out from the others.
  setFrameStyle(waiting ? QFrame::StyledPanel | QFrame::Raised
                        : QFrame::NoFrame);
}

}  // namespace orvanel::ui
