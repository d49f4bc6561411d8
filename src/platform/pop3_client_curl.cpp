#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/curl_pump.h"
#include "platform/pop3_client.h"

namespace sarvoke {

struct Pop3Connection {
  CURL* easy = nullptr;
  // Drives each command, so that the window keeps painting, and keeps the session's connection between
  // commands.
  CURLM* multi = nullptr;
  std::string base;        // pop3://host:port
  bool connected = false;  // the first command has opened the session's connection
  ~Pop3Connection() {
    // Cleaning up the multi handle ends its cached connection with QUIT.
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
  }
};

Pop3Session::Pop3Session() = default;
Pop3Session::~Pop3Session() = default;
void Pop3Session::Reset(std::unique_ptr<Pop3Connection> c) { connection_ = std::move(c); }

namespace {

struct Sink {
  Bytes data;
  bool tooLong = false;
};

size_t OnData(char* p, size_t size, size_t count, void* user) {
  auto* s = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (s->data.size() + n > kMaxMailBytes) {
    s->tooLong = true;
    return 0;
  }
  try {
    s->data.insert(s->data.end(), p, p + n);
  } catch (...) {
    return 0;
  }
  return n;
}

// One command on the session's connection; its answer (a retrieved mail) goes to `sink` when given.
bool Command(Pop3Connection& c, const std::string& path, const char* custom, bool noBody, Sink* sink) {
  Sink scratch;
  Sink& s = sink ? *sink : scratch;
  curl_easy_setopt(c.easy, CURLOPT_URL, (c.base + path).c_str());
  curl_easy_setopt(c.easy, CURLOPT_CUSTOMREQUEST, custom);
  curl_easy_setopt(c.easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
  curl_easy_setopt(c.easy, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c.easy, CURLOPT_WRITEDATA, &s);
  if (PerformPumping(c.multi, c.easy) != CURLE_OK || s.tooLong) return false;
  // Every command after the first goes on the connection the session logged in on: where the server
  // closed it, the client would open a new one, not logged in, and the session would be out of step.
  long connects = 0;
  curl_easy_getinfo(c.easy, CURLINFO_NUM_CONNECTS, &connects);
  if (c.connected && connects > 0) return false;
  c.connected = true;
  return true;
}

}  // namespace

bool Pop3Connect(Pop3Session& session, const Text& host, int port, const Text& user, const Text& password,
                 int waitMs) {
  session.Reset(nullptr);
  if (host.empty() || port < 1 || port > 65535) return false;
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return false;
  auto c = std::make_unique<Pop3Connection>();
  c->easy = curl_easy_init();
  if (!c->easy) return false;
  c->multi = curl_multi_init();
  // A host is a name or an address, never a path or a user part of the address.
  if (host.find_first_of("/@?#") != Text::npos) return false;
  c->base = "pop3://" + host + ":" + std::to_string(port);
  CURL* e = c->easy;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "pop3");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(waitMs));
  // Every answer is due within the wait limit; a mail that comes slower than 100 bytes a second for 20 s
  // stops too, so that a server that drips it (a byte a second sits right on a limit of one) is given up
  // within half a minute (curl averages over a few seconds, which a quick start keeps up a little longer).
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((waitMs + 999) / 1000));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 100L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 20L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 120000L);
  // The login is USER then PASS, whatever the server offers besides: given a user name, the client would
  // pick SASL where CAPA lists it, or APOP where the greeting carries a time stamp, and a mailbox that
  // takes only USER and PASS could not be read. Without one it logs in to nothing, and the two commands
  // go as they are, on the connection that the first one opens.
  const std::string oneLineUser = WithoutControls(user), oneLinePassword = WithoutControls(password);
  if (oneLineUser.empty() || !Command(*c, "/", ("USER " + oneLineUser).c_str(), true, nullptr) ||
      !Command(*c, "/", ("PASS " + oneLinePassword).c_str(), true, nullptr)) {
    return false;
  }
  session.Reset(std::move(c));
  return true;
}

namespace {

// A one-line command whose answer is its status line ("+OK 3 1024"): sent without a body (else the client
// waits for a list), the line read from the header callback. The numbers behind "+OK " of the last status
// line; false on failure or when the line holds fewer than `wanted` numbers.
bool StatusLineNumbers(Pop3Connection& c, const std::string& path, const char* command, int wanted,
                       long long* numbers) {
  std::string line;
  auto onHeader = +[](char* p, size_t size, size_t n, void* user) -> size_t {
    auto* s = static_cast<std::string*>(user);
    if (s->size() < 4096) s->append(p, size * n);
    return size * n;
  };
  curl_easy_setopt(c.easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c.easy, CURLOPT_HEADERDATA, &line);
  const bool ok = Command(c, path, command, true, nullptr);
  curl_easy_setopt(c.easy, CURLOPT_HEADERFUNCTION, nullptr);
  curl_easy_setopt(c.easy, CURLOPT_HEADERDATA, nullptr);
  if (!ok) return false;
  const auto at = line.rfind("+OK ");
  if (at == std::string::npos) return false;
  std::size_t i = at + 4;
  for (int k = 0; k < wanted; ++k) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t first = i;
    long long n = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      if (n < INT64_MAX / 10 - 10) n = n * 10 + (line[i] - '0');
    }
    if (i == first) return false;
    numbers[k] = n;
  }
  return true;
}

}  // namespace

bool Pop3Status(Pop3Session& session, int& count) {
  count = 0;
  Pop3Connection* c = session.connection();
  if (!c) return false;
  long long n = 0;
  if (!StatusLineNumbers(*c, "/", "STAT", 1, &n)) return false;
  count = static_cast<int>(std::min<long long>(n, INT32_MAX));
  return true;
}

Bytes Pop3Retrieve(Pop3Session& session, int number) {
  Pop3Connection* c = session.connection();
  if (!c || number < 1) return {};
  // The client takes a connection that closes before the mail's end marker, or a session that is out of
  // step, as a mail that ended there. Only the size the server announces tells a whole mail from a cut
  // one: a board taken for whole when it was not would lose every entry behind the cut with the next
  // post.
  const std::string path = "/" + std::to_string(number);
  long long listed[2] = {0, 0};  // "+OK n size"
  if (!StatusLineNumbers(*c, path, "LIST", 2, listed) || listed[0] != number) return {};
  if (listed[1] < 0 || static_cast<unsigned long long>(listed[1]) > kMaxMailBytes) return {};
  Sink sink;
  if (!Command(*c, path, nullptr, false, &sink)) return {};
  if (sink.data.size() != static_cast<std::size_t>(listed[1])) return {};
  return std::move(sink.data);
}

void Pop3Quit(Pop3Session& session) { session.Reset(nullptr); }

}  // namespace sarvoke
