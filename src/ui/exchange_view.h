// ExchangeView: one exchange as the conversation window's transcript shows
// it: the sentence, the answer, and a small line saying which theory
// answered with which ID and surety and what became of the exchange.
//
// A view made for a question asked in this window owns its Exchange
// (operations/exchange.h), so what it stores is what it shows. "Why?"
// expands the answer into every theory's answer, from the explanation the
// brain gave right after the question. The exchange added last offers
// "Undo" in place; the window says when (SetUndoable) and does the undo.
//
// A view made for a record of the history (a PastExchange) is greyed and
// only shows it. UI thread only.
#ifndef ORVANEL_UI_EXCHANGE_VIEW_H_
#define ORVANEL_UI_EXCHANGE_VIEW_H_

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <optional>

#include "brain.h"
#include "operations/exchange.h"

namespace orvanel::ui {

class ExchangeView : public QFrame {
  Q_OBJECT

 public:
  // Shows `exchange`; `brain` (the one it asked) renders every theory's
  // answer once, now.
  ExchangeView(Exchange exchange, const Brain& brain, QWidget* parent);

  // Shows a record of the history, greyed.
  ExchangeView(const PastExchange& past, QWidget* parent);

  // The exchange, or null for a record of the history.
  Exchange* exchange() { return exchange_ ? &*exchange_ : nullptr; }

  // Shows the exchange's state anew, with `note` (a failure) after it.
  void Refresh(const QString& note = {});

  // Keeps `notice` (what of the typed text could not be read) in the small
  // line, after the exchange's state; empty shows none.
  void SetNotice(const QString& notice);

  // Shows or hides "Undo".
  void SetUndoable(bool undoable);

  // Marks the view as the one waiting for its rating, or not.
  void SetWaiting(bool waiting);

  QLabel* sentenceLabel;
  QLabel* answerLabel;
  QLabel* betterLabel;  // the better answer taught, once added
  QLabel* lineLabel;
  QToolButton* whyButton = nullptr;  // null for a record of the history
  QLabel* whyLabel = nullptr;
  QPushButton* undoButton = nullptr;

 signals:
  void UndoRequested();

 private:
  QString notice_;
  QHBoxLayout* line_row_ = nullptr;  // the small line and its buttons
  void MakeLabels(const QString& sentence, const QString& answer);
  void MakeWhy(const Brain& brain);

  std::optional<Exchange> exchange_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_EXCHANGE_VIEW_H_
