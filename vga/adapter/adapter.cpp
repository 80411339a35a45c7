/*
 * Emulates a VGA adapter attached to the machine's port bus and scheduler. A port write that can
 * change the picture first calls catch_up, so rows the beam has already passed keep the old state,
 * and a write to a timing register then calls retime. The beam's place is worked out from the time
 * since anchor_ at the timing's dot clock. Scheduler events at frame starts and retrace starts
 * begin a frame and then finish it: the rows left are drawn, drawing_ and shown_ are swapped, and
 * whole frames go to frame_sink. A row is redrawn only where its source or the memory it reads has
 * changed.
 */
#include "vga/adapter/adapter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/machine.h"
#include "vga/adapter/bios_modes.h"
#include "vga/adapter/ports.h"
#include "vga/adapter/raster.h"

namespace pc {

namespace {

using namespace vga_port;

constexpr std::uint32_t kWindowBytes = 0x10000;

}  // namespace

// Ports are mapped and the scheduler registered before mode 0x03 loads. shown_ is formatted like
// drawing_, and the copied sources give both buffers the same row count.
Vga::Vga(Machine& machine) : machine_(machine), clock_(machine.scheduler) {
  machine_.bus.map(kFirstPort, kLastPort, this);
  machine_.scheduler.add(this);
  load_mode(0x03);
  format_drawing();
  format_frame(shown_);
  shown_sources_ = drawing_sources_;
}

// The bus and scheduler hold this pointer, so it is removed from both before the object goes.
Vga::~Vga() {
  machine_.bus.unmap(this);
  machine_.scheduler.remove(this);
}

// ---- Beam ------------------------------------------------------------------

Vga::Beam Vga::beam_at(Nanos t) const {
  const std::int64_t dot = ticks_at(t - anchor_, timing_.dot_hz);
  const std::int64_t frame_dots = timing_.dots_per_line * timing_.total_lines;
  const std::int64_t in_frame = dot % frame_dots;
  return {dot / frame_dots, static_cast<int>(in_frame / timing_.dots_per_line),
          static_cast<int>(in_frame % timing_.dots_per_line)};
}

Nanos Vga::edge_time(std::int64_t frame, int line) const {
  // The inverse of beam_at: the time of the first dot of the given line.
  const std::int64_t dot = (frame * timing_.total_lines + line) * timing_.dots_per_line;
  return anchor_ + time_of_tick(dot, timing_.dot_hz);
}

// The first beam edge after `after`: its time in `at`, its kinds (edges
// that fall together) as the result.
int Vga::next_edge(Nanos after, Nanos& at) const {
  // A time before the anchor counts as the anchor's frame.
  const std::int64_t frame = beam_at(std::max(after, anchor_)).frame;
  at = kNever;
  int kinds = 0;
  // This frame and the next are both searched, so an edge after `after` is always found even when
  // `after` is past this frame's last edge.
  for (std::int64_t f = frame; f <= frame + 1; ++f) {
    const std::pair<int, Edge> edges[] = {
        {0, kFrameStart}, {timing_.retrace_start, kRetraceStart}, {timing_.retrace_end, kRetraceEnd}};
    for (const auto& [line, kind] : edges) {
      // A retrace that ends on the last line ends at the next frame's start.
      const Nanos t = line >= timing_.total_lines ? edge_time(f + 1, 0) : edge_time(f, line);
      // Only edges strictly later count, so an event already run at `after` is not repeated.
      if (t <= after) continue;
      if (t < at) {
        at = t;
        kinds = kind;
      } else if (t == at) {
        // Edges at the same time combine their kinds. For example, a retrace that ends on the last
        // line ends at the next frame start, giving kFrameStart | kRetraceEnd.
        kinds |= kind;
      }
    }
  }
  return kinds;
}

const Vga::Upcoming& Vga::upcoming() const {
  // The cache is keyed by last_event_; retime clears it by setting after to kNever.
  if (upcoming_.after != last_event_) {
    upcoming_.kinds = next_edge(last_event_, upcoming_.at);
    upcoming_.after = last_event_;
  }
  return upcoming_;
}

Nanos Vga::next_event() const { return upcoming().at; }

// Every edge due by now runs in time order. Setting last_event_ moves the cache on to the
// following edge. A retrace-end edge only moves time forward.
void Vga::run_event(Nanos now) {
  for (;;) {
    const Nanos at = upcoming().at;
    const int kinds = upcoming().kinds;
    if (at > now) break;
    last_event_ = at;
    if (kinds & kFrameStart) begin_frame();
    if (kinds & kRetraceStart) {
      finish_frame();
      ++retraces_;
    }
  }
}

std::int64_t Vga::active_dots() const {
  // Active dots per line, doubled at half dot clock. read uses it for the display-disabled bit.
  return static_cast<std::int64_t>(timing_.chars_per_row) * sequencer.char_dots() * (sequencer.half_dot_clock() ? 2 : 1);
}

bool Vga::in_retrace() const {
  const int line = beam_at(machine_.now()).line;
  return line >= timing_.retrace_start && line < timing_.retrace_end;
}

Nanos Vga::last_retrace_start() const {
  const Beam b = beam_at(machine_.now());
  // Before this frame's retrace start, the latest retrace began in the previous frame.
  const std::int64_t frame = b.line >= timing_.retrace_start ? b.frame : b.frame - 1;
  return edge_time(frame, timing_.retrace_start);
}

// New timing registers take effect at once; the beam keeps its place
// within the frame, so a mode change neither skips nor repeats a retrace.
void Vga::retime() {
  const DisplayTiming next = crtc.timing(misc_output, sequencer);
  const Nanos now = machine_.now();
  const Beam b = beam_at(now);
  // The line is clamped so the beam stays inside a frame that is now shorter.
  const std::int64_t line = std::min(b.line, next.total_lines - 1);
  if (next != timing_) {
    timing_ = next;
    const std::int64_t dot = std::min<std::int64_t>(b.dot, timing_.dots_per_line - 1);
    anchor_ = now - time_of_tick(line * timing_.dots_per_line + dot, timing_.dot_hz);
    // Edges before now are not replayed, and the scheduler is asked to pick up the moved next
    // edge.
    last_event_ = now;
    upcoming_.after = kNever;
    machine_.scheduler.reschedule();
  }
  const Geometry g = geometry();
  if (g.width != drawing_.active_width || g.rows != drawing_.active_height) {
    format_drawing();
    rows_done_ = std::min(drawing_.active_height, static_cast<int>(line) / g.lines_per_row);
  }
  row_lines_ = g.lines_per_row;
  // kAlways makes the next catch_up draw no matter how soon it comes.
  catch_up_from_ = kAlways;
}

// ---- Frames ----------------------------------------------------------------

// Frame size from the registers: 256-colour characters are four pixels,
// 16-colour characters eight; text modes show an empty screen of the same
// proportions. The border rows keep the whole frame in the active area's
// proportions.
Vga::Geometry Vga::geometry() const {
  const bool text = !graphics.graphics();
  const int lines_per_row = text ? 2 : timing_.lines_per_row;
  // In half pixels: a 256-colour character is 4 pixels, a 16-colour one 8.
  const int dots = timing_.chars_per_row * (text ? sequencer.char_dots() : attribute.eight_bit_pixels() ? 8 : 16);
  // In 256-colour modes 80 characters give 640 half pixels, which is 320 pixels.
  const int width = std::clamp(dots / 2, 1, 2048);
  const int rows = std::clamp(timing_.display_lines / lines_per_row, 1, 2048);
  // Border rows are kBorder × rows / width rounded to the nearest whole, so top and bottom borders
  // keep the side border's share of the frame.
  return {width, rows, (kBorder * rows + width / 2) / width, lines_per_row};
}

void Vga::format_frame(Frame& frame) const {
  const Geometry g = geometry();
  frame.active_x = kBorder;
  frame.active_y = g.border_rows;
  frame.active_width = g.width;
  frame.active_height = g.rows;
  frame.width = g.width + 2 * kBorder;
  frame.height = g.rows + 2 * g.border_rows;
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
}

void Vga::format_drawing() {
  format_frame(drawing_);
  // Empty sources make every row and border fail the sameness checks, so the next frame draws in
  // full.
  drawing_sources_ = Sources{};
  drawing_sources_.rows.resize(static_cast<std::size_t>(drawing_.active_height));
}

void Vga::begin_frame() {
  // The start address is taken once per frame, so a change made mid-frame shows from the next
  // frame.
  latched_start_ = crtc.start_address();
  rows_done_ = 0;
  catch_up_from_ = kAlways;
  const std::uint32_t border = dac.rgb(attribute.overscan());
  // The top border is refilled only when its colour changes; it covers the full width above the
  // active area.
  if (drawing_sources_.top == border) return;
  drawing_sources_.top = border;
  fill_pixels(drawing_.pixels.data(), drawing_.active_y * drawing_.width, border);
}

void Vga::finish_frame() {
  draw_rows(rows_done_, drawing_.active_height);
  rows_done_ = drawing_.active_height;
  draw_bottom_border();
  drawing_.time = machine_.now();
  // retraces_ is bumped only after finish_frame returns, hence the + 1.
  drawing_.number = retraces_ + 1;
  std::swap(drawing_, shown_);
  std::swap(drawing_sources_, shown_sources_);
  // After the swap drawing_ holds the previous shown frame, which may be in an older format.
  if (drawing_.width != shown_.width || drawing_.height != shown_.height) format_drawing();
  // Only a frame drawn since the retrace before it is whole.
  const bool whole = drawing && drawing_at_retrace_;
  drawing_at_retrace_ = drawing;
  if (frame_sink && whole) frame_sink(shown_);
}

const Frame& Vga::draw_frame_now() {
  // Clearing every row source forces a full redraw, side borders included, outside the beam's
  // schedule.
  drawing_sources_.rows.assign(drawing_sources_.rows.size(), RowSource{});
  drawing_sources_.top = drawing_sources_.bottom = kNoColour;
  begin_frame();
  draw_rows(0, drawing_.active_height);
  draw_bottom_border();
  return drawing_;
}

void Vga::draw_bottom_border() {
  const int bottom = drawing_.active_y + drawing_.active_height;
  const std::uint32_t border = dac.rgb(attribute.overscan());
  if (drawing_sources_.bottom == border) return;
  drawing_sources_.bottom = border;
  fill_pixels(&drawing_.pixels[static_cast<std::size_t>(bottom) * drawing_.width],
              (drawing_.height - bottom) * drawing_.width, border);
}

void Vga::draw_due_rows() {
  const Nanos now = clock_.now();
  const Beam b = beam_at(now);
  int due = drawing_.active_height;
  if (b.line < timing_.display_lines) due = std::min(due, b.line / row_lines_ + 1);
  if (due > rows_done_) {
    draw_rows(rows_done_, due);
    rows_done_ = due;
  }
  // Nothing more is due until the beam begins the next undrawn row, or the
  // next frame once every row is drawn.
  catch_up_from_ = rows_done_ < drawing_.active_height ? edge_time(b.frame, rows_done_ * row_lines_)
                                                       : edge_time(b.frame + 1, 0);
}

void Vga::draw_rows(int first, int end) {
  // With drawing off nothing is drawn, though callers still count the rows as done.
  if (!drawing) return;
  for (int row = first; row < end; ++row) draw_row(row);
}

void Vga::draw_row(int row) {
  RowSource source;
  source.border = dac.rgb(attribute.overscan());
  // With the palette address source off the attribute controller sends
  // the overscan colour everywhere; a sequencer screen-off sends black.
  if (sequencer.screen_off() || !graphics.graphics()) {
    // Text modes are drawn as black.
    source.kind = RowSource::kBlack;
  } else if (!attribute.display_on()) {
    source.kind = RowSource::kBorder;
  } else {
    source.counter = latched_start_ + static_cast<std::uint32_t>(row * crtc.row_pitch());
    source.shift = crtc.address_shift();
    source.pel_mask = dac.pel_mask;
    if (attribute.eight_bit_pixels()) {
      source.kind = RowSource::kColours256;
      source.palette = dac.version();
    } else {
      source.kind = RowSource::kColours16;
      source.palette = palette16().serial;
    }
  }
  const int width = drawing_.active_width;
  RowSource& drawn = drawing_sources_.rows[static_cast<std::size_t>(row)];
  const bool same = drawn.same_input(source);
  const std::uint64_t drawn_stamp = drawn.memory_stamp;
  // An unchanged source ends here only for kinds ordered before kColours256; 256-colour rows go on
  // to check memory.
  if (same && source.kind < RowSource::kColours256) return;
  // The stamp is taken before drawing so that later stores show up as changes next time.
  source.memory_stamp = memory.stamp();
  drawn = source;

  const auto border = static_cast<std::uint32_t>(source.border);
  const auto row_counter = static_cast<std::uint32_t>(source.counter);
  const auto shift = static_cast<int>(source.shift);
  std::uint32_t* out = &drawing_.pixels[static_cast<std::size_t>(drawing_.active_y + row) * drawing_.width];
  // Side borders are repainted only when the source changed.
  if (!same) {
    fill_pixels(out, drawing_.active_x, border);
    fill_pixels(out + drawing_.active_x + width, drawing_.width - drawing_.active_x - width, border);
  }
  out += drawing_.active_x;
  if (source.kind == RowSource::kBlack) return fill_pixels(out, width, 0);
  if (source.kind == RowSource::kBorder) return fill_pixels(out, width, border);

  const bool colours256 = source.kind == RowSource::kColours256;
  const int dots = colours256 ? 4 : 8;  // pixels per character
  const int chars = width / dots;
  std::array<std::uint32_t, 256> masked;
  const std::uint32_t* lut = dac.rgb_table();
  // A pel mask other than 0xFF is applied through a temporary masked copy of the table; 0xFF uses
  // the DAC's own table.
  if (colours256 && dac.pel_mask != 0xFF) {
    for (int i = 0; i < 256; ++i) masked[i] = dac.rgb(i & dac.pel_mask);
    lut = masked.data();
  }
  const auto draw_chars = [&](int c, int n) {
    const std::uint32_t counter = row_counter + static_cast<std::uint32_t>(c);
    if (colours256) return render_row_256(memory, counter, shift, n, lut, out + c * dots);
    render_row_16(memory, counter, shift, n, palette16_.pairs, out + c * dots);
  };
  if (!same) return draw_chars(0, chars);
  // Same source as when drawn: only the characters in blocks of memory
  // stored to since are drawn again.
  int changed_from = -1;
  for (int c = 0; c < chars;) {
    const std::uint32_t address =
        ((row_counter + static_cast<std::uint32_t>(c)) << shift) & (VideoMemory::kPlaneBytes - 1);
    const std::uint32_t to_block_end = VideoMemory::kBlockBytes - (address & (VideoMemory::kBlockBytes - 1));
    // n is the number of characters up to the end of the current memory block, rounded up: with 10
    // bytes left and shift 2, (10 + 3) >> 2 gives 3.
    const int n = std::min(chars - c, static_cast<int>((to_block_end + (1u << shift) - 1) >> shift));
    // Runs of characters in changed blocks are merged, so each run is drawn with one call.
    if (!memory.block_changed_since(address, drawn_stamp)) {
      if (changed_from >= 0) draw_chars(changed_from, c - changed_from);
      changed_from = -1;
    } else if (changed_from < 0) {
      changed_from = c;
    }
    c += n;
  }
  if (changed_from >= 0) draw_chars(changed_from, chars - changed_from);
}

const Vga::Palette16& Vga::palette16() {
  Palette16& p = palette16_;
  // The 16-colour table is rebuilt only when the DAC, the attribute registers or the pel mask has
  // changed.
  if (p.dac_version == dac.version() && p.attribute_version == attribute.version() && p.pel_mask == dac.pel_mask)
    return p;
  p.dac_version = dac.version();
  p.attribute_version = attribute.version();
  p.pel_mask = dac.pel_mask;
  std::array<std::uint32_t, 16> lut16;
  for (int v = 0; v < 16; ++v) lut16[v] = dac.rgb(attribute.dac_index(v) & dac.pel_mask);
  // serial moves only when the colours really differ, so a register rewrite with the same colours
  // does not force rows to redraw.
  if (lut16 != p.lut16) {
    p.lut16 = lut16;
    make_pixel_pairs(lut16.data(), p.pairs);
    ++p.serial;
  }
  return p;
}

// ---- BIOS ------------------------------------------------------------------

void Vga::load_mode(std::uint8_t mode) {
  const ModeRegisters* regs = standard_mode(mode);
  // An unknown mode changes nothing.
  if (regs == nullptr) return;
  misc_output = regs->misc_output;
  sequencer.regs = regs->sequencer;
  crtc.load(regs->crtc);
  graphics.regs = regs->graphics;
  attribute.load(regs->attribute);
  attribute.reset_flip_flop();
  attribute.set_display_on();
  dac.pel_mask = 0xFF;
  load_default_palette(dac, mode);
  memory.clear();
  retime();
}

void Vga::bios_set_mode(std::uint8_t mode) {
  // The mode is checked before catch_up, so an unknown mode leaves the drawing as it was.
  if (standard_mode(mode) == nullptr) return;
  catch_up();
  load_mode(mode);
}

// ---- Ports -----------------------------------------------------------------

void Vga::write_attribute(std::uint8_t value) {
  // Worked out before the write, with the index as it stands while this byte is data for it.
  const bool mode_control = attribute.expects_data() && (attribute.read_index() & 0x1F) == AttributeController::kModeControl;
  catch_up();
  attribute.write(value);
  if (mode_control) retime();
}

void Vga::write(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kAttribute: return write_attribute(value);
    case kMiscOutput:
      catch_up();
      misc_output = value;
      return retime();
    // Index writes change nothing on screen, so they skip the catch-up.
    case kSequencerIndex: sequencer.index = value; return;
    case kSequencerData:
      // Only the clocking mode register changes timing and needs a catch-up and retime.
      if (sequencer.index == Sequencer::kClockingMode) catch_up();
      sequencer.write_data(value);
      if (sequencer.index == Sequencer::kClockingMode) retime();
      return;
    case kPelMask:
      catch_up();
      dac.pel_mask = value;
      return;
    case kDacReadIndex: dac.read_index(value); return;
    case kDacWriteIndex: dac.write_index(value); return;
    case kDacData:
      catch_up();
      dac.write_data(value);
      return;
    case kGraphicsIndex: graphics.index = value; return;
    case kGraphicsData:
      if (graphics.index == GraphicsController::kMiscellaneous) catch_up();
      graphics.write_data(value);
      if (graphics.index == GraphicsController::kMiscellaneous) retime();
      return;
    case kCrtcIndex: crtc.index = value; return;
    case kCrtcData:
      catch_up();
      // retime runs only when write_data reports a change.
      if (crtc.write_data(value)) retime();
      return;
    default: return;  // feature control and unknown ports
  }
}

// Each colour component lands at its own time, drawing the rows the beam
// has passed first, exactly as byte by byte.
bool Vga::write_string(std::uint16_t port, const std::uint8_t* src, std::size_t count, Scheduler& clock, Nanos step) {
  // Other ports return false so the caller handles the string itself.
  if (port != kDacData) return false;
  for (std::size_t i = 0; i < count; ++i) {
    // Each byte is moved on by step before its catch-up, so rows the beam passes between bytes
    // show the palette as it was then.
    clock.skip_to(clock.now() + step);
    catch_up();
    dac.write_data(src[i]);
  }
  return true;
}

std::uint8_t Vga::read(std::uint16_t port) {
  switch (port) {
    case kAttribute: return attribute.read_index();
    case kAttributeRead: return attribute.read_data();
    // Reads of misc output go through kMiscRead; this port gives 0.
    case kMiscOutput: return 0x00;
    case kSequencerIndex: return sequencer.index;
    case kSequencerData: return sequencer.read_data();
    case kPelMask: return dac.pel_mask;
    case kDacReadIndex: return dac.state();
    case kDacWriteIndex: return dac.current_write_index();
    case kDacData: return dac.read_data();
    case kMiscRead: return misc_output;
    case kGraphicsIndex: return graphics.index;
    case kGraphicsData: return graphics.read_data();
    case kCrtcIndex: return crtc.index;
    case kCrtcData: return crtc.read_data();
    case kInputStatus1: {
      // Reading input status resets the attribute flip-flop, as on the VGA.
      attribute.reset_flip_flop();
      const Beam b = beam_at(machine_.now());
      std::uint8_t status = 0;
      if (b.line >= timing_.retrace_start && b.line < timing_.retrace_end) status |= kVerticalRetrace;
      // The display is reported disabled in blanking lines or past the active dots of a line.
      if (b.line >= timing_.display_lines || b.dot >= active_dots()) status |= kDisplayDisabled;
      return status;
    }
    default: return 0xFF;
  }
}

// ---- CPU window ------------------------------------------------------------

// The window at 0xA0000 exists while the graphics controller maps memory
// there (A0000 for 64 or 128 KB); text modes map it elsewhere.
bool Vga::decode_window(std::uint32_t offset, std::uint32_t& address) const {
  // Memory map values 0 and 1 place memory at A0000; only the first 64 KB is decoded.
  if (offset >= kWindowBytes || graphics.memory_map() > 1) return false;
  address = offset;
  return true;
}

// Chain-4 picks the plane with the address's low two bits and keeps the
// address whole, so mode 0x13 uses every fourth byte of each plane.
void Vga::window_write(std::uint32_t offset, std::uint8_t value) {
  std::uint32_t address;
  if (!decode_window(offset, address)) return;
  if (sequencer.chain4()) {
    const int plane = static_cast<int>(address & 3);
    // Address 0x1235 goes to plane 1 at plane address 0x1234, and only if the map mask enables
    // plane 1.
    if (sequencer.map_mask() & (1 << plane)) memory.write_plane(plane, address & ~3u, value, graphics);
    return;
  }
  memory.write(address, value, sequencer.map_mask(), graphics);
}

void Vga::window_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) {
  std::uint32_t address;
  if (!decode_window(offset, address)) return;
  // A block that runs past the window is cut at its end.
  count = std::min<std::size_t>(count, kWindowBytes - offset);
  if (!graphics.writes_whole_bytes()) {
    for (std::size_t i = 0; i < count; ++i) window_write(offset + static_cast<std::uint32_t>(i), src[i]);
    return;
  }
  // Without rotation, logical function or bit mask the latches play no part.
  memory.write_run(address, src, count, sequencer.map_mask(), graphics, sequencer.chain4());
}

std::uint8_t Vga::window_read(std::uint32_t offset) {
  std::uint32_t address;
  if (!decode_window(offset, address)) return 0xFF;
  // Reads follow the same chain-4 plane choice as writes.
  if (sequencer.chain4()) return memory.read_plane(static_cast<int>(address & 3), address & ~3u);
  return memory.read(address, graphics);
}

}  // namespace pc
