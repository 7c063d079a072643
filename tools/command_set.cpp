#include "cli.h"

namespace orvanel::cli {

CLI::App* CommandSet::Add(const std::string& name,
                          const std::string& description, Action run) {
  CLI::App* command = app_.add_subcommand(name, description);
  // Listed under "Commands:" in the help; an empty group hides it.
  command->group(description.empty() ? "" : "Commands");
  commands_.emplace_back(command, std::move(run));
  return command;
}

int CommandSet::RunParsed() const {
  for (const auto& [command, run] : commands_) {
    if (command->parsed()) return run();
  }
  // The application requires exactly one subcommand, so a successful parse
  // always selected one of ours.
  throw CommandError("no command was given");
}

}  // namespace orvanel::cli
