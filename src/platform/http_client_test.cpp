/*
 * Tests of the curl HTTP client against a local server that answers with scripted bytes. Each test
 * builds a reply with Raw or CannedReply, opens a request with HttpOpenRequest, sends it with
 * HttpSendRequest, and then checks the response and what the server recorded. Some tests change
 * the stack's limits through SetHttpTimeouts before sending.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "support/short_http_timeouts.h"

namespace sarvoke {
namespace {

// Turns bytes into a string so that EXPECT_EQ compares and prints them as text.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The reply is captured by value, so the responder owns its copy and returns it to every request,
// whatever the request or its index.
RawHttpServer::Responder Always(RawReply reply) {
  return [reply](const RawRequest&, int) { return reply; };
}

// A reply with only its bytes set, so that malformed, informational or cut-short answers can be
// written out by hand.
RawReply Raw(std::string bytes) {
  RawReply r;
  r.bytes = std::move(bytes);
  return r;
}

class HttpClientTest : public ShortHttpTimeouts {
 protected:
  // HttpOpenRequest gives null for an address it cannot use; a default response comes back then.
  // With noCookies the shared cookie store adds nothing, so any Cookie line comes from the block.
  HttpResponse Get(const std::string& url, const Text& block = "", bool noCookies = false) {
    HttpRequestOptions options;
    options.url = url;
    options.agent = "A";
    options.noCookies = noCookies;
    HttpRequest request = HttpOpenRequest(options);
    if (!request) return {};
    return HttpSendRequest(*request, block, nullptr);
  }
};

TEST_F(HttpClientTest, AddressesThatCannotBeUsedOpenNoRequest) {
  for (const char* url : {"", "ftp://h/x", "http://", "http:///x", "file:///etc/passwd", "h/x"}) {
    SCOPED_TRACE(url);
    HttpRequestOptions options;
    options.url = url;
    EXPECT_EQ(HttpOpenRequest(options), nullptr);
  }
}

// OnHeader clears what it has gathered at every "HTTP/" line, so the 100 answer goes. It stops
// keeping lines once the empty line has come, so trailers are dropped. It strips every line ending
// and appends CR LF, so bare line feeds come out as CR LF.
TEST_F(HttpClientTest, TheRawHeaderIsTheFinalAnswersWithCrLfLines) {
  struct Row {
    const char* label;
    std::string reply;
    std::string wantRaw, wantBody;
  } rows[] = {
      {"as sent", "HTTP/1.1 200 OK\r\nX: 1\r\nContent-Length: 1\r\n\r\nb",
       "HTTP/1.1 200 OK\r\nX: 1\r\nContent-Length: 1\r\n\r\n", "b"},
      {"bare line feeds become CR LF", "HTTP/1.1 200 OK\nX: 1\nContent-Length: 1\n\nb",
       "HTTP/1.1 200 OK\r\nX: 1\r\nContent-Length: 1\r\n\r\n", "b"},
      {"an informational answer goes",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb",
       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n", "b"},
      {"trailers are no part of it",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nb\r\n0\r\nT: v\r\n\r\n",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "b"},
      {"status line kept as sent", "HTTP/1.0 404 Nope\r\n\r\nmissing", "HTTP/1.0 404 Nope\r\n\r\n",
       "missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RawHttpServer server(Always(Raw(row.reply)));
    const HttpResponse r = Get(server.Url("/"));
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.rawHeaders, row.wantRaw);
    EXPECT_EQ(AsString(r.body), row.wantBody);
  }
}

TEST_F(HttpClientTest, HeaderLinesGoOutAsGiven) {
  RawHttpServer server(Always(CannedReply("HTTP/1.1 200 OK", {})));
  // HeaderList sends "X-Empty;" so that curl writes "X-Empty:" and does not drop it. The empty
  // line is skipped. The caller's User-Agent line takes the place of the agent option "A".
  Get(server.Url("/"), "X-Empty:\r\nno colon here\r\n\r\nX-Two: a b\r\nUser-Agent: mine");
  const RawRequest r = server.Requests()[0];
  const std::vector<std::string> want = {"Host: 127.0.0.1:" + std::to_string(server.Port()), "Accept: */*",
                                         "X-Empty:", "X-Two: a b", "User-Agent: mine"};
  EXPECT_EQ(r.headerLines, want);
}

TEST_F(HttpClientTest, TheAgentCannotStartALineOfItsOwn) {
  RawHttpServer server(Always(CannedReply("HTTP/1.1 200 OK", {})));
  HttpRequestOptions options;
  options.url = server.Url("/");
  // HttpOpenRequest cuts the agent at its first CR or LF, so only "A" goes out and no second line
  // is started.
  options.agent = "A\r\nX-Injected: 1";
  HttpSendRequest(*HttpOpenRequest(options), "", nullptr);
  EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "A");
  EXPECT_EQ(server.Requests()[0].HeaderCount("X-Injected"), 0);
}

TEST_F(HttpClientTest, CookieLinesOfTheCallerStayWithTheirHost) {
  RawHttpServer b(Always(CannedReply("HTTP/1.1 200 OK", {}, "b")));
  RawHttpServer a(Always(CannedReply("HTTP/1.1 302 Found", {"Location: " + b.Url("/t")})));
  // Server b listens on another port, so the redirect changes the origin. HeaderList is rebuilt
  // with credentials dropped: Cookie goes, while X still reaches b.
  const HttpResponse r = Get(a.Url("/"), "Cookie: c=1\r\nX: 1", true);
  EXPECT_EQ(AsString(r.body), "b");
  EXPECT_EQ(a.Requests()[0].Header("Cookie"), "c=1");
  EXPECT_EQ(b.Requests()[0].HeaderCount("Cookie"), 0);
  EXPECT_EQ(b.Requests()[0].Header("X"), "1");
}

TEST_F(HttpClientTest, PostTurnsIntoGetOn302But307KeepsIt) {
  // Both statuses pass IsRedirect, but only 301, 302 and 303 reset the request to GET. Server b
  // echoes the method and body, so 302 gives "GET" and 307 gives "POSTx=1".
  for (const char* status : {"HTTP/1.1 302 Found", "HTTP/1.1 307 Temporary Redirect"}) {
    SCOPED_TRACE(status);
    RawHttpServer b(
        [](const RawRequest& r, int) { return CannedReply("HTTP/1.1 200 OK", {}, r.method + r.body); });
    RawHttpServer a(Always(CannedReply(status, {"Location: " + b.Url("/t")})));
    HttpRequestOptions options;
    options.url = a.Url("/");
    options.verb = "POST";
    const Bytes body = {'x', '=', '1'};
    const HttpResponse r = HttpSendRequest(*HttpOpenRequest(options), "", &body);
    EXPECT_EQ(AsString(r.body), std::string(status).find("307") != std::string::npos ? "POSTx=1" : "GET");
  }
}

TEST_F(HttpClientTest, TheProxyServesHttpOnly) {
  RawHttpServer proxy(Always(CannedReply("HTTP/1.1 200 OK", {}, "proxied")));
  RawHttpServer target(Always(CannedReply("HTTP/1.1 200 OK", {}, "direct")));
  HttpRequestOptions options;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
  // SetProxyFor sends https direct, so the proxy sees no connection. The plain target cannot
  // answer TLS, so the request does not complete.
  options.url = "https://127.0.0.1:" + std::to_string(target.Port()) + "/";
  EXPECT_FALSE(HttpSendRequest(*HttpOpenRequest(options), "", nullptr).completed);
  EXPECT_EQ(proxy.ConnectionCount(), 0);
  EXPECT_EQ(target.ConnectionCount(), 1);  // a TLS handshake that this plain server does not answer

  options.url = target.Url("/x");
  // Plain http goes through the proxy, which receives the absolute address as its request target.
  EXPECT_EQ(AsString(HttpSendRequest(*HttpOpenRequest(options), "", nullptr).body), "proxied");
  EXPECT_EQ(proxy.Requests()[0].target, target.Url("/x"));
}

TEST_F(HttpClientTest, LargeBodiesComeWholeWithOrWithoutALength) {
  // 20 MB is above the 8 MB mark at which ReserveBody asks for huge pages. The byte pattern would
  // show any chunk that is lost or misplaced.
  auto big = std::make_shared<std::string>(20u << 20, '\0');
  for (std::size_t i = 0; i < big->size(); ++i) (*big)[i] = static_cast<char>(i * 7 % 251);
  RawReply withLength, untilClose;
  withLength.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big->size()) + "\r\n\r\n";
  withLength.tail = big;
  untilClose.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  untilClose.tail = big;
  for (const RawReply& reply : {withLength, untilClose}) {
    RawHttpServer server(Always(reply));
    const HttpResponse r = Get(server.Url("/"));
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(AsString(r.body) == *big);
  }
}

TEST_F(HttpClientTest, ABodyCutShortFailsTheRequest) {
  // Only 3 of the 10 announced bytes come before the close. The transfer fails, the hop loop
  // breaks, and the body is never moved into the response.
  RawHttpServer server(Always(Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")));
  const HttpResponse r = Get(server.Url("/"));
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.body.empty());
}

// A server that sends a byte now and then never stalls long enough to be given up for silence: the
// request's one deadline ends it, redirects included.
TEST_F(HttpClientTest, ADrippingServerMeetsTheOverallDeadline) {
  HttpTimeouts t = CurrentHttpTimeouts();
  // 100 body bytes dripped 100 ms apart take about 10 s. No gap reaches the give-up time for
  // silence, so only the 1.5 s deadline ends the request.
  t.overallMs = 1500;
  SetHttpTimeouts(t);
  RawReply drip;
  drip.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'x');
  drip.dripMs = 100;
  RawHttpServer server(Always(drip));
  const HttpResponse r = Get(server.Url("/"));
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.body.empty());

  // Every hop of a redirect chain takes a little under the deadline; together they are over it.
  RawHttpServer chain([&](const RawRequest& req, int index) {
    RawReply slow;
    slow.bytes = index < 3 ? "HTTP/1.1 302 Found\r\nLocation: /next" + std::to_string(index) +
                                 "\r\nContent-Length: 0\r\n\r\n"
                           : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // Each reply's bytes are spread over just over 1000 ms. The first hop uses most of the 1500 ms
    // deadline and the second gets only what is left, so the chain ends before its fourth request.
    slow.dripMs = 1000 / static_cast<int>(slow.bytes.size()) + 1;
    return slow;
  });
  EXPECT_FALSE(Get(chain.Url("/")).completed);
  EXPECT_LT(chain.RequestCount(), 4);
}

// A request may ask for a shorter deadline than the stack's: the same slow answer that is read to its end
// with the stack's deadline is given up with the request's own.
TEST_F(HttpClientTest, ARequestsOwnDeadlineEndsItSooner) {
  SetHttpTimeouts({2000, 30});  // the answer takes longer than the fixture's give-up time for silence
  RawReply slow;
  slow.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  slow.dripMs = 40;
  RawHttpServer server(Always(slow));
  EXPECT_TRUE(Get(server.Url("/")).completed);
  HttpRequestOptions options;
  options.url = server.Url("/");
  // 300 ms is below the stack's deadline, so the smaller value is used. The 41 reply bytes, 40 ms
  // apart, need about 1.6 s.
  options.deadlineMs = 300;
  HttpRequest request = HttpOpenRequest(options);
  ASSERT_TRUE(request);
  EXPECT_FALSE(HttpSendRequest(*request, "", nullptr).completed);
}

TEST_F(HttpClientTest, ABodyOverTheCapFailsAndIsNotReadOn) {
  HttpTimeouts t = CurrentHttpTimeouts();
  // With a 1 MiB cap, the endless body fails once the next chunk would pass the cap. The
  // 3000000000-byte announcement fails at the first body callback, before any room is reserved. A
  // body of exactly 1 MiB passes, because the check allows a chunk that exactly fills the space
  // left.
  t.maxBodyBytes = 1u << 20;
  SetHttpTimeouts(t);
  RawReply endless;
  endless.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
  endless.endless = true;
  RawHttpServer server(Always(endless));
  EXPECT_FALSE(Get(server.Url("/")).completed);

  RawHttpServer announced(Always(Raw("HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\nabc")));
  EXPECT_FALSE(Get(announced.Url("/")).completed);

  // Exactly at the cap is still a page.
  auto full = std::make_shared<std::string>(1u << 20, 'y');
  RawReply atCap;
  atCap.bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(full->size()) + "\r\n\r\n";
  atCap.tail = full;
  RawHttpServer exact(Always(atCap));
  const HttpResponse r = Get(exact.Url("/"));
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.body.size(), full->size());
}

}  // namespace
}  // namespace sarvoke
