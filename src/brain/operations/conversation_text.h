// The short lines a conversation shows: under an answer, after an add, an
// undo or a skip, and after Think.
//
// Every front end that talks in turns words them from here, so the window
// and the tool say the same thing about the same exchange:
//
//   under an answer   "rule #3 (id 4003), surety 200"
//                     "fuzzy matcher (id 200), surety 150"
//                     "wild: random (id 100), surety 0"
//                     "no theory answered" (no surety above -100000)
//   after Add         "added as record #412 (good, with a better answer)"
//   after Skip        "skipped: nothing stored"
//   after Undo        "record #412 forgotten"
//   after Think       "Thought in 0.1 s: 3 rules appended, 25 rescored"
//                     "Stopped after 0.4 s: 1 rules appended, 0 rescored"
//
// A theory is named by its short name (theory_registry.h); an answer of
// the rules theory, whose ID is 4000 plus the rule's index, names the rule
// ("rule #3" for 4003). Plain functions of their arguments.
#ifndef ORVANEL_BRAIN_OPERATIONS_CONVERSATION_TEXT_H_
#define ORVANEL_BRAIN_OPERATIONS_CONVERSATION_TEXT_H_

#include <string>

#include "operations/exchange.h"
#include "theories/think_report.h"

namespace orvanel {

// Which theory answered `exchange`, with its ID and the surety.
std::string AnswerLine(const Exchange& exchange);

// What became of `exchange`: empty while it waits, otherwise one of the
// lines after Add, Skip or Undo above.
std::string StateLine(const Exchange& exchange);

// How the last Think went, with what every thinking theory counted.
std::string ThinkOutcomeLine(const ThinkReport& report);

}  // namespace orvanel

#endif  // ORVANEL_BRAIN_OPERATIONS_CONVERSATION_TEXT_H_
