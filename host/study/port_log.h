// The port log: every port access of the devices asked for, one JSON object
// a line, with its virtual time, port, value, direction, width, device, and
// the frame and scan line the beam was on. Written through a buffer of its
// own; every write is checked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/study/bus_tap.h"

namespace host {

// Room for the longest line.
inline constexpr std::size_t kPortLogLineBytes = 160;

class PortLogWriter final : public BusListener {
 public:
  // Writes to `out` (not owned); close() flushes it.
  explicit PortLogWriter(std::FILE* out) : out_(out) { buffer_.reserve(kBufferBytes + kPortLogLineBytes); }
  ~PortLogWriter() override = default;

  void event(const BusEvent& e) override;
  // Writes what is buffered and flushes the file; false when any write
  // failed (error() says why).
  bool finish();
  int error() const { return error_; }
  std::uint64_t lines() const { return lines_; }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 16;
  void write_buffer();

  std::FILE* out_;
  std::string buffer_;
  std::uint64_t lines_ = 0;
  int error_ = 0;
};

// One line of the log, without its line break:
// {"t_ns":125868042355,"port":"0x3C9","value":12,"dir":"out","width":8,"device":"dac","frame":8716,"line":412}
std::string port_log_line(const BusEvent& e);

// A line read back; false for a line that is not one of the log's.
struct PortLogEntry {
  pc::PortAccess access;
  std::string device;
  std::uint64_t frame = 0;
  int line = 0;
};
bool parse_port_log_line(const std::string& text, PortLogEntry& out);

}  // namespace host
