/*
 * Runs a loopback test server with three listeners, for HTTP, POP3 and SMTP, each of which can be
 * set to misbehave in a chosen way: stalls, resets, redirect loops, garbage, broken UTF-8, an
 * unended share link, or answers dripped one byte a second. Listener accepts connections and gives
 * each one its own thread and a Connection. A Connection reads lines or request heads and sends
 * either at once or one byte a second, and every one of them watches the listener's stopping flag.
 * FaultServer::Impl keeps the chosen faults, the POP3 mail and the records of request targets and
 * mail commands under one mutex. Each connection reads the fault settings once when it starts.
 * Ports mean nothing before Start; Stop, which the destructor also runs, shuts the open
 * connections and joins every thread.
 */
#include "fault_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "publisher_home.h"

namespace sarvoke::lab {
namespace {

// 50 MiB, that is 52,428,800 bytes, the exact size of the garbage body.
constexpr std::size_t kGarbageBytes = std::size_t{50} << 20;
// The least size of the unended share page; the filler loop can pass it by less than one filler.
constexpr std::size_t kUnendedShareBytes = std::size_t{10} << 20;

int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// 50 MB that are no page of any kind: the same pseudo-random bytes every time, made once.
std::shared_ptr<const std::string> Garbage() {
  // A function-local static, built on the first call and shared by every later caller. The shifts
  // by 13, 7 and 17 step a 64-bit xorshift state, and each byte is taken from bits 32 to 39 of it,
  // so the bytes are the same in every run.
  static const auto bytes = [] {
    auto s = std::make_shared<std::string>(kGarbageBytes, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : *s) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      c = static_cast<char>(x >> 32);
    }
    return std::shared_ptr<const std::string>(std::move(s));
  }();
  return bytes;
}

// Breaks every second non-ASCII character of UTF-8 text: its first two bytes stay, followed by a byte
// that UTF-8 never uses and an overlong form of "/". Markup (ASCII) and the words in `keep` (the page's
// own labels, which a reader looks for) stay whole, so the page keeps its shape and only its texts break.
std::string BreakUtf8(const std::string& text, const std::vector<std::string>& keep) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  int seen = 0;
  // Each step either copies a kept word whole or copies one character sized by its lead byte: 0xF0
  // and above gives 4 bytes, 0xE0 and above 3, 0xC0 and above 2, and anything else 1, including
  // ASCII and stray continuation bytes. The length is cut back where the text ends early.
  for (std::size_t i = 0; i < text.size();) {
    const auto kept = std::find_if(keep.begin(), keep.end(),
                                   [&](const std::string& k) { return text.compare(i, k.size(), k) == 0; });
    if (kept != keep.end()) {
      out += *kept;
      i += kept->size();
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    // Only characters of three or more bytes are counted, so ASCII and two-byte characters never
    // break. Example with three 3-byte CJK characters: the first goes out whole, the second as its
    // first two bytes plus the three bytes below (5 bytes in all), and the third whole.
    if (len >= 3 && ++seen % 2 == 0) {
      out.append(text, i, 2);
      out += "\xFF\xC0\xAF";
    } else {
      out.append(text, i, len);
    }
    i += len;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '+' becomes a space, and "%hh" with two hex digits becomes that byte. A '%' without two hex
// digits behind it is copied as it stands. Example: "a%41+b%zz" gives "aA b%zz".
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The decoded value of `name` in a request target's query; "" when it has none.
std::string QueryValue(const std::string& target, const std::string& name) {
  // Each pair starts after the '?' or after an '&' and runs to the next '&'; the first pair whose
  // name matches exactly, followed by '=', wins. Example: "/s?q1=a+b&rn=5" gives "a b" for q1 and
  // "5" for rn. A name with no '=' after it matches nothing.
  std::size_t at = target.find('?');
  while (at != std::string::npos) {
    const std::size_t start = at + 1;
    const std::size_t end = target.find('&', start);
    const std::string pair = target.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return PercentDecode(pair.substr(name.size() + 1));
    at = end;
  }
  return "";
}

// One accepted connection: reads lines and request heads, and sends, at once or a byte a second, until
// the client leaves or the server stops.
class Connection {
 public:
  Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  // Waits up to `ms` (-1: until the server stops) for bytes; false when none came or the client left.
  bool Readable(int ms) {
    // Polls in 100 ms steps so that a set stopping flag is seen within about 100 ms; with ms =
    // 2000 that is at most 20 polls. A hangup also makes poll return above zero, and the recv that
    // follows then reports the close.
    for (int waited = 0; !stopping_ && (ms < 0 || waited < ms); waited += 100) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) return true;
    }
    return false;
  }
  // Reads until `end` is in the buffer; the text up to it is returned through `out`.
  bool ReadUntil(const std::string& end, std::string& out) {
    for (;;) {
      const std::size_t at = buffer_.find(end);
      if (at != std::string::npos) {
        out = buffer_.substr(0, at);
        // Bytes after the marker stay in buffer_ for the next call, so pipelined lines are not
        // lost.
        buffer_.erase(0, at + end.size());
        return true;
      }
      // The read fails when the buffer passes 1 MiB without the marker, when the server stops, or
      // when the client closes.
      if (buffer_.size() > (1u << 20) || !Readable(-1)) return false;
      char chunk[16384];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  bool ReadLine(std::string& line) { return ReadUntil("\r\n", line); }
  bool Send(std::string_view bytes, bool drip = false) {
    if (!drip) return SendAll(bytes);
    // In drip mode each byte is sent alone. The thread then sleeps in 20 steps of 50 ms, one
    // second in all, and checks the stopping flag at each step so that Stop is held up by no more
    // than about 50 ms.
    for (char c : bytes) {
      if (stopping_ || !SendAll(std::string_view(&c, 1))) return false;
      for (int slept = 0; slept < 1000 && !stopping_; slept += 50) ::usleep(50000);
    }
    return true;
  }
  // Keeps the connection open, sending nothing, until the client leaves or the server stops.
  void HoldOpen() {
    char chunk[4096];
    // The bytes are read and dropped only to notice the moment the client closes, which is when
    // recv returns 0.
    while (Readable(-1) && ::recv(fd_, chunk, sizeof chunk, 0) > 0) {
    }
  }
  // Ends the connection with a reset instead of an orderly close.
  void Reset() {
    // Linger on with a zero timeout makes the later close send a reset instead of a FIN. That
    // close comes from the Listener's worker after the serve function returns.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::shutdown(fd_, SHUT_RD);
  }
  // Lets the client read everything before the connection goes, so that no reset overtakes the answer.
  void FinishSending() {
    ::shutdown(fd_, SHUT_WR);
    // Shutting the write side queues a FIN behind the bytes already sent. This loop then drains
    // whatever the client still sends and gives up after 2 s of silence, because closing a socket
    // with unread received bytes sends a reset that can throw away the answer on the client's
    // side.
    char chunk[4096];
    while (Readable(2000) && ::recv(fd_, chunk, sizeof chunk, 0) > 0) {
    }
  }

 private:
  // Loops because send may take only part of the bytes. Returns false on an error or a closed
  // peer; MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
  bool SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  int fd_;
  // Refers to the owning Listener's flag, so a Connection must not outlive its Listener.
  const std::atomic<bool>& stopping_;
  std::string buffer_;
};

// A listening socket whose connections each get a thread running `serve`.
class Listener {
 public:
  using Serve = std::function<void(Connection&)>;

  // serve_ is set before the accept thread exists, because that thread reads it. Calling Start
  // again while the thread runs would assign over a joinable std::thread, and that ends the
  // program.
  bool Start(Serve serve) {
    serve_ = std::move(serve);
    fd_ = ListenOnLoopback(port_);
    if (fd_ < 0) return false;
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
  }
  void Stop() {
    // The order matters. Setting the flag first ends the accept loop within one 100 ms poll, so no
    // new worker is added while workers_ is walked. Shutting every open socket next wakes any
    // worker blocked in send or recv, for example one halfway through the 50 MB body. Only after
    // that are the workers joined and the listening socket closed.
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard lock(mutex_);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int Port() const { return port_; }
  int Connections() const { return connections_; }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Counts every connection accepted since Start, including the ones already closed.
      ++connections_;
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      workers_.emplace_back([this, fd] {
        Connection c(fd, stopping_);
        serve_(c);
        // The descriptor is taken out of open_ and closed under the same lock. This way Stop never
        // shuts a descriptor number that has already been closed and reused.
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
        ::close(fd);
      });
    }
  }

  Serve serve_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// Builds a whole response with the body's length and Connection: close. For example, the 12-byte
// body "no such page" gets "Content-Length: 12".
std::string Reply(const std::string& status, const std::string& contentType, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// Returns a readable label for each fault, or "?" for a value outside the enumeration.
const char* FaultName(HttpFault fault) {
  switch (fault) {
    case HttpFault::None:
      return "none";
    case HttpFault::Stall:
      return "accepts and never answers";
    case HttpFault::StallInBody:
      return "answers the header, then stalls in the body";
    case HttpFault::ResetInBody:
      return "resets the connection in the middle of the body";
    case HttpFault::RedirectLoop301:
      return "301 redirect loop";
    case HttpFault::RedirectLoop302:
      return "302 redirect loop";
    case HttpFault::Garbage50MB:
      return "50 MB of garbage";
    case HttpFault::InvalidUtf8:
      return "invalid UTF-8 declared as UTF-8";
    case HttpFault::ShareLinkUnended:
      return "10 MB share page without the link's end marker";
    case HttpFault::DripOneByteASecond:
      return "one byte a second";
  }
  return "?";
}

const char* FaultName(MailFault fault) {
  switch (fault) {
    case MailFault::None:
      return "none";
    case MailFault::Pop3Drips:
      return "POP3 answers one byte a second";
    case MailFault::Pop3DripsTheMail:
      return "POP3 sends the mail one byte a second";
    case MailFault::Pop3RefusesTheMail:
      return "POP3 counts the mail and refuses to send it";
    case MailFault::Pop3CutsTheMail:
      return "POP3 closes the connection 60 % into the mail";
    case MailFault::Pop3ExtraLine:
      return "POP3 answers the status with an extra line";
    case MailFault::Pop3UserPassOnly:
      return "POP3 offers APOP and SASL but takes only USER and PASS";
    case MailFault::SmtpRefusesLogin:
      return "SMTP refuses the login";
    case MailFault::SmtpRefusesAtOnce:
      return "SMTP refuses the connection (554 greeting)";
    case MailFault::SmtpDrips:
      return "SMTP answers one byte a second";
  }
  return "?";
}

struct FaultServer::Impl {
  std::vector<Share> catalogue;
  Listener http, pop3, smtp;
  // Guards the fault settings, the mail, targets and mailCommands. catalogue is written only in
  // the constructor and is read without the lock.
  mutable std::mutex mutex;
  HttpFault httpFault = HttpFault::None;
  // An HTTP fault applies only to paths that begin with this text; "/" covers every path.
  std::string faultPrefix = "/";
  MailFault mailFault = MailFault::None;
  std::string mail;
  std::vector<std::string> targets;
  std::vector<std::string> mailCommands;
  bool started = false;

  // The command's verb in capitals, recorded with the protocol's name.
  std::string Verb(const char* protocol, const std::string& line) {
    // The verb is the text before the first space, or the whole line when there is none. AUTH
    // credential lines and DATA contents are read elsewhere and never pass through here, so they
    // are not recorded.
    std::string verb = line.substr(0, line.find(' '));
    std::transform(verb.begin(), verb.end(), verb.begin(), [](unsigned char ch) { return std::toupper(ch); });
    std::lock_guard lock(mutex);
    mailCommands.push_back(std::string(protocol) + " " + verb);
    return verb;
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(http.Port()); }

  void ServeHttp(Connection& c) {
    std::string head;
    // A head that never ends within 1 MiB, or a client that leaves first, gets no answer. The
    // request line is split at its first two spaces: "GET /s?q1=a HTTP/1.1" gives the target
    // "/s?q1=a" and the path "/s".
    if (!c.ReadUntil("\r\n\r\n", head)) return;
    const std::size_t sp1 = head.find(' ');
    const std::size_t sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string path = target.substr(0, target.find('?'));
    HttpFault fault;
    {
      std::lock_guard lock(mutex);
      // The target is recorded before the fault check, so stalled and looping requests also show
      // up in HttpTargets.
      targets.push_back(target);
      fault = path.compare(0, faultPrefix.size(), faultPrefix) == 0 ? httpFault : HttpFault::None;
    }
    switch (fault) {
      case HttpFault::None:
        // Without a fault only "/s" is served, as a results page; every other path gets a 404.
        c.Send(path == "/s" ? Reply("200 OK", "text/html; charset=utf-8", ResultsPageFor(target))
                            : Reply("404 Not Found", "text/plain", "no such page"));
        c.FinishSending();
        return;
      case HttpFault::Stall:
        c.HoldOpen();
        return;
      case HttpFault::StallInBody:
      case HttpFault::ResetInBody: {
        // The header promises 1,000,000 bytes, but only this start, a little over 64,000 bytes, is
        // ever sent.
        const std::string start = "<html><head><title>share</title></head><body>" + std::string(64000, 'x');
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000000\r\n\r\n" + start))
          return;
        if (fault == HttpFault::StallInBody) {
          c.HoldOpen();
        } else {
          ::usleep(200000);  // the first part arrives before the reset
          c.Reset();
        }
        return;
      }
      case HttpFault::RedirectLoop301:
      case HttpFault::RedirectLoop302: {
        // 301: back to the very same address; 302: between it and one with "&hop" behind.
        std::string next = target;
        // Example: "/s?q1=a" leads to "/s?q1=a&hop", which leads back to "/s?q1=a".
        if (fault == HttpFault::RedirectLoop302) {
          const std::size_t hop = next.find("&hop");
          next = hop == std::string::npos ? next + (next.find('?') == std::string::npos ? "?" : "") + "&hop"
                                          : next.substr(0, hop);
        }
        c.Send(std::string(fault == HttpFault::RedirectLoop301 ? "HTTP/1.1 301 Moved Permanently"
                                                               : "HTTP/1.1 302 Found") +
               "\r\nLocation: http://" + Host() + next + "\r\nContent-Length: 0\r\n\r\n");
        c.FinishSending();
        return;
      }
      case HttpFault::Garbage50MB:
        // There is no Content-Length, so only the close ends the body. FinishSending runs only
        // once all 50 MB have gone out.
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n") &&
            c.Send(*Garbage()))
          c.FinishSending();
        return;
      case HttpFault::InvalidUtf8: {
        // "/s" gets the results page, "/" the publisher's home page, and every other path a fixed
        // short page. The labels listed below pass through BreakUtf8 whole.
        std::string page = path == "/s"  ? ResultsPageFor(target)
                           : path == "/" ? PublisherHomePage(Host())
                                         : "<html><body><p>分享的文件：周杰伦 - 青花瓷.mp3</p></body></html>";
        static const std::vector<std::string> labels = {"_免费高速下载|百度网盘-分享无限制",
                                                        "文件名:",
                                                        "文件大小:",
                                                        "分享者:",
                                                        "分享时间:",
                                                        "下载次数:",
                                                        " 上的评论",
                                                        " 条评论"};
        c.Send(Reply("200 OK", "text/html; charset=utf-8", BreakUtf8(page, labels)));
        c.FinishSending();
        return;
      }
      case HttpFault::ShareLinkUnended: {
        // The page opens a quoted link value and never closes it. The filler contains no double
        // quote and is repeated until the page reaches 10 MiB.
        std::string page =
            "<html><body><script>yunData.setData({\"file_list\":\"[{\\\"dlink\\\":\\\"http:\\\\/\\\\/";
        const std::string filler = "d.pcs.example\\\\/file\\\\/0123456789abcdef?";
        while (page.size() < kUnendedShareBytes) page += filler;
        c.Send(Reply("200 OK", "text/html; charset=utf-8", page));
        c.FinishSending();
        return;
      }
      case HttpFault::DripOneByteASecond:
        // About 310 bytes of header and body go out at one byte a second, so the answer takes over
        // five minutes unless the client gives up or the server stops.
        c.Send(Reply("200 OK", "text/html", "<html><body>" + std::string(200, 'x') + "</body></html>"), true);
        c.FinishSending();
        return;
    }
  }

  // The search engine's answer to `target`, its hits linked to this server's share pages.
  std::string ResultsPageFor(const std::string& target) const {
    // q1 is the search text. rn becomes the count, 10 when absent, and pn the number passed before
    // it, 0 when absent. atoi turns a value that is not a number into 0.
    const SearchQuery query = ParseSearchQuery(QueryValue(target, "q1"), Host());
    const std::string rn = QueryValue(target, "rn"), pn = QueryValue(target, "pn");
    const int count = rn.empty() ? 10 : std::atoi(rn.c_str());
    return ResultsPage(catalogue, query, pn.empty() ? 0 : std::atoi(pn.c_str()), count, Host(), false);
  }

  void ServePop3(Connection& c) {
    MailFault fault;
    std::string held;
    {
      std::lock_guard lock(mutex);
      // The fault and the mail are read once per connection, so a change made during a session
      // applies from the next connection on.
      fault = mailFault;
      held = mail;
    }
    const bool drip = fault == MailFault::Pop3Drips;
    const bool userPassOnly = fault == MailFault::Pop3UserPassOnly;
    // The angle-bracketed token in the greeting is what the APOP login relies on, and with
    // Pop3UserPassOnly CAPA also lists SASL. APOP and AUTH commands still fall through to "-ERR
    // not here" below.
    if (!c.Send(userPassOnly ? "+OK fault POP3 ready <1896.697170952@fault>\r\n" : "+OK fault POP3 ready\r\n",
                drip))
      return;
    std::string line;
    while (c.ReadLine(line)) {
      const std::string verb = Verb("POP3", line);
      std::string answer;
      if (verb == "CAPA") {
        answer = userPassOnly ? "+OK\r\nUSER\r\nSASL PLAIN LOGIN\r\nUIDL\r\n.\r\n"
                              : "+OK\r\nUSER\r\nUIDL\r\n.\r\n";
      } else if (verb == "USER" || verb == "PASS" || verb == "NOOP") {
        answer = "+OK\r\n";
      } else if (verb == "STAT") {
        // Reports one message and its size in bytes of the held text, unstuffed and ending in CR
        // LF; a 120-byte mail gives "+OK 1 120". With Pop3ExtraLine a second "+OK" line follows,
        // and a client that reads one line per command takes it as the answer to its next command.
        answer = held.empty() ? "+OK 0 0\r\n" : "+OK 1 " + std::to_string(held.size()) + "\r\n";
        if (fault == MailFault::Pop3ExtraLine) answer += "+OK\r\n";
      } else if (verb == "LIST" && line.size() > 5) {
        answer = held.empty() ? "-ERR no such message\r\n" : "+OK 1 " + std::to_string(held.size()) + "\r\n";
      } else if (verb == "LIST") {
        answer = held.empty() ? "+OK\r\n.\r\n" : "+OK\r\n1 " + std::to_string(held.size()) + "\r\n.\r\n";
      } else if (verb == "RETR" && !held.empty() && fault != MailFault::Pop3RefusesTheMail) {
        // Every '.' that starts a line is doubled, so "a\r\n.b\r\n" goes out as "a\r\n..b\r\n" and
        // the lone "." that ends the answer cannot appear inside the mail. This relies on held
        // ending in CR LF, which SetPop3Mail makes sure of.
        std::string stuffed;
        for (std::size_t i = 0; i < held.size(); ++i) {
          if (held[i] == '.' && (i == 0 || held[i - 1] == '\n')) stuffed += '.';
          stuffed += held[i];
        }
        // The octet count is the unstuffed size. RETR ignores the message number, and when there
        // is no mail or Pop3RefusesTheMail is set it falls through to "-ERR not here".
        if (!c.Send("+OK " + std::to_string(held.size()) + " octets\r\n", drip)) return;
        if (fault == MailFault::Pop3CutsTheMail) {
          // Sends 60 % of the stuffed bytes, 600 out of 1000, with no end marker. Returning then
          // lets the worker close the connection in the middle of the mail.
          c.Send(stuffed.substr(0, stuffed.size() * 6 / 10), false);
          return;
        }
        if (!c.Send(stuffed + ".\r\n", drip || fault == MailFault::Pop3DripsTheMail)) return;
        // The answer has already been sent, so the shared send below is skipped.
        continue;
      } else if (verb == "QUIT") {
        c.Send("+OK bye\r\n", drip);
        return;
      } else {
        answer = "-ERR not here\r\n";
      }
      if (!c.Send(answer, drip)) return;
    }
  }

  void ServeSmtp(Connection& c) {
    MailFault fault;
    {
      std::lock_guard lock(mutex);
      fault = mailFault;
    }
    const bool drip = fault == MailFault::SmtpDrips;
    // With SmtpRefusesAtOnce the greeting is 554, and every command after it except QUIT gets 503.
    if (!c.Send(fault == MailFault::SmtpRefusesAtOnce ? "554 5.3.2 No mail service here\r\n"
                                                      : "220 fault ESMTP ready\r\n",
                drip))
      return;
    std::string line;
    while (c.ReadLine(line)) {
      const std::string verb = Verb("SMTP", line);
      std::string answer;
      if (verb == "QUIT") {
        c.Send("221 bye\r\n", drip);
        return;
      } else if (fault == MailFault::SmtpRefusesAtOnce) {
        answer = "503 5.5.1 No mail service here\r\n";
      } else if (verb == "EHLO") {
        answer = "250-fault\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
      } else if (verb == "AUTH") {
        if (fault == MailFault::SmtpRefusesLogin) {
          answer = "535 5.7.8 Authentication credentials invalid\r\n";
        } else {
          // The credentials are whatever comes: one line for PLAIN without an initial response, two for
          // LOGIN.
          const bool plain = line.find("PLAIN") != std::string::npos;
          // A second space means an initial response follows the mechanism, as in "AUTH PLAIN
          // xyz", so PLAIN then needs no 334 round. A mechanism other than PLAIN always gets two
          // prompts. Every credential line is read and dropped.
          const bool initial = line.find(' ', line.find(' ') + 1) != std::string::npos;
          std::string credential;
          if (plain && !initial && !(c.Send("334 \r\n", drip) && c.ReadLine(credential))) return;
          if (!plain && !(c.Send("334 VXNlcm5hbWU6\r\n", drip) && c.ReadLine(credential) &&
                          c.Send("334 UGFzc3dvcmQ6\r\n", drip) && c.ReadLine(credential)))
            return;
          answer = "235 2.7.0 Accepted\r\n";
        }
      } else if (verb == "DATA") {
        std::string data;
        // The message is read up to the lone "." line and thrown away. A message past 1 MiB
        // without that line ends the session through ReadUntil's limit.
        if (!c.Send("354 End data with <CR><LF>.<CR><LF>\r\n", drip) || !c.ReadUntil("\r\n.\r\n", data))
          return;
        answer = "250 2.0.0 Queued\r\n";
      } else if (verb == "HELO" || verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP") {
        answer = "250 2.0.0 Ok\r\n";
      } else {
        answer = "502 5.5.2 Not here\r\n";
      }
      if (!c.Send(answer, drip)) return;
    }
  }
};

FaultServer::FaultServer(std::vector<Share> catalogue) : impl_(std::make_unique<Impl>()) {
  // Nothing listens until Start; the catalogue is only read after this point.
  impl_->catalogue = std::move(catalogue);
}

FaultServer::~FaultServer() { Stop(); }

bool FaultServer::Start() {
  Impl& i = *impl_;
  // The listeners start in order, and && stops at the first failure, so the later ones are never
  // started. Stop still copes with this, because stopping a listener that never started only sets
  // its flag.
  i.started = i.http.Start([&i](Connection& c) { i.ServeHttp(c); }) &&
              i.pop3.Start([&i](Connection& c) { i.ServePop3(c); }) &&
              i.smtp.Start([&i](Connection& c) { i.ServeSmtp(c); });
  return i.started;
}

void FaultServer::Stop() {
  // Calling Stop a second time, as the destructor does after an explicit Stop, finds nothing left
  // to join or close.
  impl_->http.Stop();
  impl_->pop3.Stop();
  impl_->smtp.Stop();
}

std::string FaultServer::HttpHost() const { return impl_->Host(); }
int FaultServer::Pop3Port() const { return impl_->pop3.Port(); }
int FaultServer::SmtpPort() const { return impl_->smtp.Port(); }

void FaultServer::SetHttpFault(HttpFault fault, const std::string& pathPrefix) {
  std::lock_guard lock(impl_->mutex);
  impl_->httpFault = fault;
  // An empty prefix becomes "/", which every path starts with. The new fault applies to every
  // request whose head is checked after this call.
  impl_->faultPrefix = pathPrefix.empty() ? "/" : pathPrefix;
}

void FaultServer::SetMailFault(MailFault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->mailFault = fault;
}

void FaultServer::SetPop3Mail(const std::string& rfc5322) {
  std::lock_guard lock(impl_->mutex);
  // The mail's last line ends with CR LF on the wire, and LIST counts it.
  impl_->mail = rfc5322;
  // Example: "Subject: x" becomes "Subject: x\r\n". A one-byte mail "a" is compared as a whole
  // against CR LF and also gets it. An empty mail stays empty, and STAT then reports no message.
  if (!impl_->mail.empty() &&
      impl_->mail.compare(impl_->mail.size() - std::min<std::size_t>(2, impl_->mail.size()), 2, "\r\n") != 0)
    impl_->mail += "\r\n";
}

std::vector<std::string> FaultServer::HttpTargets() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->targets;
}

// Counts the POP3 and SMTP connections accepted since each listener started, closed ones included.
int FaultServer::MailConnections() const { return impl_->pop3.Connections() + impl_->smtp.Connections(); }

std::vector<std::string> FaultServer::MailCommands() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->mailCommands;
}

}  // namespace sarvoke::lab
