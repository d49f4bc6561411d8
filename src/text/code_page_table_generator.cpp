// Writes the tables of code page 936 as glibc's iconv knows them, as C++ source that the program is
// built with (see code_page_table.h); Windows' own converter gives the same characters wherever both
// define one.
//
//   code_page_table_generator OUTPUT
#include <iconv.h>

#include <cstdio>
#include <memory>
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

std::unique_ptr<CodePage936Table> ReadTable() {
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

template <typename Array>
void WriteArray(std::FILE* out, const char* indent, const Array& values) {
  std::fprintf(out, "%s{", indent);
  for (std::size_t i = 0; i < values.size(); ++i)
    std::fprintf(out, "%s0x%X,", i % 16 ? "" : "\n", static_cast<unsigned>(values[i]));
  std::fprintf(out, "}");
}

}  // namespace
}  // namespace sarvoke

int main(int argc, char** argv) {
  using namespace sarvoke;
  if (argc != 2) {
    std::fprintf(stderr, "usage: code_page_table_generator OUTPUT\n");
    return 2;
  }
  const auto table = ReadTable();
  auto encoding = std::make_unique<CodePage936Encoding>();
  FillCodePage936Encoding(*table, *encoding);
  // Written beside the target and renamed, so that a build stopped halfway leaves no half a table.
  const std::string part = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(part.c_str(), "w");
  if (!out) {
    std::perror(part.c_str());
    return 1;
  }
  std::fprintf(out,
               "// Code page 936 as this system's iconv reads it, written by code_page_table_generator.\n");
  std::fprintf(out, "#pragma once\n#include \"text/code_page_table.h\"\n");
  std::fprintf(out, "namespace sarvoke::generated {\n");
  std::fprintf(out, "constexpr CodePage936Table kTable = {\n");
  WriteArray(out, "", table->pairs);
  std::fprintf(out, ",\n");
  WriteArray(out, "", table->high);
  std::fprintf(out, "};\nconstexpr CodePage936Encoding kEncoding = ");
  WriteArray(out, "", *encoding);
  std::fprintf(out, ";\n}  // namespace sarvoke::generated\n");
  const bool written = std::fclose(out) == 0;
  if (!written || std::rename(part.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
