// The program: with no sub-command it opens the window; the sub-commands (search, shares, link, dlink,
// downloads; help) run the same core headlessly.
//
// The window is its own program beside this one (sarvoke-window), started in place of this process: the
// toolkit's libraries take longer to load than a whole search, so the command line does not link them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "cli/cli_common.h"
#include "cli/cli_help.h"
#include "net/endpoints.h"
#include "platform/console.h"
#include "platform/files.h"
#include "text/code_page.h"

int main(int argc, char** argv) {
  sarvoke::UseConsoleForOutput();
  // The options are read as UTF-8 everywhere, whatever code page the system passed argv in.
  std::vector<std::string> arguments = sarvoke::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return sarvoke::PrintGeneralHelp();
  if (argc >= 2 && std::strcmp(argv[1], "help") == 0) return sarvoke::HelpCommand(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("sarvoke %s\n", SARVOKE_VERSION);
    return 0;
  }
  // A bad endpoints file named by the environment must not send anything to the built-in hosts.
  if (const sarvoke::Text problem = sarvoke::EndpointsEnvironmentProblem(); !problem.empty() && argc >= 2) {
    std::fprintf(stderr, "sarvoke: %s\n", sarvoke::AnsiToUtf8(problem).c_str());
    return 2;
  }
  if (argc >= 2)
    if (const sarvoke::SubCommand* command = sarvoke::FindSubCommand(argv[1]))
      return command->run(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "--endpoints") == 0) {
    if (argc == 2) return sarvoke::GeneralUsageError("--endpoints needs a file");
    if (argc > 3) return sarvoke::GeneralUsageError("a command takes --endpoints FILE after its name");
    // Checked here as the sub-commands check it, so that a bad file is a line on the terminal, and handed
    // to the window the way it takes endpoints.
    if (const std::string problem = sarvoke::UseEndpointsFile(argv[2]); !problem.empty()) {
      std::fprintf(stderr, "sarvoke: %s\n", sarvoke::TerminalSafe(problem).c_str());
      return 2;
    }
    sarvoke::SetEnvironmentValue("SARVOKE_ENDPOINTS", argv[2]);
  } else if (argc >= 2) {
    return sarvoke::GeneralUsageError("unknown command " + sarvoke::TerminalSafe(argv[1]));
  }
  // The settings file is where this program says it is (--help), whichever file draws the window.
  const std::string window = sarvoke::ProgramDirectory() + "/sarvoke-window";
  std::string why;
  if (sarvoke::RunProgramInstead(window, {"--run-dir", sarvoke::SettingsFolder()}, why)) return 0;
  std::fprintf(stderr, "sarvoke: cannot start the window %s: %s\n", window.c_str(), why.c_str());
  return 2;
}
