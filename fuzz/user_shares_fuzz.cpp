// A sharer's share list from any body: the records cut out of it, the share-site pattern over them, the
// file names unescaped and the times written as the list shows them; and the same body read as a share
// page for the sharer's key.
#include "fuzz_input.h"
#include "share/user_shares.h"
#include "text/regex_object.h"
#include "text/script_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sarvoke;
  const std::string_view body = fuzz::AsText(data, size);
  // The key goes into an address (corpus/user_shares/share_page_key_with_line_break).
  const Text key = UserKeyInPage(body);
  fuzz::Check(key.size() <= 20 && key.find_first_not_of("0123456789") == Text::npos,
              "a sharer's key that is not a number");
  const Text records = UserShareRecordsText(body);
  RegexObject re;
  re.Search(kUserSharePattern, records);
  const int n = re.MatchCount();
  for (int i = 1; i <= n; ++i) {
    // A line feed ends a record, even behind a lead byte (corpus/user_shares/lead_byte_before_line_break).
    fuzz::Check(re.MatchText(i).find('\n') == Text::npos, "a share record runs over a line break");
    ScriptUnescape(re.SubmatchText(i, 5));
    const Text time = ShareTimeText(re.SubmatchText(i, 2));
    fuzz::Check(time.empty() || (time >= "2000/" && time < "2100/01/01 08"), "a share time out of range");
  }
  return 0;
}
