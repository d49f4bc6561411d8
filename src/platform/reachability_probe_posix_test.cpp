// The echo through the sockets a POSIX system offers: a raw socket, or the unprivileged ping socket.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/event_pump.h"
#include "platform/reachability_probe.h"

namespace sarvoke {
namespace {

bool CanOpen(int type) {
  const int fd = socket(AF_INET, type, IPPROTO_ICMP);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST(PingHost, LoopbackAnswersThroughWhicheverSocketCanBeHad) {
  const bool any = CanOpen(SOCK_RAW) || CanOpen(SOCK_DGRAM);
  EXPECT_EQ(PingHost("127.0.0.1", 1000), any);
  EXPECT_EQ(PingHost("localhost", 1000), any);
}

TEST(PingHost, EachSocketKindOrFalse) {
  EXPECT_EQ(PingHost("127.0.0.1", 1000, EchoSocket::RawOnly), CanOpen(SOCK_RAW));
  // Where the ping socket is refused (net.ipv4.ping_group_range), the answer is false, not a failure.
  EXPECT_EQ(PingHost("127.0.0.1", 1000, EchoSocket::DatagramOnly), CanOpen(SOCK_DGRAM));
}

// The wait is the program's own poll loop here; Windows' ICMP service waits inside the system (and under
// Wine gives up at once where there is no route), so this holds only for the sockets.
TEST(PingHost, AWaitOnTheWindowsThreadLetsItsEventsRun) {
  int pumped = 0;
  SetEventPump([&] { ++pumped; });
  PingHost("198.51.100.1", 300);
  SetEventPump(nullptr);
  EXPECT_GE(pumped, 2);
}

}  // namespace
}  // namespace sarvoke
