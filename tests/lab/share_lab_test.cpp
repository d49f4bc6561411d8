// Shares and downloads from end to end through the window model, against the lab's share site: what
// each action hands to the system's URL handler, a sharer's other shares, and the messages of the
// cases where nothing can be handed over.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "app/main_window.h"
#include "lab_app_fixture.h"
#include "net/endpoints.h"
#include "platform/http_client.h"
#include "platform/read_url.h"
#include "platform/url_opener.h"
#include "share/direct_link.h"
#include "share/link_codecs.h"
#include "share/share_actions.h"
#include "share/user_shares.h"
#include "share_site.h"
#include "support/raw_http_server.h"
#include "support/recording_http_server.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

class ShareLab : public LabAppTest {
 protected:
  void SetUp() override {
    LabAppTest::SetUp();
    SetUrlHandler([this](const std::string& utf8) {
      handedOver.push_back(utf8);
      return handlerTakes;
    });
  }
  void TearDown() override {
    SetUrlHandler(nullptr);
    LabAppTest::TearDown();
  }

  void Select(int row) { app->window.SetSelected("超级列表框1", row); }
  void Menu(std::string_view caption) { ASSERT_TRUE(app->window.Fire(Text(caption), Event::MenuSelected)); }
  int SharePageRequests() {
    int n = 0;
    for (const auto& r : lab.Requests("share")) n += r.path == "/share/link";
    return n;
  }
  std::vector<lab::LabRequest> ListRequests() {
    std::vector<lab::LabRequest> out;
    for (const auto& r : lab.Requests("share"))
      if (r.path == "/share/homerecord") out.push_back(r);
    return out;
  }
  const lab::Share& ShareById(const std::string& id) {
    for (const auto& s : lab.Catalogue())
      if (s.shareId == id) return s;
    throw std::runtime_error("no share " + id);
  }
  // The direct link the lab's share page carries for a share.
  std::string DirectLinkOf(const std::string& shareId) {
    const Text link = ResolveDirectLink("http://" + lab.ShareSiteDomain() + "/share/link?shareid=" + shareId +
                                        "&uk=" + ShareById(shareId).userKey);
    return AnsiToUtf8(link);
  }

  // One hit whose share page is `pageUrl`, selected, with the share site (its list) at `shareSiteHost`.
  void OneHit(const std::string& pageUrl, const std::string& shareSiteHost) {
    Endpoints e = CurrentEndpoints();
    e.shareSiteDomain = shareSiteHost;
    SetCurrentEndpoints(e);
    app->search.hits = {SearchHit{"a", pageUrl, "", "sharer", "", ""}};
    app->window.DeleteAllRows("超级列表框1");
    app->window.AppendRow("超级列表框1");
    Select(0);
  }
  void ForgetMessages() {
    std::lock_guard lock(view->mutex);
    view->messages.clear();
  }

  std::vector<std::string> handedOver;
  bool handlerTakes = true;
};

// A share-list record as the share site writes it.
std::string ListRecord(const std::string& id, const std::string& ctime, const std::string& name) {
  return R"({"shareId":)" + id +
         R"(,"fsIds":[1],"channel":0,"channelInfo":[],"status":0,"expiredType":0,"passwd":"0","name":"0",)"
         R"("description":"0","ctime":)" +
         ctime +
         R"(,"appId":250528,"public":1,"publicChannel":0,"tplId":0,"vCnt":"1","dCnt":"2","tCnt":"3",)"
         R"("typicalCategory":6,"typicalPath":"\/)" +
         name + R"("})";
}

std::string ShareList(const std::vector<std::string>& records) {
  std::string body = R"({"errno":0,"list":[)";
  for (std::size_t i = 0; i < records.size(); ++i) body += (i ? "," : "") + records[i];
  return body + R"(],"nextpage":0})";
}

const std::string kUserPage = R"(<a href="/share/home?uk=77">home</a>)";

TEST_F(ShareLab, EachActionHandsOverWhatItsRowOfTheTableSays) {
  Search("office2010");
  ASSERT_EQ(Rows().size(), 1u);
  const std::string plain = DirectLinkOf("1006");
  ASSERT_EQ(plain.rfind("http://" + lab.ShareSiteDomain() + "/file/1006?", 0), 0u) << plain;
  const std::string thunder = AnsiToUtf8(ConvertLink(plain, Thunder));
  const std::string flashget = AnsiToUtf8(ConvertLink(plain, Flashget));
  const std::string qqdl = AnsiToUtf8(ConvertLink(plain, Qqdl));
  struct Row {
    const char* control;
    Event event;
    std::string want;
  } rows[] = {
      {"超级列表框1", Event::DoubleClicked, plain}, {"按钮4", Event::Clicked, plain},
      {"下载选中文件", Event::MenuSelected, plain}, {"按钮5", Event::Clicked, thunder},
      {"迅雷下载", Event::MenuSelected, thunder},   {"按钮6", Event::Clicked, flashget},
      {"快车下载", Event::MenuSelected, flashget},  {"按钮7", Event::Clicked, qqdl},
      {"旋风下载", Event::MenuSelected, qqdl},
  };
  Select(0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control);
    handedOver.clear();
    const int before = SharePageRequests();
    ASSERT_TRUE(app->window.Fire(r.control, r.event));
    EXPECT_EQ(handedOver, std::vector<std::string>{r.want});
    // Nothing is cached: every action fetches the share page anew.
    EXPECT_EQ(SharePageRequests(), before + 1);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(thunder.rfind("thunder://", 0), 0u);
  EXPECT_EQ(flashget.substr(flashget.size() - 5), "&1926");
}

TEST_F(ShareLab, BrowsingOpensTheShareUrlAsStoredWithoutARequest) {
  Search("office2010");
  Select(0);
  lab.ClearRequests();
  Menu(kMenuBrowseSharePage);
  EXPECT_EQ(handedOver,
            std::vector<std::string>{"http://" + lab.ShareSiteDomain() + "/share/link?shareid=1006&uk=2003"});
  EXPECT_TRUE(lab.Requests().empty());
}

TEST_F(ShareLab, AResolvedLinkDownloadsTheFile) {
  Search("office2010");
  Select(0);
  Menu(kMenuDownloadSelected);
  ASSERT_EQ(handedOver.size(), 1u);
  const Bytes file = ReadUrl(Utf8ToAnsiText(handedOver[0]));
  const std::string want = lab::ShareFileContent(ShareById("1006"));
  EXPECT_EQ(std::string(file.begin(), file.end()), want);
}

TEST_F(ShareLab, ASharersSharesReplaceTheHitsAndTheActionsFollowThem) {
  Search("setup");
  ASSERT_EQ(Rows().size(), 4u);
  const Text sharer = Rows()[0][2];
  Select(0);
  Menu(kMenuOtherShares);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app->search.listMode, ListMode::UserShares);
  EXPECT_EQ(app->search.userKey, "2003");
  EXPECT_EQ(app->search.userName, sharer);
  EXPECT_EQ(app->search.hits.size(), 4u);  // the hits stay behind the list
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<Text>{"office2010_setup.exe", "", sharer, "2013/04/02 20/15/00", "45"}));
  for (const auto& row : rows) EXPECT_EQ(row[2], sharer);

  // One request for the list, its query exactly as the share site expects.
  const auto lists = ListRequests();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      lists[0].target, std::regex(R"(/share/homerecord\?channel=chunlei&clienttype=0&web=1&uk=2003&num=100)"
                                  R"(&t=[0-9]{13}&page=1&dir=%2F&t=0\.48316&_=[0-9]{13})")))
      << lists[0].target;

  // Row 2 is now the sharer's third share, fetched through the share site's own address.
  Select(2);
  lab.ClearRequests();
  app->window.Fire("按钮4", Event::Clicked);
  const auto pages = lab.Requests("share");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].target,
            "/share/link?shareid=" + AnsiToUtf8(app->search.userShares[2].shareId) + "&uk=2003");
  EXPECT_EQ(handedOver,
            std::vector<std::string>{DirectLinkOf(AnsiToUtf8(app->search.userShares[2].shareId))});
}

TEST_F(ShareLab, RecordsThatDoNotFitAreSkippedAndEscapedNamesReadBack) {
  // Sharer 2002's list: a public share, one behind a password and one whose keys stand in another order.
  Search("高等数学");
  Select(0);
  Menu(kMenuOtherShares);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0][0], "高等数学 第七版 上册.pdf");
  EXPECT_EQ(app->search.userShares[0].shareId, "1003");

  // Names that the site's JSON escapes (\u, \/, an apostrophe, a percent sign) come back as they were.
  Search("special_chars");
  Select(0);
  Menu(kMenuOtherShares);
  std::vector<Text> names;
  for (const auto& row : Rows()) names.push_back(row[0]);
  std::vector<Text> want;
  for (const auto& s : lab.Catalogue())
    if (s.userKey == "2099") want.push_back(Utf8ToAnsiText(s.fileName));
  EXPECT_EQ(names, want);
}

// A taken-down share's page no longer names its sharer; the share's address does, and the sharer's live
// shares are listed from it.
TEST_F(ShareLab, ATakenDownSharesSharerIsListedFromItsAddress) {
  Search("流浪地球");
  Select(1);  // movie_fan's taken-down 花絮: one share of theirs is left
  Menu(kMenuOtherShares);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(app->search.listMode, ListMode::UserShares);
  EXPECT_EQ(app->search.userKey, "2001");
  ASSERT_EQ(app->search.userShares.size(), 1u);
  EXPECT_EQ(ListRequests().back().params.find("uk")->second, "2001");
}

TEST_F(ShareLab, AListingThatFindsNothingLeavesTheListAndTheSharesAsTheyWere) {
  Search("流浪地球");
  Select(0);
  Menu(kMenuOtherShares);  // movie_fan: one share left, the other was taken down
  ASSERT_EQ(app->search.userShares.size(), 1u);
  // A taken-down share whose address names no sharer either: the list is asked for "uk=" and holds
  // nothing.
  RecordingHttpServer site;
  site.Route("/share/link", {200, {{"Content-Type", "text/html"}}, "<div class=\"share-error\">gone</div>"});
  site.Route("/share/homerecord", {200, {{"Content-Type", "application/json"}}, ShareList({})});
  Search("流浪地球");  // back to the hits
  OneHit(site.Url("/share/link?shareid=1"), "127.0.0.1:" + std::to_string(site.Port()));
  const auto hits = Rows();
  Menu(kMenuOtherShares);
  EXPECT_EQ(Messages(), std::vector<Text>{Text(kNoUserShares)});
  EXPECT_EQ(app->search.listMode, ListMode::Hits);
  EXPECT_EQ(Rows(), hits);
  EXPECT_EQ(app->search.userShares.size(), 1u);
  EXPECT_EQ(app->search.userKey, "");
  ASSERT_EQ(site.Requests().size(), 2u);
  EXPECT_NE(site.Requests()[1].target.find("&uk=&num=100&"), std::string::npos);
}

// The key goes into the list's address and its Referer line: a page that names anything but a number
// names no user.
TEST_F(ShareLab, AKeyThatIsNoNumberReachesNoRequest) {
  RecordingHttpServer site;
  site.Route("/share/link",
             {200, {{"Content-Type", "text/html"}}, "<a href=\"/share/home?uk=2003\r\nHost: evil\">"});
  site.Route("/share/homerecord", {200, {{"Content-Type", "application/json"}}, ShareList({})});
  const std::string host = "127.0.0.1:" + std::to_string(site.Port());
  OneHit(site.Url("/share/link?shareid=1"), host);
  Menu(kMenuOtherShares);
  EXPECT_EQ(app->search.userKey, "");
  EXPECT_EQ(Messages(), std::vector<Text>{Text(kNoUserShares)});
  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The list is asked for as for a page that names nobody.
  EXPECT_EQ(requests[1].path, "/share/homerecord");
  EXPECT_NE(requests[1].target.find("&uk=&num=100&"), std::string::npos) << requests[1].target;
  for (const auto& r : requests) {
    SCOPED_TRACE(r.target);
    EXPECT_EQ(r.HeaderCount("Host"), 1);
    EXPECT_EQ(r.Header("Host"), host);
    EXPECT_EQ(r.target.find("evil"), std::string::npos);
    for (const auto& [name, value] : r.headers) EXPECT_EQ(value.find("evil"), std::string::npos) << name;
  }
}

TEST_F(ShareLab, AListThatCannotBeReadIsNotTakenForAnEmptyOne) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back(ListRecord(std::to_string(i), "1362103200", "f.txt"));
  const std::string big = ShareList(many);
  struct Row {
    const char* label;
    int status;
    std::string list;
    bool listServed, pageServed;
    std::size_t cap;  // the HTTP layer's cap on a body; 0: as it is
  } rows[] = {
      {"a list over the cap on a body", 200, big, true, true, big.size() / 2},
      {"an error page", 503, "<html>busy</html>", true, true, 0},
      {"no share list server", 200, "", false, true, 0},
      {"no share page", 200, "", true, false, 0},
  };
  const HttpTimeouts saved = CurrentHttpTimeouts();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    RecordingHttpServer site;
    site.Route("/share/link", {200, {{"Content-Type", "text/html"}}, kUserPage});
    site.Route("/share/homerecord", {r.status, {{"Content-Type", "application/json"}}, r.list});
    const std::string nowhere = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    const std::string here = "127.0.0.1:" + std::to_string(site.Port());
    OneHit(r.pageServed ? site.Url("/share/link?shareid=1&uk=77") : "http://" + nowhere + "/share/link",
           r.listServed ? here : nowhere);
    const auto before = Rows();
    HttpTimeouts t = saved;
    if (r.cap) t.maxBodyBytes = r.cap;
    SetHttpTimeouts(t);
    ForgetMessages();
    Menu(kMenuOtherShares);
    SetHttpTimeouts(saved);
    EXPECT_EQ(Messages(), std::vector<Text>{Text(kUserSharesUnreadable)});
    EXPECT_EQ(app->search.listMode, ListMode::Hits);
    EXPECT_EQ(Rows(), before);
  }
}

TEST_F(ShareLab, EveryRecordThatCanBeReadIsListedWithATimeOnlyWhereItIsOne) {
  RecordingHttpServer site;
  site.Route("/share/link", {200, {{"Content-Type", "text/html"}}, kUserPage});
  site.Route(
      "/share/homerecord",
      {200,
       {{"Content-Type", "application/json"}},
       ShareList({ListRecord("1", "1362103200", "a.txt"), ListRecord("2", "1362103200", R"(stray"quote.txt)"),
                  ListRecord("3", "-86400", "c.txt"), ListRecord("4", "2147483648", "d.txt"),
                  ListRecord("5", "99999999999", "e.txt")})});
  OneHit(site.Url("/share/link?shareid=1&uk=77"), "127.0.0.1:" + std::to_string(site.Port()));
  Menu(kMenuOtherShares);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Rows(), (std::vector<std::vector<Text>>{{"a.txt", "", "sharer", "2013/03/01 10/00/00", "2"},
                                                    {"c.txt", "", "sharer", "", "2"},
                                                    {"d.txt", "", "sharer", "2038/01/19 11/14/08", "2"},
                                                    {"e.txt", "", "sharer", "", "2"}}));
}

TEST_F(ShareLab, TheMenuItemOnAUsersSharesListsThatUserAgain) {
  Search("setup");
  Select(3);
  Menu(kMenuOtherShares);
  ASSERT_EQ(app->search.listMode, ListMode::UserShares);
  Select(1);
  lab.ClearRequests();
  Menu(kMenuOtherShares);
  // No hit's share page is read: the user is already known.
  EXPECT_EQ(SharePageRequests(), 0);
  ASSERT_EQ(ListRequests().size(), 1u);
  EXPECT_EQ(ListRequests()[0].params.find("uk")->second, "2003");
  EXPECT_EQ(app->search.listMode, ListMode::UserShares);
  EXPECT_EQ(Rows().size(), 4u);

  // When that fails the list still shows the user's shares, and the actions keep following them.
  lab.Stop();
  Select(1);
  Menu(kMenuOtherShares);
  EXPECT_EQ(Messages(), std::vector<Text>{Text(kUserSharesUnreadable)});
  EXPECT_EQ(app->search.listMode, ListMode::UserShares);
}

TEST_F(ShareLab, WithoutARecordAtTheSelectedRowNothingIsFetched) {
  Search("setup");
  lab.ClearRequests();
  Select(-1);
  app->window.Fire("超级列表框1", Event::DoubleClicked);
  EXPECT_TRUE(Messages().empty());
  const std::pair<const char*, Event> actions[] = {{"按钮4", Event::Clicked},
                                                   {"按钮5", Event::Clicked},
                                                   {"按钮6", Event::Clicked},
                                                   {"按钮7", Event::Clicked},
                                                   {"下载选中文件", Event::MenuSelected},
                                                   {"迅雷下载", Event::MenuSelected},
                                                   {"快车下载", Event::MenuSelected},
                                                   {"旋风下载", Event::MenuSelected},
                                                   {"浏览分享页", Event::MenuSelected},
                                                   {"搜索该用户分享的其他文件", Event::MenuSelected}};
  for (const auto& [control, event] : actions) app->window.Fire(control, event);
  EXPECT_EQ(Messages(), std::vector<Text>(std::size(actions), Text(kSelectFileFirst)));
  EXPECT_EQ(app->search.listMode, ListMode::Hits);
  EXPECT_TRUE(lab.Requests().empty());
  EXPECT_TRUE(handedOver.empty());
}

// A share known to be gone, or behind an extraction code, is said to be so: trying again later would not
// help. Nothing is handed over.
TEST_F(ShareLab, ATakenDownOrLockedShareSaysWhyThereIsNoLink) {
  struct Row {
    const char* label;
    const char* word;
    int row;
    std::string_view says;
  } rows[] = {
      {"taken down", "流浪地球", 1, kShareGone},
      {"behind an extraction code", "高等数学", 1, kShareNeedsCode},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    Search(r.word);
    ForgetMessages();
    Select(r.row);
    for (const char* b : {"按钮4", "按钮5"}) app->window.Fire(b, Event::Clicked);
    app->window.Fire("超级列表框1", Event::DoubleClicked);
    EXPECT_EQ(Messages(), std::vector<Text>(3, Text(r.says)));
  }
  EXPECT_TRUE(handedOver.empty());
}

TEST_F(ShareLab, ALinkNoProgramTakesGoesToTheClipboardAndIsShown) {
  Search("office2010");
  Select(0);
  handlerTakes = false;
  app->window.Fire("按钮5", Event::Clicked);
  ASSERT_EQ(handedOver.size(), 1u);
  const Text link = Utf8ToAnsiText(handedOver[0]);
  EXPECT_EQ(view->clipboard, std::vector<Text>{link});
  EXPECT_EQ(Messages(), std::vector<Text>{Text(kNoHandlerForLink) + "\r\n" + link});
}

// Share pages of a site that is not the lab's: links that cannot be converted or handed over.
TEST_F(ShareLab, ALinkThatCannotBeConvertedOrHandedOverIsSaidAndNotHandedOver) {
  RecordingHttpServer site;
  site.Route("/bad", {200, {{"Content-Type", "text/html"}}, R"(x = "{\"dlink\":\"xhttp:\\/\\/h\\/f\"}";)"});
  site.Route("/script",
             {200, {{"Content-Type", "text/html"}}, R"(x = "{\"dlink\":\"javascript:alert(1)\"}";)"});
  app->search.hits = {SearchHit{"a", site.Url("/bad"), "", "", "", ""},
                      SearchHit{"b", site.Url("/script"), "", "", "", ""}};
  for (int r = 0; r < 2; ++r) app->window.AppendRow("超级列表框1");
  Select(0);
  app->window.Fire("按钮5", Event::Clicked);  // "xhttp://" holds a known prefix but does not start with it
  app->window.Fire("按钮4", Event::Clicked);  // not a scheme the system is given
  Select(1);
  app->window.Fire("按钮4", Event::Clicked);
  EXPECT_EQ(Messages(),
            (std::vector<Text>{Text(kConversionFailed), Text(kNoDirectLink), Text(kNoDirectLink)}));
  EXPECT_TRUE(handedOver.empty());
}

// What is not handed over as it stands is not handed over wrapped for a download manager either.
TEST_F(ShareLab, ALinkOfAnotherSchemeIsNotHandedOverInAnyForm) {
  RecordingHttpServer site;
  struct Row {
    const char* label;
    std::string link;  // as the page writes it
  } rows[] = {
      {"javascript:", "javascript:alert(1)"},
      {"file:", R"(file:\\/\\/\\/etc\\/passwd)"},
      {"an option", "-o/tmp/x"},
      {"data:", "data:text/html,<script>alert(1)<\\/script>"},
      {"a line break in an address", "http://h/a\r\nb"},
      {"an escape in an address", "http://h/a\x1b[2Jb"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    const std::string path = "/" + std::to_string(&r - rows);
    site.Route(path,
               {200, {{"Content-Type", "text/html"}}, "x = \"{\\\"dlink\\\":\\\"" + r.link + "\\\"}\";"});
    OneHit(site.Url(path), lab.ShareSiteDomain());
    ForgetMessages();
    for (const char* button : {"按钮4", "按钮5", "按钮6", "按钮7"}) app->window.Fire(button, Event::Clicked);
    app->window.Fire("超级列表框1", Event::DoubleClicked);
    EXPECT_EQ(Messages(), std::vector<Text>(5, Text(kNoDirectLink)));
    EXPECT_TRUE(handedOver.empty());
  }
}

}  // namespace
}  // namespace sarvoke
