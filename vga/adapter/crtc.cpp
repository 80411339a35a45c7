#include "vga/adapter/crtc.h"

#include "vga/adapter/sequencer.h"

namespace pc {

namespace {
constexpr std::uint8_t kProtect = 0x80;        // register 0x11 bit 7
constexpr std::uint8_t kLineCompare8 = 0x10;   // overflow bit 4 stays writable
constexpr std::int64_t kClock25 = 25'175'000;
constexpr std::int64_t kClock28 = 28'322'000;

int bit(std::uint8_t value, int n) { return (value >> n) & 1; }
}  // namespace

bool Crtc::write_data(std::uint8_t value) {
  if (index >= kCount) return false;
  if ((regs_[kRetraceEnd] & kProtect) && index <= kOverflow) {
    if (index != kOverflow) return false;
    value = static_cast<std::uint8_t>((regs_[kOverflow] & ~kLineCompare8) | (value & kLineCompare8));
  }
  regs_[index] = value;
  return index != kStartHigh && index != kStartLow;
}

int Crtc::address_shift() const {
  if (regs_[kUnderline] & 0x40) return 2;
  return (regs_[kModeControl] & 0x40) ? 0 : 1;
}

// Vertical counts carry bits 8 and 9 in the overflow register; the vertical
// total holds the line count minus 2, the display end the last line shown.
DisplayTiming Crtc::timing(std::uint8_t misc_output, const Sequencer& seq) const {
  const std::uint8_t o = regs_[kOverflow];
  DisplayTiming t;
  t.dot_hz = ((misc_output >> 2) & 0x03) == 1 ? kClock28 : kClock25;
  t.dots_per_line = static_cast<std::int64_t>(regs_[kHorizontalTotal] + 5) * seq.char_dots() * (seq.half_dot_clock() ? 2 : 1);
  t.total_lines = (regs_[kVerticalTotal] | bit(o, 0) << 8 | bit(o, 5) << 9) + 2;
  t.display_lines = (regs_[kDisplayEnd] | bit(o, 1) << 8 | bit(o, 6) << 9) + 1;
  t.retrace_start = regs_[kRetraceStart] | bit(o, 2) << 8 | bit(o, 7) << 9;
  // The retrace ends when the line counter's low 4 bits match register 0x11.
  const int span = ((regs_[kRetraceEnd] & 0x0F) - t.retrace_start) & 0x0F;
  t.retrace_end = t.retrace_start + (span == 0 ? 16 : span);
  t.lines_per_row = ((regs_[kMaxScanLine] & 0x1F) + 1) * ((regs_[kMaxScanLine] & 0x80) ? 2 : 1);
  t.chars_per_row = regs_[kHorizontalDisplayEnd] + 1;
  // Keep odd register values inside the frame so the beam always retraces.
  if (t.display_lines > t.total_lines) t.display_lines = t.total_lines;
  if (t.retrace_start >= t.total_lines) t.retrace_start = t.total_lines - 1;
  if (t.retrace_end > t.total_lines) t.retrace_end = t.total_lines;
  return t;
}

}  // namespace pc
