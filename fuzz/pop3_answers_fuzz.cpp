// The POP3 client against a server whose every answer is the input: a session of CAPA, USER, PASS, STAT,
// LIST n and RETR n over loopback, the greeting and each command's answer a part of the input (parts are
// cut at zero bytes; the last part is what the retrieval gets before the server closes the connection).
//
// Checked: a mail handed out is never longer than the read limit, and is whole: the body of an answer the
// server sent, up to its end marker (a server that puts the session out of step on purpose can make any
// whole answer the mail; what must never come out is a part of one).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_input.h"
#include "platform/pop3_client.h"

namespace {

constexpr std::size_t kParts = 7;  // the greeting, then the answers to the commands below
constexpr const char* kVerbs[] = {"CAPA", "USER", "PASS", "STAT", "LIST", "RETR"};

struct Server {
  int listener = -1;
  int port = 0;
  std::mutex mutex;
  std::vector<std::string> parts;
  std::vector<std::string> sent;  // every answer sent, in order

  Server() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 8) != 0) std::abort();
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    std::thread([this] { Serve(); }).detach();
  }

  static void SendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void Serve() {
    for (;;) {
      const int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      std::vector<std::string> session;
      {
        std::lock_guard lock(mutex);
        session = parts;
      }
      // An answer that does not end its line leaves both sides waiting: the server closes instead.
      auto answer = [&](const std::string& bytes) {
        {
          std::lock_guard lock(mutex);
          sent.push_back(bytes);
        }
        SendAll(fd, bytes);
        return !bytes.empty() && bytes.back() == '\n';
      };
      bool open = !session.empty() && answer(session[0]);
      std::string buffer;
      char chunk[512];
      while (open) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t eol; open && (eol = buffer.find("\r\n")) != std::string::npos;) {
          const std::string line = buffer.substr(0, eol);
          buffer.erase(0, eol + 2);
          std::string verb = line.substr(0, line.find(' '));
          for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
          const auto slot = std::find(std::begin(kVerbs), std::end(kVerbs), verb);
          if (verb == "QUIT" || slot == std::end(kVerbs)) {
            open = verb != "QUIT" && answer("-ERR\r\n");
            continue;
          }
          const std::string& reply = session[1 + (slot - std::begin(kVerbs))];
          // The retrieval's answer is the last: the connection closes behind it, as a cut one would.
          open = answer(reply) && verb != "RETR";
        }
      }
      close(fd);
    }
  }
};

Server& TheServer() {
  static Server* server = new Server;
  return *server;
}

// The bodies of a multi-line answer as the client hands them out: the lines after the status line up to
// the end marker, a leading "." of a line taken off; nothing when the marker never comes.
std::vector<std::string> WholeBodies(const std::string& answer) {
  std::vector<std::string> out;
  const std::size_t first = answer.find("\r\n");
  if (first == std::string::npos) return out;
  std::string body;
  for (std::size_t at = first + 2; at < answer.size();) {
    const std::size_t eol = answer.find("\r\n", at);
    if (eol == std::string::npos) break;
    std::string line = answer.substr(at, eol - at);
    at = eol + 2;
    if (line == ".") {
      out.push_back(body);
      break;
    }
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
    body += line + "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sarvoke;
  Server& server = TheServer();
  const auto pieces = fuzz::SplitInput(fuzz::AsText(data, size), kParts);
  {
    std::lock_guard lock(server.mutex);
    server.parts.assign(pieces.begin(), pieces.end());
    server.sent.clear();
  }
  Pop3Session session;
  if (!Pop3Connect(session, "127.0.0.1", server.port, "board@example.com", "secret", 500)) return 0;
  int count = 0;
  if (!Pop3Status(session, count) || count < 1) return 0;
  const Bytes mail = Pop3Retrieve(session, count);
  if (mail.empty()) return 0;
  std::vector<std::string> sent;
  {
    std::lock_guard lock(server.mutex);
    sent = server.sent;
  }
  fuzz::Check(mail.size() <= kMaxMailBytes, "a mail over the read limit was handed out");
  const std::string got(mail.begin(), mail.end());
  bool whole = false;
  for (const std::string& answer : sent)
    for (const std::string& body : WholeBodies(answer)) whole = whole || body == got;
  fuzz::Check(whole, "a mail that is no whole answer of the server's was handed out");
  return 0;
}
