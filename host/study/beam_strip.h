// The beam strip: what the hardware was made to do while the beam drew one
// frame, drawn against the frame's scan lines. Each port access and
// interrupt sits where the beam was when it came (the line down, the dot
// across it); beside them the accesses read as what they do: a palette
// upload, a start-address change, a timer reload, an interrupt and its end.
// A frame's accesses are those from the retrace that began it to the
// retrace that ends it, so the strip starts at the retrace of the frame
// before. Pixels into a buffer, no image library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/study/bus_tap.h"

namespace host {

// The beam's timing as the strip needs it.
struct BeamTiming {
  int total_lines = 449;
  int display_lines = 400;
  int retrace_start = 412;
  int retrace_end = 414;
  int dots_per_line = 800;
  int active_dots = 640;
  std::int64_t dot_hz = 25'175'000;
  int rows() const { return total_lines; }
  // The strip's row for a scan line: row 0 is the retrace's first line of
  // the frame before, then the lines round to this frame's retrace.
  int row_of(int line) const { return line >= retrace_start ? line - retrace_start : line + total_lines - retrace_start; }
  // Virtual time of one line.
  double line_ns() const { return 1e9 * dots_per_line / static_cast<double>(dot_hz); }
};
BeamTiming beam_timing(const pc::Vga& vga);

// An access read as what it makes the hardware do.
struct BeamMark {
  enum Kind : std::uint8_t { dac_upload, start_address, timer_reload, interrupt, end_of_interrupt };
  Kind kind;
  pc::Nanos t = 0;      // its first access (or the interrupt)
  pc::Nanos end_t = 0;  // its last access
  int row = 0;          // the strip's rows of the first and the last access
  int last_row = 0;
  // dac_upload: the first colour index (-1: an upload begun before the
  // frame); start_address: the address; timer_reload: the count written;
  // interrupt and end_of_interrupt: the line (-1: a non-specific end).
  int value = 0;
  int count = 0;  // dac_upload: colours written (bytes / 3, rounded up)
};
inline constexpr int kBeamMarkKinds = 5;

struct BeamStrip {
  std::uint64_t frame = 0;
  BeamTiming timing;
  std::vector<BusEvent> events;  // the frame's accesses and interrupts, in time order
  std::vector<BeamMark> marks;   // in time order
  // The marks of one kind.
  std::vector<BeamMark> of_kind(BeamMark::Kind kind) const;
  // What the frame's events add up to: accesses by device, interrupts by
  // line, palette uploads and the colours they wrote.
  struct Counts {
    std::array<int, kDeviceCount> writes{};
    std::array<int, kDeviceCount> reads{};
    std::array<int, 16> interrupts{};
    int palette_uploads = 0;
    int colours = 0;
  };
  Counts counts() const;
};

// The strip of `frame` from the accesses and interrupts in `events` (any
// span holding those of the frame, in time order).
BeamStrip make_beam_strip(const std::vector<BusEvent>& events, std::uint64_t frame, const BeamTiming& timing);

// The frame shown at 4:3 beside its strip, with the legend; `title` heads it.
Picture draw_beam_picture(const pc::Frame& frame, const BeamStrip& strip, const std::string& title);
// The strip alone, with its columns and legend (the web page's study view).
Picture draw_beam_strip(const BeamStrip& strip);

// Keeps the bus events it hears, for the strip of a frame among them.
class BeamRecorder final : public BusListener {
 public:
  void event(const BusEvent& e) override { events_.push_back(e); }
  BeamStrip strip(std::uint64_t frame, const BeamTiming& timing) const {
    return make_beam_strip(events_, frame, timing);
  }
  void clear() { events_.clear(); }

 private:
  std::vector<BusEvent> events_;
};

// Device colours, shared with the timeline.
std::uint32_t device_colour(Device d);
// The colour of an interrupt line.
std::uint32_t irq_colour(int irq);

}  // namespace host
