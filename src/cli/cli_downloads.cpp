/*
 * Implements `sarvoke downloads`. It reads the options, finds the aria2 daemon's address through a
 * short-lived headless program state, then reads the download table and prints it as tab-separated
 * lines or as JSON. With --watch it repeats about once a second until every download has ended,
 * Ctrl-C sets the interrupt flag, or a read fails. Redrawer remembers how many lines it last drew,
 * so that on a terminal the next table can erase them first.
 */
#include "cli/cli_downloads.h"

// isatty and fileno: mingw's C runtime has them as well.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/cli_common.h"
#include "share/download_list.h"
#include "share/json_text.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

struct DownloadsOptions {
  bool help = false, json = false, watch = false;
  bool haveAria2Address = false, haveAria2Secret = false;
  std::string aria2Address, aria2Secret;
};

// Unlike the search reader, this one refuses every positional argument and has no "--" handling.
// Any accepted name other than --help, --json or --watch takes the value branch. The argument is
// passed through TerminalSafe because it is echoed in the usage message.
std::string ParseDownloadsOptions(int argc, char** argv, DownloadsOptions& o) {
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.size() <= 1 || a[0] != '-') return "downloads takes no " + TerminalSafe(a);
    if (!IsOptionIn(kDownloadsOptionNames, a)) return "unknown option " + TerminalSafe(a);
    if (a == "--help" || a == "-h") {
      o.help = true;
      return "";
    }
    if (a == "--json") {
      o.json = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else {  // --aria2, --aria2-secret
      if (i + 1 >= argc) return a + " needs a value";
      (a == "--aria2" ? o.aria2Address : o.aria2Secret) = argv[++i];
      (a == "--aria2" ? o.haveAria2Address : o.haveAria2Secret) = true;
    }
  }
  return "";
}

std::string Utf8Field(const Text& text) { return TerminalSafe(AnsiToUtf8(text)); }

// Each field passes TerminalSafe, so a tab or line break in a name cannot shift the columns. The
// tab goes only between fields.
std::string TableLines(const std::vector<DownloadRow>& rows) {
  std::string out;
  for (const DownloadRow& row : rows) {
    std::string line;
    for (const Text& column : DownloadRowColumns(row)) line += (line.empty() ? "" : "\t") + Utf8Field(column);
    out += line + "\n";
  }
  return out;
}

// progress is printed with four decimals, for example 0.5 as "0.5000". A negative secondsLeft
// becomes null. status is quoted as DownloadStatusName gives it, while the other texts are first
// converted from ANSI. An empty list yields "[]\n".
std::string TableJson(const std::vector<DownloadRow>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DownloadRow& r = rows[i];
    auto quoted = [](const Text& t) { return JsonQuoted(AnsiToUtf8(t)); };
    char progress[32];
    std::snprintf(progress, sizeof progress, "%.4f", r.progress);
    out += std::string(i ? ",\n " : "\n ") + "{\"gid\":" + quoted(r.gid) + ",\"name\":" + quoted(r.name) +
           ",\"totalBytes\":" + std::to_string(r.totalBytes) +
           ",\"completedBytes\":" + std::to_string(r.completedBytes) + ",\"progress\":" + progress +
           ",\"bytesPerSecond\":" + std::to_string(r.bytesPerSecond) +
           ",\"secondsLeft\":" + (r.secondsLeft < 0 ? std::string("null") : std::to_string(r.secondsLeft)) +
           ",\"state\":" + quoted(DownloadStateWords(r.state)) +
           ",\"status\":" + JsonQuoted(DownloadStatusName(r.state)) + ",\"error\":" + quoted(r.errorMessage) +
           ",\"folder\":" + quoted(r.folder) + ",\"shareUrl\":" + quoted(r.shareUrl) +
           ",\"handedAt\":" + std::to_string(r.handedAt) + "}";
  }
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

// An empty list counts as all ended, so --watch with nothing handed over stops after one drawing.
bool AllEnded(const std::vector<DownloadRow>& rows) {
  for (const DownloadRow& r : rows)
    if (!DownloadEnded(r.state)) return false;
  return true;
}

// A volatile sig_atomic_t is what a signal handler may portably set. The wait loop in
// DownloadsCommand polls it.
volatile std::sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

// Prints the tables of a watch: on a terminal each in place of the one before; elsewhere one after the
// other, a blank line between them.
class Redrawer {
 public:
  // On a Windows console the output goes to the console through a pipe (see console.h), so it is never a
  // terminal here and no escape sequence reaches a console that might not read them.
  Redrawer() : terminal_(isatty(fileno(stdout)) != 0) {}

  // On a terminal it turns off line wrapping and goes to the line's start. It then moves up and
  // erases one line for each line of the previous frame, for example three up-and-erase pairs
  // after three rows. Finally it writes the frame and turns wrapping back on. Elsewhere each frame
  // already ends in "\n", so one more "\n" leaves a blank line between frames.
  void Draw(const std::string& frame) {
    if (frame.empty() && lines_ == 0) return;  // nothing listed, nothing to clear
    std::string out;
    if (terminal_) {
      // Lines are not wrapped while the frame is written, so that each takes one line of the screen and
      // the next frame knows how far to go back up.
      out = "\x1b[?7l\r";
      for (int i = 0; i < lines_; ++i) out += "\x1b[1A\x1b[2K";
      out += frame + "\x1b[?7h";
    } else {
      out = (drawn_ ? "\n" : "") + frame;
    }
    lines_ = 0;
    // The frame's line count is its '\n' count, which needs every line, the last included, to end
    // in '\n', as both table formats do.
    for (const char c : frame) lines_ += c == '\n';
    drawn_ = true;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

 private:
  bool terminal_;
  bool drawn_ = false;
  int lines_ = 0;
};

}  // namespace

const CommandHelp kDownloadsHelp = {
    u8"downloads",
    u8"sarvoke downloads [--json] [--watch] [--aria2 URL] [--aria2-secret TOKEN]\n",
    u8"lists the downloads handed to aria2 and how far each has come",
    u8"Lists the downloads that the window's \"aria2下载\" and dlink --to aria2 handed to aria2, oldest\n"
    u8"first, with what aria2 says of each now (asked in one request). One line a download, with the\n"
    u8"fields name, size, done, percent, speed, time left and state, separated by tabs (UTF-8); sizes as\n"
    u8"the result list shows them (units of 1024), \"-\" where aria2 does not know yet. The state is\n"
    u8"下载中, 等待中, 已暂停, 已完成, 出错 (with aria2's message) or 已移除 (also for a download that "
    u8"aria2\n"
    u8"no longer knows). The downloads are kept in downloads.tsv beside the settings file, the latest 500.\n"
    u8"\n"
    u8"Options:\n"
    u8"  --json               prints a JSON array (UTF-8) of objects with the fields gid, name, totalBytes,\n"
    u8"                       completedBytes, progress (0 to 1), bytesPerSecond, secondsLeft (null when\n"
    u8"                       unknown), state, status (aria2's word, or gone), error, folder, shareUrl and\n"
    u8"                       handedAt (seconds since 1970) instead of lines\n"
    u8"  --watch              asks again about once a second until every download has ended (complete,\n"
    u8"                       failed or removed) or Ctrl-C; on a terminal each table is drawn over the one\n"
    u8"                       before, elsewhere the tables follow each other, a blank line between them\n"
    u8"  --aria2 URL          the daemon's JSON-RPC address, in place of RpcAddress= of the settings\n"
    u8"                       file's section [aria2], or of http://127.0.0.1:6800/jsonrpc without one\n"
    u8"  --aria2-secret TOKEN the daemon's --rpc-secret, in place of RpcSecret= of the section [aria2]\n"
    u8"  -h, --help           prints this help\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  the downloads were listed (none, when nothing was handed to aria2)\n"
    u8"  1  aria2 could not be asked: it is not running (\"aria2 未运行\" and how to start it on standard\n"
    u8"     error), or it refused the token\n"
    u8"  2  usage error\n",
    true,
};

// The headless state is built only to learn the run directory and the settings file's aria2
// endpoint, and ProgramExit ends it at once. The address and secret given as options then replace
// those values, converted from UTF-8.
CommandLineAria2 FindCommandLineAria2(const std::string* address, const std::string* secret) {
  auto app = CreateHeadlessApp();
  CommandLineAria2 out{app->runDirectory, LoadAria2Endpoint(app->runDirectory)};
  ProgramExit(*app);
  if (address) out.endpoint.address = Utf8ToAnsiText(*address);
  if (secret) out.endpoint.secret = Utf8ToAnsiText(*secret);
  return out;
}

int DownloadsCommand(int argc, char** argv) {
  DownloadsOptions o;
  const std::string error = ParseDownloadsOptions(argc, argv, o);
  if (!error.empty()) return UsageError(kDownloadsHelp, error);
  if (o.help) return PrintCommandHelp(kDownloadsHelp);

  const CommandLineAria2 aria2 = FindCommandLineAria2(o.haveAria2Address ? &o.aria2Address : nullptr,
                                                      o.haveAria2Secret ? &o.aria2Secret : nullptr);
  Redrawer screen;
  // The handler is installed only with --watch, so a single listing keeps the default Ctrl-C
  // behaviour.
  if (o.watch) std::signal(SIGINT, OnInterrupt);
  for (;;) {
    const DownloadTable table = ReadDownloadTable(aria2.runDirectory, aria2.endpoint);
    // A failed read ends even a watch, with status 1.
    if (!table.ok) {
      std::fprintf(stderr, "%s\n", TerminalSafe(AnsiToUtf8(table.message), true).c_str());
      return 1;
    }
    screen.Draw(o.json ? TableJson(table.rows) : TableLines(table.rows));
    if (!o.watch || AllEnded(table.rows)) return 0;
    // The second's wait runs in 50 ms steps, so Ctrl-C ends it within about 50 ms and the command
    // returns 0.
    for (int waited = 0; waited < 1000 && !interrupted; waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (interrupted) return 0;
  }
}

}  // namespace sarvoke
