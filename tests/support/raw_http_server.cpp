/*
 * Runs a loopback HTTP server for tests. The constructor binds a port of the system's choice and
 * starts an acceptor thread, which polls the listening socket and gives each accepted socket a
 * worker thread running Serve. Serve reads one request until its head and its Content-Length body
 * are in, records it under mutex_ with its index, asks the responder for a reply and sends it in
 * one of four modes. stopping_ is shared by all threads, and every wait polls in 100 ms steps so
 * the destructor can stop the acceptor, wake the workers through openFds_ and join them.
 */
#include "support/raw_http_server.h"

// Winsock where the system is Windows, BSD sockets elsewhere; the few names that differ are mapped here.
#ifdef _WIN32
#include <unistd.h>  // usleep
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>

namespace sarvoke {
namespace {

#ifdef _WIN32
constexpr int MSG_NOSIGNAL = 0;  // Winsock raises no signal
constexpr int SOCK_CLOEXEC = 0;  // sockets are not inherited unless asked for
constexpr int SHUT_RDWR = SD_BOTH;
constexpr int SHUT_WR = SD_SEND;
// Winsock's socket handles are small numbers in practice; the server keeps them as ints.
int CloseSocket(int fd) { return ::closesocket(static_cast<SOCKET>(fd)); }
int PollSockets(pollfd* fds, unsigned n, int timeoutMs) { return ::WSAPoll(fds, n, timeoutMs); }
int AcceptSocket(int fd) { return static_cast<int>(::accept(static_cast<SOCKET>(fd), nullptr, nullptr)); }
// Calls WSAStartup once during static initialisation, before any socket call here; the flag is
// kept only so that the lambda runs.
[[maybe_unused]] const bool winsockStarted = [] {
  WSADATA data;
  return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();
#else
int CloseSocket(int fd) { return ::close(fd); }
int PollSockets(pollfd* fds, unsigned n, int timeoutMs) { return ::poll(fds, n, timeoutMs); }
// accept4 with SOCK_CLOEXEC keeps the accepted socket from being inherited by child processes.
int AcceptSocket(int fd) { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
#endif

// Compares byte by byte after tolower, so "content-length" equals "Content-Length"; strings of
// different length are unequal at once.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips spaces and tabs from both ends, so "  gzip \t" gives "gzip"; an empty or all-blank input
// gives "".
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// Loops because send may take fewer bytes than asked, advancing by what it took; returns false on
// an error or a zero-byte send and leaves the rest unsent. MSG_NOSIGNAL keeps a departed peer from
// raising SIGPIPE.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Port 0 lets the system choose; getsockname reads the chosen port back into `port`. On any
// failure the socket is closed, -1 is returned and `port` is left as it was.
int ListenOnLoopback(int& port) {
  const int fd = static_cast<int>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    CloseSocket(fd);
    return -1;
  }
  // sin_port is in network byte order.
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

std::string RawRequest::HeaderBlock() const {
  std::string out;
  for (std::size_t i = 0; i < headerLines.size(); ++i) {
    if (i) out += "\r\n";
    out += headerLines[i];
  }
  return out;
}

// The whole text before the first colon must equal `name`, so "Host" does not match "Hostname: x";
// lines without a colon are skipped.
std::string RawRequest::Header(std::string_view name) const {
  for (const std::string& line : headerLines) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && EqualNoCase(std::string_view(line).substr(0, colon), name)) {
      return Trim(std::string_view(line).substr(colon + 1));
    }
  }
  return "";
}

// Uses the same matching as Header, so repeated lines of one name are each counted.
int RawRequest::HeaderCount(std::string_view name) const {
  int n = 0;
  for (const std::string& line : headerLines) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && EqualNoCase(std::string_view(line).substr(0, colon), name)) ++n;
  }
  return n;
}

// Content-Length always follows the given header lines and is computed from the body: "hello"
// gives "Content-Length: 5".
RawReply CannedReply(std::string_view statusLine, const std::vector<std::string>& headerLines,
                     std::string_view body) {
  RawReply reply;
  reply.bytes.append(statusLine).append("\r\n");
  for (const std::string& line : headerLines) reply.bytes.append(line).append("\r\n");
  reply.bytes.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  reply.bytes.append("Connection: close\r\n\r\n");
  reply.bytes.append(body);
  return reply;
}

// When binding fails, no thread starts, listenFd_ stays negative and port_ stays 0.
RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
  listenFd_ = ListenOnLoopback(port_);
  if (listenFd_ < 0) return;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The acceptor is joined first so that workers_ stops growing; shutting down each open socket then
// wakes workers blocked in a wait or in recv, so that they can be joined. Workers close their own
// sockets.
RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : workers_) t.join();
  if (listenFd_ >= 0) CloseSocket(listenFd_);
}

std::string RawHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Returns a copy made under the lock, so the caller can read it while workers keep appending.
std::vector<RawRequest> RawHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int RawHttpServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

void RawHttpServer::AcceptLoop() {
  for (;;) {
    // Wakes every 100 ms to see whether the server stops: the same on every system, with no wake-up
    // pipe (Winsock polls sockets only).
    pollfd fds[1] = {{static_cast<decltype(pollfd::fd)>(listenFd_), POLLIN, 0}};
    const int ready = PollSockets(fds, 1, 100);
    if (stopping_) return;
    // Timeouts and poll errors simply poll again.
    if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;
    const int fd = AcceptSocket(listenFd_);
    if (fd < 0) continue;
    ++connections_;
    // The fd and its worker are registered under one lock, so the destructor's shutdown loop sees
    // every socket whose worker it will join.
    std::lock_guard lock(mutex_);
    openFds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void RawHttpServer::Serve(int fd) {
  // Waits for bytes until the server stops; false when the client left or the server stops.
  auto readable = [&](int timeoutMs) {
    // A negative timeout waits until the server stops; otherwise it counts 100 ms steps, so 2000
    // allows at most 20 polls. A hang-up also makes poll report the socket, and the following recv
    // then returns 0.
    for (int waited = 0; !stopping_ && (timeoutMs < 0 || waited < timeoutMs); waited += 100) {
      pollfd p{static_cast<decltype(pollfd::fd)>(fd), POLLIN, 0};
      if (PollSockets(&p, 1, 100) > 0) return true;
    }
    return false;
  };
  RawRequest request;
  std::string& in = request.bytes;
  char buf[16384];
  std::size_t headEnd = std::string::npos;
  std::size_t bodyLength = 0;
  bool complete = false;
  while (!complete && readable(-1)) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    // The head is parsed once, when the blank line is first seen.
    if (headEnd == std::string::npos) {
      headEnd = in.find("\r\n\r\n");
      if (headEnd == std::string::npos) continue;
      std::size_t lineStart = 0;
      bool first = true;
      // headEnd points at the CR LF that ends the last header line, so the loop stops there.
      while (lineStart < headEnd) {
        std::size_t lineEnd = in.find("\r\n", lineStart);
        std::string line = in.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
          request.requestLine = line;
          first = false;
        } else {
          request.headerLines.push_back(line);
        }
      }
      // With one space the target runs to the end of the line; with none the method is the whole
      // line and the target stays empty.
      const auto sp1 = request.requestLine.find(' ');
      const auto sp2 = request.requestLine.find(' ', sp1 + 1);
      request.method = request.requestLine.substr(0, sp1);
      if (sp1 != std::string::npos) request.target = request.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
      const std::string length = request.Header("Content-Length");
      bodyLength = length.empty() ? 0 : std::stoul(length);
    }
    // With headEnd 40 and a body of 5, 49 bytes complete the request; bytes beyond that stay in
    // `bytes` but not in `body`.
    complete = in.size() >= headEnd + 4 + bodyLength;
  }
  if (complete) {
    request.body = in.substr(headEnd + 4, bodyLength);
    int index;
    {
      std::lock_guard lock(mutex_);
      // The index is taken under the same lock as the push, so it matches the request's position
      // in requests_.
      index = static_cast<int>(requests_.size());
      requests_.push_back(request);
    }
    // The responder runs without the lock, so concurrent connections may call it at the same time.
    const RawReply reply = responder_(request, index);
    if (reply.stall) {
      // The modes are checked in the order stall, drip, endless, plain. A stall reads and discards
      // until the client leaves or the server stops.
      while (readable(-1) && ::recv(fd, buf, sizeof buf, 0) > 0) {
      }
    } else if (reply.dripMs > 0) {
      for (std::size_t i = 0; i < reply.bytes.size() && !stopping_; ++i) {
        if (!SendAll(fd, reply.bytes.data() + i, 1)) break;
        ::usleep(static_cast<useconds_t>(reply.dripMs) * 1000);
      }
    } else if (reply.endless) {
      // The 64 KiB filler is repeated until a send fails or the server stops.
      const std::string filler(65536, 'x');
      if (SendAll(fd, reply.bytes.data(), reply.bytes.size()))
        while (!stopping_ && SendAll(fd, filler.data(), filler.size())) {
        }
    } else if (SendAll(fd, reply.bytes.data(), reply.bytes.size()) &&
               (!reply.tail || SendAll(fd, reply.tail->data(), reply.tail->size()))) {
      // Let the client read everything before the connection goes: close only once it has left or after
      // a while, so that no reset overtakes the reply.
      ::shutdown(fd, SHUT_WR);
      while (readable(2000) && ::recv(fd, buf, sizeof buf, 0) > 0) {
      }
    }
  }
  // The socket is removed from openFds_ before it is closed, so the destructor never shuts down a
  // number already closed.
  std::lock_guard lock(mutex_);
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  CloseSocket(fd);
}

// Returns 0 when no port could be bound.
int UnusedLoopbackPort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) CloseSocket(fd);
  return port;
}

}  // namespace sarvoke
