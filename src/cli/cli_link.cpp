/*
 * Implements `sarvoke link`. It converts the single word from UTF-8 to the code-page Text the link
 * codecs use, converts it to the form --to names, and prints the result back in UTF-8 and made
 * terminal-safe.
 */
#include "cli/cli_link.h"

#include <cstdio>
#include <string>

#include "cli/cli_common.h"
#include "share/link_codecs.h"
#include "text/code_page.h"

namespace sarvoke {

const CommandHelp kLinkHelp = {
    u8"link",
    u8"sarvoke link [--to plain|thunder|flashget|qqdl] TEXT\n",
    u8"prints an address or a download manager's link in another form",
    u8"Prints TEXT (an address, or a thunder://, Flashget:// or qqdl:// link) in the form --to names, as\n"
    u8"the window's buttons wrap a download address for Thunder, FlashGet and QQ Xuanfeng. Nothing is\n"
    u8"fetched.\n"
    u8"\n"
    u8"Options:\n"
    u8"  --to FORM         plain (the address itself, when --to is left out), thunder, flashget or qqdl\n"
    u8"  --endpoints FILE  taken, and the file checked, as the other commands take it; link fetches nothing\n"
    u8"  -h, --help        prints this help\n"
    u8"\n"
    u8"Exit status:\n"
    u8"  0  the link was printed\n"
    u8"  1  \"转换失败\" on standard error: TEXT holds a link's prefix that it does not begin with, or its\n"
    u8"     address decodes to nothing\n"
    u8"  2  usage error\n",
    false,
};

// Parse errors come first, then --help, so `link --help` works without a word. The word count and
// the --to aria2 refusal follow.
int LinkCommand(int argc, char** argv) {
  LinkOptions o;
  const std::string error = ParseLinkOptions(kLinkOptionNames, argc, argv, o);
  if (!error.empty()) return UsageError(kLinkHelp, error);
  if (o.help) return PrintCommandHelp(kLinkHelp);
  if (o.words.size() != 1) return UsageError(kLinkHelp, "link needs one address or link");
  if (o.toAria2) return UsageError(kLinkHelp, "link does not send to aria2: dlink --to aria2 does");
  const Text in = Utf8ToAnsiText(o.words[0]);
  const Text out = ConvertLink(in, o.kind);
  // A link whose address decodes to nothing ("thunder://Q") names no file, whatever form it is put in.
  if (out == kConversionFailed || ConvertLink(in, Plain).empty()) {
    // The failure text itself is code-page Text, so it goes through AnsiToUtf8 before printing.
    std::fprintf(stderr, "%s\n", AnsiToUtf8(Text(kConversionFailed)).c_str());
    return 1;
  }
  std::printf("%s\n", TerminalSafe(AnsiToUtf8(out)).c_str());
  return 0;
}

}  // namespace sarvoke
