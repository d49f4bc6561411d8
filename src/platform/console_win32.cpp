// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/wide_text.h"

namespace sarvoke {
namespace {

// The length of the front of `bytes` that ends on a whole UTF-8 sequence: a read from the pipe may end
// inside a character, whose rest comes with the next read.
std::size_t WholeSequences(const std::string& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// One stream shown on the console: the C runtime writes its bytes into a pipe, and a thread writes what
// arrives to the console as UTF-16.
struct ConsoleRelay {
  FILE* stream = nullptr;
  HANDLE console = nullptr;
  HANDLE pipeRead = nullptr;
  HANDLE thread = nullptr;
};
ConsoleRelay relays[2];

void WriteWide(HANDLE console, const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  DWORD written = 0;
  for (std::size_t done = 0; done < wide.size(); done += written) {
    if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                       nullptr) ||
        written == 0)
      return;
  }
}

DWORD WINAPI Relay(void* arg) {
  auto* relay = static_cast<ConsoleRelay*>(arg);
  std::string pending;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(relay->pipeRead, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    pending.append(buffer, n);
    const std::size_t whole = WholeSequences(pending);
    WriteWide(relay->console, pending.substr(0, whole));
    pending.erase(0, whole);
  }
  if (!pending.empty()) WriteWide(relay->console, pending);
  return 0;
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

void StartRelay(ConsoleRelay& relay, FILE* stream, DWORD which) {
  const HANDLE standard = GetStdHandle(which);
  if (!IsConsole(standard)) return;
  // A copy of its own: pointing the stream's descriptor at the pipe closes the handle it had, which was
  // the console's.
  HANDLE console = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &console, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return;
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) {
    CloseHandle(console);
    return;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(read);
    CloseHandle(write);
    CloseHandle(console);
    return;
  }
  relay = {stream, console, read, nullptr};
  relay.thread = CreateThread(nullptr, 0, Relay, &relay, 0, nullptr);
  if (!relay.thread) {
    _close(fd);
    CloseHandle(read);
    CloseHandle(console);
    relay = {};
    return;
  }
  std::fflush(stream);
  _dup2(fd, _fileno(stream));
  _close(fd);
  _setmode(_fileno(stream), _O_BINARY);
}

// At exit: what is buffered goes into the pipe, the pipe is closed, and the relay is waited for, so
// that the last line reaches the console before the process ends.
void FinishRelays() {
  for (ConsoleRelay& relay : relays) {
    if (!relay.thread) continue;
    std::fflush(relay.stream);
    _close(_fileno(relay.stream));
    WaitForSingleObject(relay.thread, 5000);
    CloseHandle(relay.thread);
    CloseHandle(relay.pipeRead);
    CloseHandle(relay.console);
    relay.thread = nullptr;
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

void UseConsoleForOutput() {
  // Into a pipe or a file the bytes go as they are, "\n" included, as on other systems.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  StartRelay(relays[0], stdout, STD_OUTPUT_HANDLE);
  StartRelay(relays[1], stderr, STD_ERROR_HANDLE);
  if (relays[0].thread || relays[1].thread) std::atexit(FinishRelays);
}

namespace {

// One argument as CommandLineToArgvW and the C runtime split it back: in quotes, a backslash doubled
// only before a quote or the closing quote.
std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

std::string EnvironmentValue(const char* name) {
  const std::wstring wide = Wide(name);
  const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) return "";
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
  value.resize(got < n ? got : 0);
  return Utf8(value);
}

void SetEnvironmentValue(const char* name, const std::string& utf8) {
  // Both copies: the system's, which started programs inherit, and the C runtime's.
  SetEnvironmentVariableW(Wide(name).c_str(), Wide(utf8).c_str());
  _wputenv_s(Wide(name).c_str(), Wide(utf8).c_str());
}

bool RunProgramInstead(const std::string& path, const std::vector<std::string>& args, std::string& why) {
  const std::wstring program = Wide(path + ".exe");
  std::wstring commandLine = QuotedArgument(program);
  for (const std::string& a : args) commandLine += L" " + QuotedArgument(Wide(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    wchar_t* text = nullptr;
    const DWORD error = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    why = text ? Utf8(text) : "error " + std::to_string(error);
    if (text) LocalFree(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace sarvoke
