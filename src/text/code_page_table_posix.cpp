// The code page's table as glibc's iconv knows it; Windows' own converter gives the same characters
// wherever both define one.
#include <iconv.h>

#include <string>
#include <vector>

#include "text/code_page_table.h"

namespace sarvoke {
namespace {

wchar_t DecodeOne(iconv_t cd, const char* bytes, std::size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes);
  std::size_t inLeft = length;
  char32_t out[2] = {0, 0};
  char* dst = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
  // Only a conversion that used every byte and gave one code point reads as one character.
  if (r == static_cast<std::size_t>(-1) || inLeft != 0 || outLeft != sizeof out - 4) return kReplacement;
  return static_cast<wchar_t>(out[0]);
}

// Converts the pairs of one lead byte in as few iconv calls as possible: one call per run of valid
// pairs, where a pair per character would make the table cost a tenth of a second at start-up.
void DecodeLeadRow(iconv_t cd, int lead, CodePage936Table& table) {
  std::vector<int> trails;
  std::string pairs;
  for (int trail = 0x40; trail <= 0xFE; ++trail) {
    if (trail == 0x7F) continue;
    trails.push_back(trail);
    pairs.push_back(static_cast<char>(lead));
    pairs.push_back(static_cast<char>(trail));
  }
  std::vector<char32_t> out(trails.size());
  std::size_t done = 0;  // pairs handled so far
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (done < trails.size()) {
    char* in = pairs.data() + done * 2;
    std::size_t inLeft = pairs.size() - done * 2;
    char* dst = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char32_t);
    const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    const std::size_t consumed = (in - pairs.data()) / 2 - done;
    const std::size_t produced = (dst - reinterpret_cast<char*>(out.data())) / sizeof(char32_t);
    if (produced != consumed) {
      // Not one code point per pair: fall back to reading this row pair by pair.
      for (; done < trails.size(); ++done)
        table.pairs[(lead - 0x81) * 256 + trails[done]] = DecodeOne(cd, pairs.data() + done * 2, 2);
      break;
    }
    for (std::size_t k = 0; k < consumed; ++k) table.pairs[(lead - 0x81) * 256 + trails[done + k]] = out[k];
    done += consumed;
    if (r == static_cast<std::size_t>(-1)) {
      // The pair at `done` is no character of the code page.
      table.pairs[(lead - 0x81) * 256 + trails[done]] = kReplacement;
      ++done;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace

std::unique_ptr<CodePage936Table> ReadCodePage936Table() {
  auto table = std::make_unique<CodePage936Table>();
  table->pairs.fill(kReplacement);
  table->high.fill(kReplacement);
  iconv_t cd = iconv_open("UTF-32LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int lead = 0x81; lead <= 0xFE; ++lead) DecodeLeadRow(cd, lead, *table);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b >= 0x81 && b <= 0xFE) continue;  // lead bytes standing alone at the end of a text
    const char one = static_cast<char>(b);
    table->high[b - 0x80] = DecodeOne(cd, &one, 1);
  }
  iconv_close(cd);
  return table;
}

}  // namespace sarvoke
