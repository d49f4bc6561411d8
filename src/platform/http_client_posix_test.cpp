// A listener whose queue is full, as a BSD socket's backlog makes one.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http_client.h"
#include "support/short_http_timeouts.h"

namespace sarvoke {
namespace {

class HttpClientSocketTest : public ShortHttpTimeouts {
 protected:
  HttpResponse Get(const std::string& url) {
    HttpRequestOptions options;
    options.url = url;
    options.agent = "A";
    HttpRequest request = HttpOpenRequest(options);
    if (!request) return {};
    return HttpSendRequest(*request, "", nullptr);
  }
};

TEST_F(HttpClientSocketTest, AListenerThatNeverAcceptsIsGivenUp) {
  // A listening socket whose queue is full: further connections are not completed, and where the system
  // completes them anyway nothing ever answers. Either way the request gives up.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 0), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(c);
  }
  SetHttpTimeouts({300, 1});
  const HttpResponse r = Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(r.rawHeaders.empty());
  for (int c : fillers) close(c);
  close(fd);
}

}  // namespace
}  // namespace sarvoke
