#include "cli/cli_dlink.h"

#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "cli/cli_downloads.h"
#include "share/aria2_download.h"
#include "share/direct_link.h"
#include "share/share_actions.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// What is printed for one address. With several addresses each failure is said with its address in
// front, and leaves an empty line on standard output, so that line N still belongs to address N.
struct Printer {
  bool several = false;
  std::string address;  // UTF-8, as given

  int Fail(const Text& message) const {
    const std::string text = TerminalSafe(AnsiToUtf8(message));
    if (several) {
      std::fprintf(stderr, "%s: %s\n", TerminalSafe(address).c_str(), text.c_str());
      std::printf("\n");
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    return 1;
  }
  int Print(const Text& line) const {
    std::printf("%s\n", TerminalSafe(AnsiToUtf8(line)).c_str());
    return 0;
  }
};

// Prints the link of `page` in the form `kind` names, or why there is none: what the window would hand
// over, or the message it would show.
int PrintConverted(const Printer& p, const Text& page, int kind) {
  ShareState state = ShareState::Unread;
  const Text link = ResolveDirectLink(page, &state);
  Text message;
  const Text out = DownloadForm(link, kind, message);
  if (out.empty()) return p.Fail(link.empty() ? NoLinkMessage(state) : message);  // gone, locked, or later
  return p.Print(out);
}

// The direct link of `page` goes to the daemon of the settings file, or of the options; prints its
// download id, or the message. What aria2 takes joins the downloads list (sarvoke downloads); when the
// list cannot be written the id is still printed, and standard error says so.
int SendDirectLinkToAria2(const Printer& p, const LinkOptions& o, const Text& page) {
  ShareState state = ShareState::Unread;
  const Text link = ResolveDirectLink(page, &state);
  if (!IsUsableDirectLink(link)) return p.Fail(link.empty() ? NoLinkMessage(state) : Text(kNoDirectLink));
  const CommandLineAria2 aria2 = FindCommandLineAria2(o.haveAria2Address ? &o.aria2Address : nullptr,
                                                      o.haveAria2Secret ? &o.aria2Secret : nullptr);
  // The share page's file name is not read here: the list takes aria2's.
  const Aria2Outcome outcome = HandToAria2(aria2.runDirectory, aria2.endpoint, link, page, "");
  if (!outcome.accepted) return p.Fail(outcome.message);
  if (!outcome.listed) std::fprintf(stderr, "%s\n", TerminalSafe(AnsiToUtf8(outcome.message), true).c_str());
  return p.Print(outcome.gid);
}

}  // namespace

const CommandHelp kDlinkHelp = {
    u8"dlink",
    u8"sarvoke dlink [--to plain|thunder|flashget|qqdl] [--endpoints FILE] SHARE-PAGE-ADDRESS...\n"
    u8"sarvoke dlink --to aria2 [--aria2 URL] [--aria2-secret TOKEN] [--endpoints FILE] "
    u8"SHARE-PAGE-ADDRESS...\n",
    u8"prints a share page's direct download address, or sends it to aria2",
    u8"Fetches the share page at SHARE-PAGE-ADDRESS (as search --urls prints it), takes the file's direct\n"
    u8"download address out of it and prints it in the form --to names. Only an address that the window\n"
    u8"would hand over is printed. With several addresses, one line each, in order: a failure leaves its\n"
    u8"line empty and is said on standard error with its address in front.\n"
    u8"\n"
    u8"Options:\n"
    u8"  --to FORM            plain (the address itself, when --to is left out), thunder, flashget, qqdl,\n"
    u8"                       or aria2: the address goes, with the header lines the share site expects, to\n"
    u8"                       an aria2 daemon over JSON-RPC (aria2.addUri), and aria2's download id is\n"
    u8"                       printed\n"
    u8"  --aria2 URL          with --to aria2: the daemon's JSON-RPC address, in place of RpcAddress= of\n"
    u8"                       the settings file's section [aria2], or of http://127.0.0.1:6800/jsonrpc\n"
    u8"                       (aria2c --enable-rpc) without one\n"
    u8"  --aria2-secret TOKEN with --to aria2: the daemon's --rpc-secret, in place of RpcSecret= of the\n"
    u8"                       section [aria2]\n"
    u8"  --endpoints FILE     the hosts of the outside services, as for search\n"
    u8"  -h, --help           prints this help\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  every address was printed, or aria2 took every one\n"
    u8"  1  for one address or more: no download address (the message says why), or aria2 did not take it\n"
    u8"     (no daemon answering, a wrong token; the message says which)\n"
    u8"  2  usage error, or an endpoints file that cannot be used\n",
    true,
};

int DirectLinkCommand(int argc, char** argv) {
  LinkOptions o;
  const std::string error = ParseLinkOptions(kDlinkOptionNames, argc, argv, o);
  if (!error.empty()) return UsageError(kDlinkHelp, error);
  if (o.help) return PrintCommandHelp(kDlinkHelp);
  if (o.words.empty()) return UsageError(kDlinkHelp, "dlink needs a share page address");
  if ((o.haveAria2Address || o.haveAria2Secret) && !o.toAria2)
    return UsageError(kDlinkHelp, "--aria2 and --aria2-secret go with --to aria2");
  int status = 0;
  for (const std::string& address : o.words) {
    const Printer p{o.words.size() > 1, address};
    const Text page = Utf8ToAnsiText(address);
    const int one = o.toAria2 ? SendDirectLinkToAria2(p, o, page) : PrintConverted(p, page, o.kind);
    if (one != 0) status = one;
  }
  return status;
}

}  // namespace sarvoke
