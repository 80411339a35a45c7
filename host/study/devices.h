// The devices the study outputs name a port access by (the port log, the
// beam strip, the timeline): the VGA's units one by one, and the board's
// and the card's devices whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

enum class Device : std::uint8_t {
  dac,       // 0x3C6..0x3C9: pel mask, colour indices and colours
  crtc,      // 0x3D4, 0x3D5: timing, start address
  seq,       // 0x3C4, 0x3C5: sequencer (map mask, clocking)
  gc,        // 0x3CE, 0x3CF: graphics controller
  attr,      // 0x3C0, 0x3C1: attribute controller (overscan, palette)
  status,    // 0x3DA: input status 1, the retrace the show waits for
  misc,      // the VGA's other ports (miscellaneous output)
  timer,     // 0x40..0x43: the interval timer
  pic,       // 0x20, 0x21, 0xA0, 0xA1: the interrupt controllers
  keyboard,  // 0x60
  card,      // the sound card's ports (0x2X0.. and 0x3X0.., from ULTRASND)
  unmapped,  // a port no device answers
};
inline constexpr int kDeviceCount = 12;

inline constexpr std::array<const char*, kDeviceCount> kDeviceNames = {
    "dac", "crtc", "seq", "gc", "attr", "status", "misc", "timer", "pic", "keyboard", "card", "unmapped"};

inline const char* device_name(Device d) { return kDeviceNames[static_cast<int>(d)]; }

// A set of devices, one bit each.
using DeviceSet = std::uint32_t;
inline constexpr DeviceSet kAllDevices = (1u << kDeviceCount) - 1;
inline constexpr DeviceSet device_bit(Device d) { return 1u << static_cast<int>(d); }

// Reads "dac,card" into `out`; false for an empty list or an unknown name,
// which `bad` then holds.
inline bool parse_device_list(const std::string& list, DeviceSet& out, std::string& bad) {
  out = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    bool known = false;
    for (int i = 0; i < kDeviceCount; ++i) {
      if (name == kDeviceNames[i]) {
        out |= 1u << i;
        known = true;
      }
    }
    if (!known) {
      bad = name;
      return false;
    }
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// "dac, crtc, ...": every name, for messages and help.
inline std::string device_names_text() {
  std::string text;
  for (const char* n : kDeviceNames) text += (text.empty() ? "" : ", ") + std::string(n);
  return text;
}

}  // namespace host
