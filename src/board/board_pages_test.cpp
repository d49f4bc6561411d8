/*
 * Tests of the HTML side of the board. They check a golden page and stylesheet, the rules of the
 * stylesheet that reach the page, and the stylesheet-free rendering. They also check escaping of
 * every board text, the QQ nickname form, MultiReplace, and paging through a headless window.
 * FixedHosts pins every endpoint host the page uses, so the golden files match on any machine. The
 * paging fixture builds a board with a given number of entries and page size and drives the
 * buttons and the page box the way a user would.
 */
#include "board/board_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "board/board_refresh.h"
#include "net/endpoints.h"
#include "platform/files.h"
#include "support/test_folders.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Fixed hosts, so that the page's addresses are the same on every machine.
struct FixedHosts {
  // Sets test hosts for the lifetime of the object, and the destructor puts the built-in endpoints
  // back, so no other test sees them.
  FixedHosts() {
    Endpoints e = DefaultEndpoints();
    e.qqAvatarHost = "qlogo.example";
    e.qqChatHost = "wpa.example";
    e.staticContentHost = "static.example";
    e.publisherHost = "www.example";
    SetCurrentEndpoints(e);
  }
  ~FixedHosts() { SetCurrentEndpoints(DefaultEndpoints()); }
};

// Builds a nickname in exactly the QQ form NicknameHtml accepts under FixedHosts: the avatar
// address, the QQ nickname, then the chat link, with the same number in each place.
Text QqNickname(const Text& number, const Text& name) {
  return "<img src=\"http://qlogo.example/qzone/" + number + "/" + number + "/30\"/>" + name +
         "(<a href=\"http://wpa.example/msgrd?v=3&uin=" + number + "&site=qq&menu=yes\">" + number + "</a>)";
}

// SARVOKE_BOARD_TESTDATA names the folder of the golden files.
std::string TestData(const std::string& name) { return std::string(SARVOKE_BOARD_TESTDATA) + "/" + name; }

// Compares with a golden file; SARVOKE_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const Text& actual, const std::string& name) {
  const std::string path = TestData(name);
  // With the variable starting with '1', the golden file is written first, so the comparison that
  // follows passes by construction; any change then shows up only as a diff of the written file.
  if (const char* u = std::getenv("SARVOKE_UPDATE_GOLDEN"); u && *u == '1') WriteWholeFile(path, actual);
  Bytes golden;
  ASSERT_TRUE(ReadWholeFile(path, golden)) << path;
  EXPECT_EQ(actual, Text(golden.begin(), golden.end())) << name;
}

TEST(BoardPage, GoldenPageAndStylesheetOfASmallBoard) {
  FixedHosts hosts;
  const Text board = QqNickname("12345678", "小明") + "-第一条\\2013-04-20 12:00:00|" +
                     "访客-第二条 & 更多\\2013-04-21 08:30:00|{置顶}(欢迎留言){条数}(5){边框颜色}(red)";
  // The board holds one QQ-form entry and one plain entry with an "&". It also holds a pinned
  // text, a page size and a border colour word, so that each reaches the golden page.
  const auto entries = ParseBoardEntries(board);
  ASSERT_EQ(entries.size(), 2u);
  const BoardSettings s = ReadBoardSettings(board);
  Text fragment;
  for (std::size_t k = 0; k < entries.size(); ++k)
    fragment += EntryFragment(entries[k], static_cast<int>(entries.size() - k), s);
  ExpectGolden(BoardPage(fragment, s, "/run/user/1000/sarvoke/"), "small_board.html");
  ExpectGolden(BoardStylesheet(s.borderColor), "small_board.css");
}

// Only the seven rules of the page's own elements style it: every other rule names a class that the page
// never carries, so that no border or margin of theirs shows around the pin icon, a list or an entry.
TEST(BoardPage, OnlyTheSevenRulesMatchThePage) {
  const Text css = BoardStylesheet("#CCCCCC");
  const std::set<std::string> own = {
      "html, body, div, span",     "body", "a", "a:hover", ".commentlist li", ".commentlist li .children li",
      ".comment-body .commenttext"};
  Bytes html;
  ASSERT_TRUE(ReadWholeFile(TestData("small_board.html"), html));
  const std::string page(html.begin(), html.end());
  // Skips the first line (the charset rule), then reads each rule as "selector {\r\n", its body,
  // and "}\r\n".
  for (std::size_t at = css.find("\r\n") + 2; at < css.size();) {
    const std::size_t open = css.find(" {\r\n", at), close = css.find("}\r\n", at);
    ASSERT_NE(open, Text::npos);
    const std::string selector = css.substr(at, open - at);
    at = close + 3;
    // A selector list that begins with "html, body, div, span" counts as one of the page's own.
    if (own.count(selector) || own.count(selector.substr(0, selector.find(", span") + 6))) continue;
    SCOPED_TRACE(selector);
    // The last class of the selector is one the page does not hold.
    const std::size_t dot = selector.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    const std::string cls = selector.substr(dot + 1);
    // Any other rule's last class must not occur as a class attribute in the golden page, or its
    // border or margin would show.
    EXPECT_EQ(page.find("class=\"" + cls + "\""), std::string::npos);
  }
}

TEST(BoardPage, TheStylesheetTakesTheBorderColourEverywhere) {
  const Text css = BoardStylesheet("red");
  auto count = [&](std::string_view what) {
    int n = 0;
    for (std::size_t at = 0; (at = css.find(what, at)) != Text::npos; at += what.size()) ++n;
    return n;
  };
  // The border colour replaces all five solid borders and the one border-color shorthand, and no
  // "#CCCCCC" is left behind.
  EXPECT_EQ(count("border: 1px solid red;"), 5);
  EXPECT_EQ(count("#CCCCCC"), 0);
  EXPECT_EQ(count("border-color: red -moz-use-text-color"), 1);
  // rfind from position 0 tests that the stylesheet starts with the charset line.
  EXPECT_EQ(css.rfind("@CHARSET \"UTF-8\";\r\n", 0), 0u);
  const Text plain = BoardStylesheet("#CCCCCC");
  EXPECT_NE(
      plain.find(
          ".commentlist li {\r\n    background: none repeat scroll 0 0 #FFFFFF;\r\n    border: 1px solid "
          "#CCCCCC;\r\n    border-radius: 3px 3px 3px 3px;\r\n    margin-top: 5px;\r\n    padding: "
          "0px;\r\n}\r\n"),
      Text::npos);
}

// Without a stylesheet the page keeps its look: no list numbers, each entry (and the footer) in a box of
// the border colour, the same text and pictures.
TEST(BoardPage, WithoutStylesheetTheEntriesAreBoxesWithoutNumbers) {
  Bytes html, css;
  ASSERT_TRUE(ReadWholeFile(TestData("small_board.html"), html));
  ASSERT_TRUE(ReadWholeFile(TestData("small_board.css"), css));
  const std::string page(html.begin(), html.end()), sheet(css.begin(), css.end());
  const Text plain = BoardPageWithoutStylesheet(page, sheet);
  auto count = [](const std::string& in, std::string_view what) {
    int n = 0;
    for (std::size_t at = 0; (at = in.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  // No list or division tags survive the conversion, and the boxes must be built from other
  // markup.
  for (const char* tag : {"<ol", "</ol", "<ul", "</ul", "<li ", "</li", "<div", "</div"}) EXPECT_EQ(count(plain, tag), 0) << tag;
  // Each "<li id=" of the page, the entries and the footer alike, becomes one box in the
  // stylesheet's border colour.
  EXPECT_EQ(count(plain, "bgcolor=\"red\""), count(page, "<li id="));  // the stylesheet's border colour
  EXPECT_EQ(count(plain, "<img"), count(page, "<img"));
  EXPECT_NE(plain.find("<body bgcolor=\"#FFFFFF\" text=\"#222222\" link=\"#21759B\">"), Text::npos);
  // Strips everything between "<" and ">" so that the visible text of both pages can be compared
  // byte for byte.
  auto text = [](const std::string& in) {
    std::string out;
    bool inTag = false;
    for (const char c : in) {
      if (c == '<') inTag = true;
      if (!inTag) out += c;
      if (c == '>') inTag = false;
    }
    return out;
  };
  EXPECT_EQ(text(plain), text(page));

  // A stylesheet without the entries' rule, or with something other than a colour there, gives the
  // default border and nothing of its text.
  for (const char* other : {"", ".commentlist li {\r\n    border: 1px solid red\" onclick=\"x;\r\n}\r\n"}) {
    const Text p = BoardPageWithoutStylesheet(page, other);
    EXPECT_EQ(count(p, "bgcolor=\"#CCCCCC\""), count(page, "<li id=")) << other;
    EXPECT_EQ(p.find("onclick"), Text::npos);
  }
}

// Whatever a poster types is shown as text: no markup of a post reaches the page.
TEST(BoardPage, EveryBoardTextIsEscaped) {
  FixedHosts hosts;
  struct Row {
    const char* label;
    Text nickname, content, time;
    Text mustShow;
  } rows[] = {
      {"a script in the content", "a", "<script>alert(1)</script>", "t",
       "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"markup in a plain nickname", "<b onmouseover=x>", "c", "t", "&lt;b onmouseover=x&gt;"},
      {"markup in the time", "a", "c", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"a QQ form with an attribute more",
       "<img src=\"http://qlogo.example/qzone/12345/12345/30\" onerror=alert(1)/>x(<a "
       "href=\"http://wpa.example/"
       "msgrd?v=3&uin=12345&site=qq&menu=yes\">12345</a>)",
       "c", "t", "&lt;img src=&quot;http://qlogo.example"},
      {"a QQ form with a short number", QqNickname("1234", "x"), "c", "t", "&lt;img"},
      {"a QQ form of another host",
       "<img src=\"http://evil.example/qzone/12345/12345/30\"/>x(<a href=\"http://"
       "wpa.example/msgrd?v=3&uin=12345&site=qq&menu=yes\">12345</a>)",
       "c", "t", "&lt;img"},
      {"markup in a QQ nickname", QqNickname("12345", "<script>x</script>"), "c", "t",
       "<img src=\"http://qlogo.example/qzone/12345/12345/30\"/>&lt;script&gt;x&lt;/script&gt;(<a href=\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Default settings are enough here, since only the escaping of nickname, content and time is
    // under test.
    const Text f = EntryFragment({r.nickname, r.content, r.time}, 1, BoardSettings{});
    EXPECT_NE(f.find(r.mustShow), Text::npos) << f;
    EXPECT_EQ(f.find("<script"), Text::npos);
    // None of the rejected QQ forms may let the injected attribute through intact.
    EXPECT_EQ(f.find("onerror=alert(1)/>"), Text::npos);
  }
  // The genuine form with an eight-digit number is rebuilt with its chat link's "&" written as
  // "&amp;".
  const Text genuine = EntryFragment({QqNickname("12345678", "小明"), "c", "t"}, 1, BoardSettings{});
  // The genuine form is rebuilt from its pieces (the ampersands of the chat link as HTML writes them).
  EXPECT_NE(
      genuine.find("<img src=\"http://qlogo.example/qzone/12345678/12345678/30\"/>小明(<a href=\"http://"
                   "wpa.example/msgrd?v=3&amp;uin=12345678&amp;site=qq&amp;menu=yes\">12345678</a>)"),
      Text::npos)
      << genuine;
  // An entry posted against the built-in QQ hosts reads as the QQ form while other hosts are set.
  const Endpoints d = DefaultEndpoints();
  // The built-in hosts are used while FixedHosts has set others; NicknameHtml's second try must
  // still accept this form.
  const Text builtIn = "<img src=\"http://" + d.qqAvatarHost +
                       "/qzone/12345/12345/30\"/>x(<a href=\"http://" + d.qqChatHost +
                       "/msgrd?v=3&uin=12345&site=qq&menu=yes\">12345</a>)";
  const Text shown = EntryFragment({builtIn, "c", "t"}, 1, BoardSettings{});
  EXPECT_NE(shown.find("<img src=\"http://" + d.qqAvatarHost + "/qzone/12345/12345/30\"/>x(<a href="),
            Text::npos)
      << shown;
  BoardSettings pinned;
  pinned.pinnedText = "<iframe src=x>";
  // The pinned text is escaped by BoardPage itself, even with an empty fragment.
  EXPECT_NE(BoardPage("", pinned, "/f/").find("&lt;iframe src=x&gt;"), Text::npos);
}

TEST(MultiReplace, PairsOneAfterAnother) {
  // Matching ignores case by default, so both "a" and "A" are replaced; with caseSensitive only
  // the lower-case one is.
  EXPECT_EQ(MultiReplace("aAbB", {{"a", "x"}}), "xxbB");
  EXPECT_EQ(MultiReplace("aAbB", {{"a", "x"}}, -1, 1, true), "xAbB");
  // Pairs chain: a → b turns "abc" into "bbc", and then b → c turns that into "ccc".
  EXPECT_EQ(MultiReplace("abc", {{"a", "b"}, {"b", "c"}}), "ccc");
  // A count of 2 stops after two replacements, and a start of 3 leaves the first two characters
  // untouched.
  EXPECT_EQ(MultiReplace("aaaa", {{"a", "b"}}, 2), "bbaa");
  EXPECT_EQ(MultiReplace("aaaa", {{"a", "b"}}, -1, 3), "aabb");
  EXPECT_EQ(MultiReplace("aa", {{"a", "aa"}}), "aaaa");
  // An empty find text is skipped, so the input comes back unchanged.
  EXPECT_EQ(MultiReplace("a", {{"", "x"}}), "a");
}

class BoardPaging : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, an app whose board files go there, and a headless view that
    // records message boxes. TearDown removes the folder.
    folder = MakeTestFolder("sarvoke-paging") + "/";
    app = CreateApp(folder);
    app->boardFolder = folder;
    view = AttachHeadlessView(app->window);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  void Board(int entries, int pageSize) {
    Text text;
    // Entries are written oldest first as "n1-c1\t|" and onward, so entry n45 is the newest,
    // followed by the page size token.
    for (int i = 1; i <= entries; ++i) text += "n" + std::to_string(i) + "-c" + std::to_string(i) + "\\t|";
    text += "{条数}(" + std::to_string(pageSize) + ")";
    app->board.boardText = text;
    app->board.entries = ParseBoardEntries(text);
    // The steps run in order: entries, settings and entryCount must all be set before
    // BuildBoardPages, and the pages must exist before RenderBoardPage.
    app->board.settings = ReadBoardSettings(text);
    app->board.entryCount = static_cast<int>(app->board.entries.size());
    BuildBoardPages(*app);
    app->board.currentPage = 1;
    RenderBoardPage(*app);
  }
  Text Page() {
    Bytes b;
    ReadWholeFile(folder + "lyb.html", b);
    return Text(b.begin(), b.end());
  }
  bool Disabled(const char* button) { return app->window.IsDisabled(button); }
  std::string folder;
  std::shared_ptr<App> app;
  std::shared_ptr<HeadlessView> view;
};

TEST_F(BoardPaging, PagesNumbersAndButtons) {
  Board(45, 20);
  ASSERT_EQ(app->board.pages.size(), 3u);
  // With 45 entries at 20 per page, page 1 holds numbers 45 to 26, with n45 first and no 25.
  EXPECT_NE(Page().find(">45</font>.<font color=#000000>n45</font>"), Text::npos);
  EXPECT_NE(Page().find(">26</font>"), Text::npos);
  EXPECT_EQ(Page().find(">25</font>"), Text::npos);
  // On page 1, the button ending in 15 (previous) is disabled and the one ending in 16 (next) is
  // enabled.
  EXPECT_TRUE(Disabled("Velmora留言系统按钮15"));
  EXPECT_FALSE(Disabled("Velmora留言系统按钮16"));
  EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第1页");
  // Two clicks on next reach page 3, which holds numbers 5 to 1 and disables next instead of
  // previous.
  app->window.Fire("Velmora留言系统按钮16", Event::Clicked);
  app->window.Fire("Velmora留言系统按钮16", Event::Clicked);
  EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第3页");
  EXPECT_NE(Page().find(">5</font>"), Text::npos);
  EXPECT_NE(Page().find(">1</font>"), Text::npos);
  EXPECT_EQ(Page().find(">6</font>"), Text::npos);
  EXPECT_FALSE(Disabled("Velmora留言系统按钮15"));
  EXPECT_TRUE(Disabled("Velmora留言系统按钮16"));
  // The browser box shows lyb.html in the folder as CP936 text, the same form RenderBoardPage
  // writes.
  EXPECT_EQ(app->window.Snapshot("Velmora留言系统超文本浏览框1").browserAddress,
            Utf8ToAnsiText(folder) + "lyb.html");

  Board(40, 20);
  // Exactly 40 entries fill two pages with no third, empty one; 3 entries make one page with both
  // paging buttons disabled.
  EXPECT_EQ(app->board.pages.size(), 2u);
  Board(3, 20);
  EXPECT_EQ(app->board.pages.size(), 1u);
  EXPECT_TRUE(Disabled("Velmora留言系统按钮15"));
  EXPECT_TRUE(Disabled("Velmora留言系统按钮16"));
  EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第1页");
  // None of these boards shows the out-of-range message.
  EXPECT_TRUE(RecordedMessages(*view).empty());
}

TEST_F(BoardPaging, TypedPageNumbers) {
  Board(45, 20);
  struct Row {
    const char* typed;
    int page;
    bool message;
  } rows[] = {{"2", 2, false}, {"2.9", 2, false}, {"abc", 1, true},
              {"0", 1, true},  {"4", 1, true},    {"-1", 1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Messages are counted before each row, so each row checks only the message its own click
    // raised.
    const std::size_t before = RecordedMessages(*view).size();
    app->window.SetText("Velmora留言系统编辑框16", r.typed);
    app->window.Fire("Velmora留言系统按钮17", Event::Clicked);
    // "2.9" reaches page 2. "abc", "0", "4" (past the last of 3 pages) and "-1" each raise the
    // message once and land on page 1.
    EXPECT_EQ(app->board.currentPage, r.page);
    EXPECT_EQ(app->window.GetText("Velmora留言系统标签21"), "当前第" + std::to_string(r.page) + "页");
    const auto messages = RecordedMessages(*view);
    ASSERT_EQ(messages.size(), before + (r.message ? 1 : 0));
    if (r.message) EXPECT_EQ(messages.back(), "无此页数，请返回。");
  }
}

}  // namespace
}  // namespace sarvoke
