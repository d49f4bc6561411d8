// The ICMP echo through the system's own ICMP service (IcmpSendEcho), which needs no raw socket.
// winsock2.h before windows.h, and both before the ICMP headers that build on them.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <vector>

#include "platform/reachability_probe.h"
#include "platform/threads.h"
#include "platform/wide_text.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

bool Resolve(const Text& host, IPAddr& to) {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started || host.empty()) return false;
  ADDRINFOW hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  ADDRINFOW* found = nullptr;
  if (GetAddrInfoW(Wide(AnsiToUtf8(host)).c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  to = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  FreeAddrInfoW(found);
  return true;
}

}  // namespace

// The socket kind is the system's affair here: the ICMP service chooses.
bool PingHost(const Text& host, int timeoutMs, EchoSocket) {
  IPAddr to = 0;
  if (!Resolve(host, to)) return false;
  HANDLE icmp = IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return false;
  char request[8] = {'S', 'a', 'r', 'v', 'o', 'k', 'e', '!'};
  std::vector<unsigned char> replies(sizeof(ICMP_ECHO_REPLY) + sizeof request + 8 + 64);
  const DWORD timeout = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 1;
  DWORD count = 0;
  // The echo waits on a thread of its own while the window's events run on this one (only on a thread
  // with a window): the system's call blocks for the whole time-out when nothing answers.
  RunPumping([&] {
    count = IcmpSendEcho(icmp, to, request, sizeof request, nullptr, replies.data(),
                         static_cast<DWORD>(replies.size()), timeout);
  });
  bool reached = false;
  if (count > 0) {
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(replies.data());
    reached = reply->Status == IP_SUCCESS && reply->Address == to;
  }
  IcmpCloseHandle(icmp);
  return reached;
}

}  // namespace sarvoke
