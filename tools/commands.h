// The command groups of orvanel-cli. Each adds its subcommands, with their
// options and the functions that run them, to the tool's CommandSet.
#ifndef ORVANEL_TOOLS_COMMANDS_H_
#define ORVANEL_TOOLS_COMMANDS_H_

#include "cli.h"

namespace orvanel::cli {

// ask, explain: responses to one input (commands_respond.cpp).
void AddRespondCommands(CommandSet& commands);

// chat: a conversation that rates and records each exchange
// (commands_chat.cpp).
void AddChatCommand(CommandSet& commands);

// add, import, export, forget: the history (commands_history.cpp).
void AddHistoryCommands(CommandSet& commands);

// think: mining and rescoring the rules (commands_think.cpp).
void AddThinkCommand(CommandSet& commands);

// dump, check: looking at the files (commands_dump_check.cpp).
void AddDumpCheckCommands(CommandSet& commands);

// evaluate: how often the brain answers right (commands_evaluate.cpp).
void AddEvaluateCommand(CommandSet& commands);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_COMMANDS_H_
