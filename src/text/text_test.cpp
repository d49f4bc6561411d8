/*
 * Tests the code-page-936 string helpers, the converters between code page 936 and UTF-8, and
 * TextBetween, mostly as tables of rows. SCOPED_TRACE attaches each row's label to any failure, so
 * the failing case is named. Many rows use a double-byte character whose second byte looks like
 * ASCII (a backslash, "|", "A", "["), because that is where a byte-wise search would match in the
 * wrong place.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include "text/code_page.h"
#include "text/text_between.h"

namespace sarvoke {
namespace {

// "\xB0\x5C" is a double-byte character whose second byte is a backslash; "\xB0\x7C" one whose second
// byte is "|"; "\xC4\x41" one whose second byte is "A".
TEST(TextFind, StepsByCharacter) {
  // One TextFind call per row: the source, the needle, the 1-based start, whether case is ignored,
  // and the expected position or -1.
  struct Row {
    const char* label;
    std::string source, needle;
    int start;
    bool ignoreCase;
    int want;
  } rows[] = {
      {"plain", "abcabc", "c", 1, false, 3},
      {"from position", "abcabc", "c", 4, false, 6},
      {"missing", "abc", "x", 1, false, -1},
      {"start past end", "abc", "a", 9, false, -1},
      {"start 0 means beginning", "abc", "a", 0, false, 1},
      {"trail byte is not a start", "\xB0\x5C\\", "\\", 1, false, 3},
      {"trail byte alone", "\xB0\x5C", "\\", 1, false, -1},
      {"trail letter not folded", "\xC4\x41", "a", 1, true, -1},
      {"trail letter not found exactly either", "\xC4\x41", "A", 1, false, -1},
      {"ascii folded", "xAbC", "abc", 1, true, 2},
      {"case counts", "xAbC", "abc", 1, false, -1},
      {"double-byte needle", "a淫b淫", "淫", 3, false, 5},
      {"start inside a character moves to the next", "淫x", "x", 2, false, 3},
      {"empty needle", "abc", "", 2, false, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // In "trail byte is not a start", B0 5C is one character, so its backslash is stepped over and
    // the match is the lone backslash at position 3. In "start inside a character moves to the
    // next", start 2 is the second byte of 淫, so the search goes on at byte 3, where x stands.
    EXPECT_EQ(TextFind(r.source, r.needle, r.start, r.ignoreCase), r.want);
  }
}

TEST(TextSplit, KeepsInnerAndLeadingEmptyPiecesDropsTrailingOne) {
  using V = std::vector<Text>;
  EXPECT_EQ(TextSplit("", ";"), V{});
  EXPECT_EQ(TextSplit("a;b", ";"), (V{"a", "b"}));
  EXPECT_EQ(TextSplit("a;b;", ";"), (V{"a", "b"}));
  EXPECT_EQ(TextSplit(";a;;b", ";"), (V{"", "a", "", "b"}));
  // A text that is only a separator gives one empty piece: the empty piece before it stays, and
  // the one behind it is dropped.
  EXPECT_EQ(TextSplit(";", ";"), (V{""}));
  // The 7C inside B0 7C belongs to that character, so the only split is at the plain "|" at byte
  // 3.
  EXPECT_EQ(TextSplit("\xB0\x7C|x", "|"), (V{"\xB0\x7C", "x"}));
  EXPECT_EQ(TextSplit("abc", ""), (V{"abc"}));
}

TEST(TextReplaceAll, CharacterWiseAndOptionallyIgnoringCase) {
  // Case counts by default, so "<EM>" stays, and so does "</em>", which is a different string.
  EXPECT_EQ(TextReplaceAll("<em>a</em><EM>", "<em>", ""), "a</em><EM>");
  EXPECT_EQ(TextReplaceAll("\xB0\x5C\\", "\\", "/"), "\xB0\x5C/");
  EXPECT_EQ(TextReplaceAll("aAa", "a", "b", true), "bbb");
  // The first match uses bytes 1 and 2, and the search goes on at byte 3, where a single "a" is
  // left: "ba".
  EXPECT_EQ(TextReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(TextReplaceAll("abc", "", "x"), "abc");
}

TEST(Blanks, TrimAndRemoveKnowBothSpaces) {
  const Text fw(kFullWidthSpace);
  EXPECT_EQ(TrimBlanks(" " + fw + "a b\t" + fw + " "), "a b\t");
  // Only blanks are trimmed. The line breaks at both ends stop the trimming, so the spaces inside
  // them stay.
  EXPECT_EQ(TrimBlanks("\r\n a \n"), "\r\n a \n");
  EXPECT_EQ(TrimBlanks(fw + fw), "");
  EXPECT_EQ(RemoveBlanks("n=a b" + fw + "c"), "n=abc");
  // A1 A1 that straddles two characters is not a blank: B0 A1 is one character, A1 41 another.
  EXPECT_EQ(RemoveBlanks("\xB0\xA1\xA1\x41"), "\xB0\xA1\xA1\x41");
  EXPECT_EQ(TrimBlanks("\xB0\xA1\xA1\x41"), "\xB0\xA1\xA1\x41");
}

TEST(TextHelpers, CaseMappingLeavesDoubleByteCharactersWhole) {
  // The 41 of C4 41 is a second byte, so it stays upper case while the plain A before it is
  // lowered.
  EXPECT_EQ(AsciiLower("HTTP://A\xC4\x41"), "http://a\xC4\x41");
  EXPECT_EQ(AsciiUpper("a\xC4\x61"), "A\xC4\x61");
}

TEST(TextHelpers, TextToIntTakesTheLeadingNumber) {
  struct Row {
    const char* text;
    int want;
  } rows[] = {{"2", 2},   {"7", 7},   {"abc", 0},   {"", 0},
              {"-1", -1}, {"3.9", 3}, {" 12x", 12}, {"99999999999", 2147483647}};
  // "3.9" stops at the point and " 12x" at the x. 99999999999 exceeds the 32-bit range and
  // saturates to 2147483647.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(TextToInt(r.text), r.want);
  }
}

TEST(TextHelpers, TextLeftWholeNeverCutsACharacter) {
  const Text t = "ab中文c";  // a b, two double-byte characters, c: 7 bytes
  struct Row {
    std::size_t count;
    Text want;
  } rows[] = {{0, ""}, {2, "ab"}, {3, "ab"}, {4, "ab中"}, {5, "ab中"}, {6, "ab中文"}, {7, t}, {100, t}};
  // 中 takes bytes 3 and 4, so a count of 3 would cut it and gives "ab". A count of 5 cuts 文 in the
  // same way and gives "ab中".
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    EXPECT_EQ(TextLeftWhole(t, r.count), r.want);
  }
}

TEST(TextFromBytes, EndsAtTheFirstZeroByte) {
  // Everything from the zero byte on is lost, so "c" never reaches the text.
  EXPECT_EQ(TextFromBytes(Bytes{'a', 'b', 0, 'c'}), "ab");
  EXPECT_EQ(TextFromBytes(Bytes{}), "");
  EXPECT_EQ(BytesFromText("ab"), (Bytes{'a', 'b'}));
}

TEST(CodePage, RoundTripAndReplacement) {
  EXPECT_EQ(AnsiToUtf8("色"), "\xE8\x89\xB2");
  EXPECT_EQ(Utf8ToAnsiText("\xE8\x89\xB2"), "色");
  EXPECT_EQ(AnsiToUtf8("abc"), "abc");
  // A broken UTF-8 sequence becomes U+FFFD, which code page 936 lacks, so "?".
  EXPECT_EQ(Utf8ToAnsiText("a\xE8\x89z"), "a?z");
  EXPECT_EQ(Utf8ToAnsiText("\xFF\xFE"), "??");
  // A character outside code page 936 (U+1F600) becomes "?".
  EXPECT_EQ(Utf8ToAnsiText("x\xF0\x9F\x98\x80y"), "x?y");
  // An empty body converts to an empty body.
  EXPECT_EQ(Utf8BodyToAnsi(Bytes{}), Bytes{});
  const Text page(20000, 'a');
  // A long ASCII run in front of the Chinese characters makes the round trip keep every byte of a
  // text some twenty thousand bytes long.
  EXPECT_EQ(Utf8ToAnsiText(AnsiToUtf8(page + "中文")), page + "中文");
  // A lone lead byte at the end is no character of code page 936.
  EXPECT_EQ(AnsiToUtf8("a\xB0"), "a?");
}

TEST(CodePage, EveryDoubleByteCharacterRoundTrips) {
  int characters = 0;
  // The loops cover every lead and second byte the code page layout allows: 126 lead bytes times
  // 190 second bytes, 23940 pairs. A pair that converts to "?" is no character and is skipped.
  // Every other pair must convert back to its own two bytes.
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const Text c{static_cast<char>(lead), static_cast<char>(trail)};
      const Text utf8 = AnsiToUtf8(c);
      if (utf8 == "?") continue;  // not a character of the code page
      ++characters;
      ASSERT_EQ(Utf8ToAnsiText(utf8), c) << std::hex << lead << " " << trail;
    }
  }
  // At least 21000 pairs must be real characters, so a converter that turns most pairs into "?"
  // cannot pass by skipping them.
  EXPECT_GT(characters, 21000);
}

TEST(TextBetween, MarkersAndOptions) {
  struct Row {
    const char* label;
    std::string source, start, end;
    std::string want;
  } rows[] = {
      {"first pair", "a[x]b[y]", "[", "]", "x"},
      {"end missing", "a[x", "[", "]", ""},
      {"start missing", "ax]", "[", "]", ""},
      {"case ignored", "id=[u]", "ID=[", "]", "u"},
      {"quote token", "say \"x1\"", "#引号x", "#引号", "1"},
      {"empty inner", "[]", "[", "]", ""},
      {"not inside a double-byte character", "\xB0[x][y]", "[", "]", "y"},
      {"end marker searched behind the start", "]a[b]", "[", "]", "b"},
  };
  // In "not inside a double-byte character", B0 5B is one character (0x5B is a valid second byte),
  // so the first pair found is "[y]". In "quote token", "#引号" in a marker matches the double quote
  // in the source.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(TextBetween(r.source, r.start, r.end), r.want);
  }
  // Searching from byte 4 passes over the "[" at byte 2, so the first start marker found is the
  // one at byte 6: "y".
  EXPECT_EQ(TextBetween("a[x]b[y]", "[", "]", 4), "y");
  // With the fifth argument true, "ID=[" no longer matches "id=[", unlike the "case ignored" row,
  // which gets "u" with the default.
  EXPECT_EQ(TextBetween("id=[u]", "ID=[", "]", 1, true), "");
}

}  // namespace
}  // namespace sarvoke
