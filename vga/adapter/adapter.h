// The VGA adapter model: plane memory, sequencer, graphics controller, DAC,
// attribute controller, CRTC, and the beam that scans it all out. Timing
// and geometry come from the registers; each finished frame goes to
// `frame_sink` at the start of the vertical retrace. The picture is kept
// per row of pixels: a change shows from the first row the beam has not
// begun. Text mode shows an empty screen; line compare and pixel panning
// are not modelled (the show uses neither).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "platform/video_adapter.h"
#include "vga/adapter/attribute_controller.h"
#include "vga/adapter/crtc.h"
#include "vga/adapter/dac.h"
#include "vga/adapter/frame.h"
#include "vga/adapter/graphics_controller.h"
#include "vga/adapter/raster.h"
#include "vga/adapter/sequencer.h"
#include "vga/adapter/video_memory.h"

namespace pc {

class Machine;

class Vga : public PortDevice, public TimedDevice, public VideoAdapter {
 public:
  static constexpr int kBorder = 8;  // border pixels left and right

  explicit Vga(Machine& machine);
  ~Vga() override;
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // BIOS mode set (0x13, 0x0D, 3): standard registers, default palette,
  // cleared memory. Other modes are ignored.
  void bios_set_mode(std::uint8_t mode) override;

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;
  // DAC data strings (palette uploads).
  bool write_string(std::uint16_t port, const std::uint8_t* src, std::size_t count, Scheduler& clock,
                    Nanos step) override;
  Nanos next_event() const override;
  void run_event(Nanos now) override;

  // The 64 KB CPU window at linear 0xA0000, through the plane logic.
  void window_write(std::uint32_t offset, std::uint8_t value) override;
  std::uint8_t window_read(std::uint32_t offset) override;
  void window_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) override;
  std::uint64_t retraces() const override { return retraces_; }

  bool in_retrace() const;
  const DisplayTiming& timing() const { return timing_; }
  // Where the beam is at time `t` (now, or any time since the timing last
  // changed): its scan line in the frame (0: the first displayed line) and
  // its master clock dot within the line.
  struct ScanPosition {
    int line;
    int dot;
  };
  ScanPosition scan_position(Nanos t) const {
    const Beam b = beam_at(t);
    return {b.line, b.dot};
  }
  // Dots of a line the display shows; the rest of the line is blanking.
  std::int64_t active_dots() const;
  // Virtual time at which the latest retrace at or before now began.
  Nanos last_retrace_start() const;
  // The last finished frame: what the monitor shows now.
  const Frame& shown_frame() const { return shown_; }
  // Draws the whole current frame at once from the present state into the
  // frame being built (stills and benchmarks); returns it.
  const Frame& draw_frame_now();

  // Gets each frame drawn from the retrace before it to its own.
  std::function<void(const Frame&)> frame_sink;
  // Off, the beam keeps its timing and frames still end, but no pixel is
  // drawn and no frame goes to the sink: a host running ahead to a start
  // point skips the work. Turned on, the frame in progress still stays in:
  // the first out ends at the second retrace after.
  bool drawing = true;

  // The chip's units, open for inspection by tests.
  Sequencer sequencer;
  GraphicsController graphics;
  AttributeController attribute;
  Dac dac;
  Crtc crtc;
  VideoMemory memory;
  std::uint8_t misc_output = 0x67;

 private:
  struct Beam {
    std::int64_t frame;  // frames since the anchor
    int line;            // scan line within the frame
    int dot;             // master clock within the line
  };
  struct Geometry {
    int width;        // active pixels per row
    int rows;         // active rows
    int border_rows;  // above and below
    int lines_per_row;
  };
  enum Edge : int { kFrameStart = 1, kRetraceStart = 2, kRetraceEnd = 4 };
  // What one row of a frame was drawn from. A row whose source is the same
  // as when its pixels were drawn, with no store since into the memory it
  // shows, already holds its picture and is not drawn again.
  // Fields are 64 bits wide so that a comparison loads each as it was stored.
  struct RowSource {
    enum Kind : std::int64_t { kUndrawn, kBlack, kBorder, kColours256, kColours16 } kind = kUndrawn;
    std::uint64_t border = 0;
    std::uint64_t counter = 0;
    std::int64_t shift = 0;
    // The DAC's version (256 colours) or the 16-colour palette's serial.
    std::uint64_t palette = 0;
    std::uint64_t pel_mask = 0;
    std::uint64_t memory_stamp = 0;  // the memory's stamp when drawn
    bool same_input(const RowSource& o) const {
      return kind == o.kind && border == o.border && counter == o.counter && shift == o.shift &&
             palette == o.palette && pel_mask == o.pel_mask;
    }
  };

  Beam beam_at(Nanos t) const;
  Nanos edge_time(std::int64_t frame, int line) const;
  int next_edge(Nanos after, Nanos& at) const;
  // The first edge after last_event_, kept until either changes: the
  // scheduler asks for it at every port access.
  struct Upcoming {
    Nanos after = kNever;  // kNever: to be computed
    Nanos at = kNever;
    int kinds = 0;
  };
  const Upcoming& upcoming() const;
  void retime();
  void load_mode(std::uint8_t mode);
  void begin_frame();
  void finish_frame();
  Geometry geometry() const;
  void format_frame(Frame& frame) const;
  void format_drawing();
  // Draws the rows the beam has begun to scan, with the state they were
  // scanned with; called before every change that alters the picture.
  void catch_up() {
    if (clock_.now() >= catch_up_from_) draw_due_rows();
  }
  void draw_due_rows();
  void draw_rows(int first, int end);
  void draw_row(int row);
  void draw_bottom_border();
  bool decode_window(std::uint32_t offset, std::uint32_t& address) const;
  void write_attribute(std::uint8_t value);

  Machine& machine_;
  const Scheduler& clock_;
  std::uint64_t retraces_ = 0;
  bool drawing_at_retrace_ = true;  // `drawing` when the last retrace began
  DisplayTiming timing_;
  Nanos anchor_ = 0;        // a time at which line 0 of a frame began
  Nanos last_event_ = -1;   // latest edge handled
  mutable Upcoming upcoming_;
  std::uint16_t latched_start_ = 0;  // start address taken at frame start
  int rows_done_ = 0;       // rows of the current frame already drawn
  // catch_up has nothing to draw before this time (kAlways: not known).
  static constexpr Nanos kAlways = std::numeric_limits<Nanos>::min();
  Nanos catch_up_from_ = kAlways;
  int row_lines_ = 2;       // scan lines per row of the frame
  // The 16-colour palette as the attribute controller and DAC make it,
  // rebuilt when either changes.
  struct Palette16 {
    std::uint64_t dac_version = ~std::uint64_t{0};
    std::uint64_t attribute_version = 0;
    std::uint8_t pel_mask = 0;
    std::array<std::uint32_t, 16> lut16{};
    PixelPairs pairs{};
    std::uint64_t serial = 0;  // counts the changes of lut16
  };
  const Palette16& palette16();
  Palette16 palette16_;

  Frame drawing_;
  Frame shown_;
  // What a frame's pixels were drawn from: each row, and the colours of the
  // border above and below (kNoColour: not drawn).
  static constexpr std::uint64_t kNoColour = ~std::uint64_t{0};
  struct Sources {
    std::vector<RowSource> rows;
    std::uint64_t top = kNoColour;
    std::uint64_t bottom = kNoColour;
  };
  Sources drawing_sources_;  // of drawing_
  Sources shown_sources_;
};

}  // namespace pc
