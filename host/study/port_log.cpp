/*
 * Turns bus events into one-line JSON records for the port log and reads such lines back.
 * PortLogWriter formats each access straight into its own string buffer, skipping interrupts. It
 * passes the buffer to the file once it reaches 64 KiB, and again in finish. The first write error
 * is kept, and output after it is discarded. parse_port_log_line finds keys by text in the
 * writer's own layout; it is not a general JSON reader.
 */
#include "host/study/port_log.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace host {

namespace {

char* append(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

template <typename Number>
char* append_number(char* p, Number n) {
  // 24 characters hold any 64-bit integer in decimal, sign included; the caller's buffer must have
  // that room.
  return std::to_chars(p, p + 24, n).ptr;
}

// The line into `p` (room for kLineBytes); returns its end.
char* format_line(char* p, const BusEvent& e) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  p = append(p, "{\"t_ns\":");
  p = append_number(p, e.t);
  p = append(p, ",\"port\":\"0x");
  bool digits = false;
  // Hex digits from the top nibble down, leading zeros skipped but the last always written, so
  // port 0x3C9 prints as 3C9 and port 0 as 0.
  for (int shift = 12; shift >= 0; shift -= 4) {
    const int nibble = (e.port >> shift) & 15;
    if (nibble == 0 && !digits && shift > 0) continue;
    digits = true;
    *p++ = kHex[nibble];
  }
  p = append(p, "\",\"value\":");
  p = append_number(p, e.value);
  // Anything that is not an in is written as out.
  p = append(p, e.kind == BusEvent::in ? ",\"dir\":\"in\",\"width\":" : ",\"dir\":\"out\",\"width\":");
  p = append(p, e.word ? "16" : "8");
  p = append(p, ",\"device\":\"");
  p = append(p, device_name(e.device));
  p = append(p, "\",\"frame\":");
  p = append_number(p, e.frame);
  p = append(p, ",\"line\":");
  p = append_number(p, e.line);
  *p++ = '}';
  return p;
}

// The text after "\"key\":" in `line`, or an empty view.
std::string_view field(std::string_view line, std::string_view key) {
  std::string quoted(1, '"');
  quoted.append(key).append("\":");
  const auto at = line.find(quoted);
  if (at == std::string_view::npos) return {};
  line.remove_prefix(at + quoted.size());
  // The value runs to the next comma or closing brace, so a quoted value holding either would be
  // cut short there.
  return line.substr(0, line.find_first_of(",}"));
}

template <typename Number>
bool number_field(std::string_view line, std::string_view key, Number& out, int base = 10) {
  const std::string_view text = field(line, key);
  // Succeeds when from_chars reads a number at the start of the text; characters after it are not
  // checked.
  return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), out, base).ec == std::errc{};
}

std::string_view string_field(std::string_view line, std::string_view key) {
  std::string_view text = field(line, key);
  // A string value must be quoted at both ends; the quotes are stripped.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return {};
  return text.substr(1, text.size() - 2);
}

}  // namespace

void PortLogWriter::event(const BusEvent& e) {
  if (e.kind == BusEvent::irq) return;
  const std::size_t at = buffer_.size();
  // The buffer first grows by the longest line so format_line can write raw characters, then
  // shrinks to where the line really ended. The constructor's reserve of kBufferBytes plus one
  // line covers this, since the buffer is below kBufferBytes on entry.
  buffer_.resize(at + kPortLogLineBytes);
  char* end = format_line(buffer_.data() + at, e);
  *end++ = '\n';
  buffer_.resize(static_cast<std::size_t>(end - buffer_.data()));
  ++lines_;
  if (buffer_.size() >= kBufferBytes) write_buffer();
}

// After a failed write the rest is dropped: the first failure is reported.
void PortLogWriter::write_buffer() {
  if (error_ == 0 && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
    // EIO is used when fwrite leaves errno at 0, so a failure always leaves error_ nonzero.
    error_ = errno != 0 ? errno : EIO;
  }
  buffer_.clear();
}

bool PortLogWriter::finish() {
  write_buffer();
  // The flush runs only with no earlier error, so error() keeps the first failure.
  if (error_ == 0 && std::fflush(out_) != 0) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

std::string port_log_line(const BusEvent& e) {
  char line[kPortLogLineBytes];
  // The same formatter as the file's lines, without the line break.
  return std::string(line, format_line(line, e));
}

bool parse_port_log_line(const std::string& text, PortLogEntry& out) {
  const std::string_view line = text;
  std::string_view port = string_field(line, "port");
  const std::string_view dir = string_field(line, "dir");
  int width = 0;
  // Every field but device must be present and readable; a missing device leaves out.device empty.
  if (port.substr(0, 2) != "0x" || !number_field(line, "t_ns", out.access.t) ||
      !number_field(line, "value", out.access.value) || !number_field(line, "width", width) ||
      !number_field(line, "frame", out.frame) || !number_field(line, "line", out.line) || (dir != "in" && dir != "out")) {
    return false;
  }
  port.remove_prefix(2);
  // The port is read as hex after its 0x; a value too large for 16 bits fails.
  if (std::from_chars(port.data(), port.data() + port.size(), out.access.port, 16).ec != std::errc{}) return false;
  out.access.write = dir == "out";
  // Any width other than 16 is read back as a byte access.
  out.access.word = width == 16;
  out.device = std::string(string_field(line, "device"));
  return true;
}

}  // namespace host
