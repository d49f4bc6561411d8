// The command line's own arguments and its terminal output, as the system hands them over.
//
//   int main(int argc, char** argv) {
//     UseConsoleForOutput();
//     const std::vector<std::string> args = ProgramArguments(argc, argv);   // UTF-8, args[0] the program
//
// Windows gives argv in the ANSI code page, which cannot carry every character; the wide command line
// can. Its console shows UTF-16 written with WriteConsoleW, whatever its code page.
#pragma once

#include <string>
#include <vector>

namespace sarvoke {

// The program's arguments in UTF-8, the program's name first (argv as it is where the system's arguments
// are already UTF-8; on Windows the wide command line split by CommandLineToArgvW).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Makes what the program writes to standard output and error (UTF-8) readable: on a Windows console it is
// shown as UTF-16 through WriteConsoleW; into a pipe or a file it goes as the same bytes as elsewhere, with
// no line-end translation. Call once, first in main; elsewhere there is nothing to do.
void UseConsoleForOutput();

// An environment variable's value in UTF-8, "" when it is not set. Windows keeps the environment in
// UTF-16 and hands getenv its ANSI code page form, which cannot carry every folder's name; read here as
// UTF-16.
std::string EnvironmentValue(const char* name);
// Sets one (UTF-8) for this process and the programs it starts.
void SetEnvironmentValue(const char* name, const std::string& utf8);

// Runs the program `path` (UTF-8, without the system's suffix for programs, ".exe" on Windows) with `args`
// in place of this one. Where the system can, this process becomes it (exec) and the call returns only on
// failure; on Windows it starts as a process of its own, the call returns true, and the caller ends. On
// failure `why` says why.
bool RunProgramInstead(const std::string& path, const std::vector<std::string>& args, std::string& why);

}  // namespace sarvoke
