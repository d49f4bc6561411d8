// The ICMP echo through the system's own ICMP service (IcmpSendEcho2), which needs no raw socket.
#include <icmpapi.h>
#include <iphlpapi.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

#include "platform/event_pump.h"
#include "platform/reachability_probe.h"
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
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!done) {
    IcmpCloseHandle(icmp);
    return false;
  }
  char request[8] = {'S', 'a', 'r', 'v', 'o', 'k', 'e', '!'};
  std::vector<unsigned char> replies(sizeof(ICMP_ECHO_REPLY) + sizeof request + 8 + 64);
  const DWORD timeout = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 1;
  bool reached = false;
  DWORD count = IcmpSendEcho2(icmp, done, nullptr, nullptr, to, request, sizeof request, nullptr,
                              replies.data(), static_cast<DWORD>(replies.size()), timeout);
  if (count == 0 && GetLastError() == ERROR_IO_PENDING) {
    // Waits in slices, letting window events run between them (only on a thread with a window). A
    // cancelled wait still lets the request end, since it writes into `replies`; it ends by its time-out.
    bool cancelled = false;
    while (WaitForSingleObject(done, 50) == WAIT_TIMEOUT) {
      if (cancelled) continue;
      LetPendingEventsRun();
      cancelled = WaitCancelled();
    }
    count = cancelled ? 0 : IcmpParseReplies(replies.data(), static_cast<DWORD>(replies.size()));
  }
  if (count > 0) {
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(replies.data());
    reached = reply->Status == IP_SUCCESS && reply->Address == to;
  }
  CloseHandle(done);
  IcmpCloseHandle(icmp);
  return reached;
}

}  // namespace sarvoke
