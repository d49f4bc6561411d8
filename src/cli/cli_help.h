// The command line's help: each sub-command's own (`sarvoke help SUB`, `sarvoke SUB --help`), written in
// the sub-command's file; the general help that names them all (`sarvoke --help`, `sarvoke help`); and
// the short usage that a usage error shows.
//
//   if (o.help) return PrintCommandHelp(kSearchHelp);              // 0
//   if (o.words.empty()) return UsageError(kSearchHelp, "no search word");   // 2
#pragma once

#include <string>

namespace sarvoke {

// One sub-command's help, in UTF-8.
struct CommandHelp {
  const char8_t* name;      // "search"
  const char8_t* synopsis;  // its usage lines without "usage: "; a continuation line starts with spaces
  const char8_t* summary;   // what it does, in a line of the general help
  const char8_t* details;   // its options, what it prints, its exit statuses
  bool readsSettings;       // the help ends with the place of the settings file it reads
};

// Prints `help` on standard output; returns 0, the status of a help that was asked for.
int PrintCommandHelp(const CommandHelp& help);

// Writes "sarvoke: WHY", the command's usage lines and where its help is to standard error; returns 2,
// the status of a usage error.
int UsageError(const CommandHelp& help, const std::string& why);

// Prints the general help on standard output: every usage line, the commands, the environment and the
// settings file's place. Returns 0.
int PrintGeneralHelp();

// Writes "sarvoke: WHY" and every usage line to standard error; returns 2.
int GeneralUsageError(const std::string& why);

// `sarvoke help [SUB]`, with the arguments behind "help": the general help, or SUB's. Returns 0, or 2
// when there is no such command.
int HelpCommand(int argc, char** argv);

// A sub-command: what runs it (with the arguments behind its name) and its help.
struct SubCommand {
  int (*run)(int argc, char** argv);
  const CommandHelp* help;
};

// The sub-command called `name` ("search", "shares", "link", "dlink", "downloads", "help"); nullptr for any
// other.
const SubCommand* FindSubCommand(const std::string& name);

}  // namespace sarvoke
