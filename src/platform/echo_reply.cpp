// Reading an ICMP echo reply as a socket delivers it; the same bytes on every system.
#include "platform/reachability_probe.h"

namespace sarvoke {
namespace {

constexpr std::uint8_t kEchoReply = 0;

}  // namespace

bool IsOurEchoReply(std::string_view packet, bool withIpHeader, std::uint16_t id, std::uint16_t sequence) {
  std::size_t at = 0;
  if (withIpHeader) {
    if (packet.size() < 20 || (static_cast<std::uint8_t>(packet[0]) >> 4) != 4) return false;
    at = (static_cast<std::uint8_t>(packet[0]) & 0x0F) * 4u;
    if (at < 20) return false;
  }
  if (packet.size() < at + 8) return false;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(packet[at + i]); };
  if (byte(0) != kEchoReply || byte(1) != 0) return false;
  if (withIpHeader && ((byte(4) << 8) | byte(5)) != id) return false;
  return ((byte(6) << 8) | byte(7)) == sequence;
}

}  // namespace sarvoke
