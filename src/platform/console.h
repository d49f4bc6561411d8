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

}  // namespace sarvoke
