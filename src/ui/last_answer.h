// What the knowledge window says about the brain's last answer and its
// last Think, read from what the brain left behind; nothing is worked out
// again here.
#ifndef ORVANEL_UI_LAST_ANSWER_H_
#define ORVANEL_UI_LAST_ANSWER_H_

#include <QString>
#include <QStringList>
#include <vector>

#include "brain.h"

namespace orvanel::ui {

struct LastAnswer {
  // How the answer was chosen, in one or two sentences.
  QString summary;
  // One row per theory, in registry order: ID, short name, surety, answer,
  // and the mark on the one kept.
  std::vector<QStringList> rows;
};

// The Last answer tab for `brain`'s last Best Response or Wild Response.
LastAnswer DescribeLastAnswer(Brain& brain);

// The header's line on the last Think of this run.
QString LastThinkLine(const Brain& brain);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_LAST_ANSWER_H_
