// The echo through Windows' own ICMP service, which needs no socket of the program's. Wine serves it
// through a raw socket, so under Wine this runs as root.
#include <gtest/gtest.h>

#include "platform/reachability_probe.h"

namespace sarvoke {
namespace {

TEST(PingHost, LoopbackAnswersTheSystemsEcho) {
  struct Row {
    const char* host;
    EchoSocket kind;
  } rows[] = {{"127.0.0.1", EchoSocket::Any},
              {"localhost", EchoSocket::Any},
              // The socket kind is the system's choice here: every kind is the same request.
              {"127.0.0.1", EchoSocket::RawOnly},
              {"127.0.0.1", EchoSocket::DatagramOnly}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.host);
    EXPECT_TRUE(PingHost(r.host, 1000, r.kind));
  }
}

}  // namespace
}  // namespace sarvoke
