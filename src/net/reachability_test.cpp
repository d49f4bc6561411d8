/*
 * Tests IsSearchHostReachable, which probes the searchEngineHost of the current Endpoints. An echo
 * to loopback through PingHost tells whether this machine allows echoing at all. The fixture saves
 * the endpoints in SetUp, then restores them and clears the event pump in TearDown, so one test's
 * host and pump never reach the next.
 */
#include "net/reachability.h"

#include <gtest/gtest.h>

#include "net/endpoints.h"
#include "platform/event_pump.h"
#include "platform/reachability_probe.h"

namespace sarvoke {
namespace {

// Whether this machine lets the program echo at all (an ICMP socket, or the system's ICMP service).
bool CanEcho() { return PingHost("127.0.0.1", 1000); }

class SearchHostReachable : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentEndpoints(); }
  void TearDown() override {
    SetCurrentEndpoints(saved_);
    SetEventPump(nullptr);
  }
  // Changes only the host, on a copy of the saved endpoints.
  void UseSearchHost(const Text& host) {
    Endpoints e = saved_;
    e.searchEngineHost = host;
    SetCurrentEndpoints(e);
  }
  Endpoints saved_;
};

TEST_F(SearchHostReachable, ProbesTheHostWithoutItsPort) {
  // The ":18080" is dropped before probing, so the answer matches the loopback echo.
  UseSearchHost("127.0.0.1:18080");
  const bool canEcho = CanEcho();
  EXPECT_EQ(IsSearchHostReachable(1000), canEcho);
  UseSearchHost("localhost");
  EXPECT_EQ(IsSearchHostReachable(), canEcho);
}

TEST_F(SearchHostReachable, AnUnknownHostIsUnreachable) {
  UseSearchHost("no-such-host.invalid:80");
  // The name does not resolve, so the probe fails.
  EXPECT_FALSE(IsSearchHostReachable(500));
}

TEST_F(SearchHostReachable, LetsPendingEventsRunFirst) {
  UseSearchHost("no-such-host.invalid");
  int pumped = 0;
  SetEventPump([&] { ++pumped; });
  IsSearchHostReachable(100);
  // The pump runs exactly once, before the probe, even though the host never resolves.
  EXPECT_EQ(pumped, 1);
}

}  // namespace
}  // namespace sarvoke
