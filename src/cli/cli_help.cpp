/*
 * Builds every help and usage message the command line prints from one table that pairs each
 * sub-command's runner with its CommandHelp record. The general help, the full list of usage
 * lines, the "no command" list and the lookup by name all walk that table in its order, so an
 * entry added there shows up in each of them. Help goes to standard output with status 0, and
 * usage errors go to standard error with status 2.
 */
#include "cli/cli_help.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/settings.h"
#include "cli/cli_common.h"
#include "cli/cli_dlink.h"
#include "cli/cli_downloads.h"
#include "cli/cli_link.h"
#include "cli/cli_search.h"
#include "cli/cli_shares.h"

namespace sarvoke {
namespace {

// The view points into the char8_t literal itself and copies nothing; every text passed here is a
// static literal, so it outlives the view.
std::string_view Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// `sarvoke help` has a help of its own, like every sub-command.
const CommandHelp kHelpHelp = {
    u8"help",
    u8"sarvoke help [COMMAND]\n",
    u8"prints a command's help, or this one",
    u8"Prints COMMAND's help: its usage, every option, what it prints and its exit statuses.\n"
    u8"sarvoke COMMAND --help and sarvoke COMMAND -h print the same. Without COMMAND it prints the\n"
    u8"general help, as sarvoke --help does.\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  the help was printed\n"
    u8"  2  there is no such command\n",
    false,
};

// This order is the order of the general help's command list, its usage lines and the names listed
// after an unknown command.
const SubCommand kSubCommands[] = {
    {SearchCommand, &kSearchHelp},    {SharesCommand, &kSharesHelp},       {LinkCommand, &kLinkHelp},
    {DirectLinkCommand, &kDlinkHelp}, {DownloadsCommand, &kDownloadsHelp}, {HelpCommand, &kHelpHelp},
};

// The window's line comes first: it is what the program does without a command.
const char8_t kWindowSynopsis[] = u8"sarvoke [--endpoints FILE]\n";
// AllUsageLines adds this last, after every sub-command's synopsis.
const char8_t kVersionSynopsis[] = u8"sarvoke --help | --version\n";

// "usage: " before the first line, its width of spaces before the others.
std::string UsageLines(std::string_view lines, bool first = true) {
  // Each line gets a prefix: "usage: " on the first when `first` is set, and seven spaces
  // otherwise. For example, "a\n   b\n" becomes "usage: a\n          b\n". Empty input gives an
  // empty string.
  std::string out;
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = lines.find('\n', start);
    // A last line without '\n' is kept to the end of the text, and no newline is added.
    end = end == std::string_view::npos ? lines.size() : end + 1;
    out += first ? "usage: " : "       ";
    out += lines.substr(start, end - start);
    first = false;
    start = end;
  }
  return out;
}

// Only the window's line carries "usage: ". Every later synopsis passes first=false, so all of
// them line up under it.
std::string AllUsageLines() {
  std::string out = UsageLines(Utf8(kWindowSynopsis));
  for (const SubCommand& c : kSubCommands) out += UsageLines(Utf8(c.help->synopsis), false);
  return out + UsageLines(Utf8(kVersionSynopsis), false);
}

void PrintSettingsFile() {
  std::printf("Settings file: %s\n", TerminalSafe(SettingsFilePath(SettingsFolder())).c_str());
}

}  // namespace

// The synopsis ends in '\n', so the extra "\n" leaves a blank line before the details. The
// settings line comes after another blank line.
int PrintCommandHelp(const CommandHelp& help) {
  std::printf("%s\n%s", UsageLines(Utf8(help.synopsis)).c_str(), Utf8(help.details).data());
  if (help.readsSettings) {
    std::printf("\n");
    PrintSettingsFile();
  }
  return 0;
}

// help.name completes the hint "sarvoke help NAME".
int UsageError(const CommandHelp& help, const std::string& why) {
  std::fprintf(stderr, "sarvoke: %s\n%s(sarvoke help %s describes it)\n", why.c_str(),
               UsageLines(Utf8(help.synopsis)).c_str(), Utf8(help.name).data());
  return 2;
}

int PrintGeneralHelp() {
  // The summaries line up behind the longest name.
  std::size_t width = 0;
  // Width is the longest name plus two. For example, "downloads" (9) gives 11, so "help" is padded
  // with seven spaces.
  for (const SubCommand& c : kSubCommands) width = std::max(width, Utf8(c.help->name).size() + 2);
  std::string commands;
  for (const SubCommand& c : kSubCommands) {
    std::string name(Utf8(c.help->name));
    name.resize(width, ' ');
    commands += "  " + name + std::string(Utf8(c.help->summary)) + "\n";
  }
  std::printf(
      "%s\n"
      "Without a command sarvoke opens its window, the program sarvoke-window beside it, on the hosts of\n"
      "the endpoints file FILE when --endpoints names one. When FILE cannot be used, or there is no\n"
      "display to open the window on, it says so on standard error and exits with status 2.\n"
      "\n"
      "Commands:\n"
      "%s"
      "\n"
      "sarvoke help COMMAND (or sarvoke COMMAND --help) describes a command: its options, what it prints\n"
      "and its exit statuses.\n"
      "\n"
      "Environment: SARVOKE_ENDPOINTS names an endpoints file; SARVOKE_RUN_DIRECTORY replaces the\n"
      "settings file's folder for the sub-commands. The settings file stays beside the program when it\n"
      "is there and can be written (a copy in a folder of its own), otherwise it is kept in\n"
      "$XDG_CONFIG_HOME/sarvoke (~/.config/sarvoke), on Windows in %%APPDATA%%\\Sarvoke.\n"
      "\n",
      AllUsageLines().c_str(), commands.c_str());
  // The settings file's place ends the general help, after the environment paragraph.
  PrintSettingsFile();
  return 0;
}

int GeneralUsageError(const std::string& why) {
  std::fprintf(stderr, "sarvoke: %s\n%s(sarvoke --help describes them)\n", why.c_str(),
               AllUsageLines().c_str());
  return 2;
}

// argv holds only what follows "help". The lone --help/-h test comes before the count test, so
// "help -h x" is a usage error.
int HelpCommand(int argc, char** argv) {
  if (argc == 0) return PrintGeneralHelp();
  const std::string name = argv[0];
  if (argc == 1 && (name == "--help" || name == "-h")) return PrintCommandHelp(kHelpHelp);
  if (argc > 1) return UsageError(kHelpHelp, "help names one command");
  // "help help" finds kHelpHelp through the table like any other name.
  if (const SubCommand* c = FindSubCommand(name)) return PrintCommandHelp(*c->help);
  std::string names;
  for (const SubCommand& c : kSubCommands)
    names += std::string(names.empty() ? "" : ", ") + Utf8(c.help->name).data();
  std::fprintf(stderr, "sarvoke: no command %s (the commands: %s)\n", TerminalSafe(name).c_str(),
               names.c_str());
  return 2;
}

// Linear search with an exact, case-sensitive match; the first entry whose name matches wins.
const SubCommand* FindSubCommand(const std::string& name) {
  for (const SubCommand& c : kSubCommands)
    if (name == Utf8(c.help->name)) return &c;
  return nullptr;
}

}  // namespace sarvoke
