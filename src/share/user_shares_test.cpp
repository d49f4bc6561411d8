/*
 * Tests for the user-shares code. Record builds one record in the share site's layout, where only
 * the id, path and passwd vary, and ListedIds sends a body through UserShareRecordsText and the
 * pattern, then joins the ids it captures. Most tests are tables of rows under SCOPED_TRACE that
 * check the record pattern, record splitting, key extraction, the list address and share-time
 * text.
 */
#include "share/user_shares.h"

#include <gtest/gtest.h>

#include "text/regex_object.h"

namespace sarvoke {
namespace {

// A record as the share site writes it, with the name in `path` (escaped as JSON).
Text Record(const Text& id, const Text& path, const Text& passwd = "0") {
  // The pattern requires "passwd":"0", so any other passwd makes a private share that the pattern
  // must not match. ctime 1362103200 and the counts 12 and 1523 are what the first test reads back
  // as groups 2 to 4.
  return R"({"shareId":)" + id +
         R"(,"fsIds":[3893456712],"channel":0,"channelInfo":[],"status":0,"expiredType":0,"passwd":")" +
         passwd +
         R"(","name":"0","description":"0","ctime":1362103200,"appId":250528,"public":1,"publicChannel":0,"tplId":0,"vCnt":"12","dCnt":"1523","tCnt":"3","typicalCategory":6,"typicalPath":"\/)" +
         path + R"("})";
}

// The share ids the pattern finds in the records of `body`, joined by spaces.
Text ListedIds(const Text& body) {
  RegexObject re;
  re.Search(kUserSharePattern, UserShareRecordsText(body));
  Text ids;
  // Matches and submatches are numbered from 1, and group 1 of each match is the share id.
  for (int i = 1; i <= re.MatchCount(); ++i) ids += (ids.empty() ? "" : " ") + re.SubmatchText(i, 1);
  return ids;
}

TEST(UserShares, ThePatternIsTheShareSitesRecord) {
  // Pinning the pattern's length makes most edits to it fail here until this number is updated
  // too.
  EXPECT_EQ(kUserSharePattern.size(), 286u);
  RegexObject re;
  // Group 5 keeps the path's JSON escapes as they are; only ListUserShares unescapes them, through
  // ScriptUnescape.
  ASSERT_TRUE(re.Search(kUserSharePattern, Record("1001", R"(\u6d41\u6d6a.mp4)")));
  ASSERT_EQ(re.MatchCount(), 1);
  EXPECT_EQ(re.SubmatchText(1, 1), "1001");
  EXPECT_EQ(re.SubmatchText(1, 2), "1362103200");
  EXPECT_EQ(re.SubmatchText(1, 3), "12");
  EXPECT_EQ(re.SubmatchText(1, 4), "1523");
  EXPECT_EQ(re.SubmatchText(1, 5), R"(\u6d41\u6d6a.mp4)");
}

TEST(UserShares, TheListAddressCarriesTIwice) {
  // t appears twice: the first carries the first time reading, the second a fixed fraction, and
  // the second reading goes into "_".
  EXPECT_EQ(UserShareListAddress("pan.baidu.com", "2001", "1386601503123", "1386601503124"),
            "http://pan.baidu.com/share/homerecord?channel=chunlei&clienttype=0&web=1&uk=2001&num=100&t="
            "1386601503123&page=1&dir=%2F&t=0.48316&_=1386601503124");
}

TEST(UserShares, ARecordThatDoesNotFitIsSkippedWithoutSpoilingTheNext) {
  // One line, as the share site serves it: a private share between two public ones.
  const Text body = R"({"errno":0,"list":[)" + Record("1", "a.txt") + "," +
                    Record("2", "secret.txt", "x7k2") + "," + Record("3", "c.txt") + R"(],"nextpage":0})";
  RegexObject whole;
  whole.Search(kUserSharePattern, body);
  // Over the raw line the private record's lazy groups run on into the next record.
  ASSERT_EQ(whole.MatchCount(), 2);
  EXPECT_EQ(whole.SubmatchText(2, 1), "2");
  EXPECT_EQ(whole.SubmatchText(2, 5), "c.txt");

  RegexObject records;
  records.Search(kUserSharePattern, UserShareRecordsText(body));
  // Once each record stands on its own line, the private record's lazy groups cannot cross the
  // line break, so only ids 1 and 3 are captured.
  ASSERT_EQ(records.MatchCount(), 2);
  EXPECT_EQ(records.SubmatchText(1, 1), "1");
  EXPECT_EQ(records.SubmatchText(1, 5), "a.txt");
  EXPECT_EQ(records.SubmatchText(2, 1), "3");
  EXPECT_EQ(records.SubmatchText(2, 5), "c.txt");
}

TEST(UserShares, ADamagedRecordLosesItselfNotTheRecordsBehindIt) {
  // The pattern ignores letter case: so does the search for where a record begins.
  const auto capitals = [](Text record) { return record.replace(record.find("shareId"), 7, "SHAREID"); };
  const auto list = [](const Text& a, const Text& b, const Text& c) {
    return R"({"errno":0,"list":[)" + a + "," + b + "," + c + R"(],"nextpage":0})";
  };
  struct Row {
    const char* label;
    Text body, ids;
  } rows[] = {
      {"a stray quote in a name", list(Record("1", "a.txt"), Record("2", R"(b"c.txt)"), Record("3", "d.txt")),
       "1 3"},
      {"a name ending in a backslash", list(Record("1", "a.txt"), Record("2", R"(b\)"), Record("3", "d.txt")),
       "1 3"},
      {"the first record damaged", list(Record("1", R"(a")"), Record("2", "b.txt"), Record("3", "d.txt")),
       "2 3"},
      {"a quote that opens a string in the middle of a record",
       list(Record("1", "a.txt"), R"({"shareId":2,"fsIds":"[1],)", Record("3", "d.txt")), "1 3"},
      {"a record whose key is in capitals after a damaged one",
       list(Record("1", R"(a\)"), capitals(Record("2", "b.txt")), Record("3", "d.txt")), "2 3"},
      {"the last record damaged", list(Record("1", "a.txt"), Record("2", "b.txt"), Record("3", R"(d\)")),
       "1 2"},
  };
  // SCOPED_TRACE tags any failure with the row's label, so all rows run and each failing one is
  // named.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(ListedIds(r.body), r.ids);
  }
}

// Anything but 1 to 20 ASCII digits empties the key, and that includes full-width digits. A link
// to anything other than /share/home gives no key at all.
TEST(UserShares, TheKeyIsADecimalNumberOrNothing) {
  const auto page = [](const Text& key) { return R"(<a href="/share/home?uk=)" + key + R"(">主页</a>)"; };
  struct Row {
    const char* label;
    Text page, key;
  } rows[] = {
      {"a key", page("2003"), "2003"},
      {"20 digits", page("12345678901234567890"), "12345678901234567890"},
      {"21 digits", page("123456789012345678901"), ""},
      {"a header behind a line break", page("2003\r\nHost: evil"), ""},
      {"another parameter", page("2003&uk=1"), ""},
      {"a sign", page("-2003"), ""},
      {"a space", page("2003 "), ""},
      {"full-width digits", page("２００３"), ""},
      {"empty", page(""), ""},
      {"no link", "<a href=\"/share/link?uk=2003\">", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(UserKeyInPage(r.page), r.key);
  }
}

// Accepted times run from 2000-01-01 up to, but not including, 2100-01-01 UTC, and they are shown
// eight hours ahead, so 946684800 appears as 08/00/00. A quoted or empty ctime parses as 0 and is
// rejected, and the 23-digit count saturates beyond the upper bound.
TEST(UserShares, AShareTimeIsShownOnlyWhenItCanBeOne) {
  struct Row {
    const char* ctime;
    Text shown;
  } rows[] = {
      {"1362103200", "2013/03/01 10/00/00"},
      {"946684800", "2000/01/01 08/00/00"},
      {"946684799", ""},
      {"0", ""},
      {"-1", ""},
      {"-2208988800", ""},                    // 1900, which 32 bits would make 2036
      {"2147483648", "2038/01/19 11/14/08"},  // past the 32-bit count: not 1901
      {"4102444799", "2100/01/01 07/59/59"},
      {"4102444800", ""},
      {"99999999999999999999999", ""},
      {"\"1362103200\"", ""},
      {"", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ctime);
    EXPECT_EQ(ShareTimeText(r.ctime), r.shown);
  }
}

// The first row shows that an inner object with no shareId stays inside its enclosing record.
// Escaped braces and quotes inside strings open nothing, and an unclosed record is dropped because
// only a closing brace adds a record.
TEST(UserShares, RecordsAreTheObjectsThatOwnAShareId) {
  struct Row {
    const char* label;
    Text body, records;
  } rows[] = {
      {"objects of a list", R"({"list":[{"shareId":1,"a":[{"x":2}]},{"shareId":2}]})",
       "{\"shareId\":1,\"a\":[{\"x\":2}]}\n{\"shareId\":2}"},
      {"braces and quotes inside strings", R"([{"shareId":1,"p":"\"}{\"shareId\":9"}])",
       R"({"shareId":1,"p":"\"}{\"shareId\":9"})"},
      {"line breaks inside a record", "[{\"shareId\":1,\n\"p\":1}]", "{\"shareId\":1, \"p\":1}"},
      {"no JSON: the body as it is", "shareId 1", "shareId 1"},
      {"an unclosed record is dropped", R"([{"shareId":1},{"shareId":2,)", R"({"shareId":1})"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(UserShareRecordsText(r.body), r.records);
  }
}

}  // namespace
}  // namespace sarvoke
