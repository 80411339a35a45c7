/*
 * Turns one frame's port accesses into a picture of where the beam was when each came.
 * make_beam_strip keeps the events of one frame, and MarkReader groups them into marks: palette
 * uploads, start-address changes, timer reloads, interrupts and ends of interrupt. The drawing
 * code places the scan lines as rows of a strip with each access at its dot in the line, one
 * column per mark kind beside it, and a legend of counts. draw_beam_picture adds the frame itself
 * beside the strip; draw_beam_strip draws the strip alone.
 */
#include "host/study/beam_strip.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/study/canvas.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "vga/adapter/adapter.h"
#include "vga/adapter/ports.h"

namespace host {

namespace {

using namespace vga_port;

// Accesses this close belong to one change (the two bytes of a count or an
// address).
constexpr pc::Nanos kPairGap = 3 * pc::Board::kIoTime;
// The CRTC register indices whose writes crtc() folds into one start address.
constexpr std::uint8_t kStartHighIndex = 0x0C;
constexpr std::uint8_t kStartLowIndex = 0x0D;
// Ports from kChannel0 up to this one count as timer count writes; higher timer ports are ignored.
constexpr std::uint16_t kLastTimerCount = pc::Pit::kChannel0 + 2;

// Reads the frame's accesses as marks, in order.
class MarkReader {
 public:
  // Holds references to the mark list it fills and to the timing; both must outlive the reader.
  MarkReader(std::vector<BeamMark>& marks, const BeamTiming& timing) : marks_(marks), timing_(timing) {}

  void read(const BusEvent& e) {
    // An interrupt event's port holds its line, kept as the mark's value. Reads of any kind add no
    // mark.
    if (e.kind == BusEvent::irq) return add(BeamMark::interrupt, e, e.port);
    if (e.kind != BusEvent::out) return;
    switch (e.device) {
      case Device::dac: return dac(e);
      case Device::crtc: return crtc(e);
      case Device::timer: return timer(e);
      case Device::pic: return pic(e);
      default: return;
    }
  }

 private:
  void add(BeamMark::Kind kind, const BusEvent& e, int value) {
    const int row = timing_.row_of(e.line);
    // A new mark starts and ends at the same access and row, with count 0 until an upload sets it.
    marks_.push_back({kind, e.t, e.t, row, row, value, 0});
  }
  void extend(BeamMark& mark, const BusEvent& e) {
    mark.end_t = e.t;
    mark.last_row = timing_.row_of(e.line);
  }
  // The latest mark of `kind` when its last access was within kPairGap.
  BeamMark* recent(BeamMark::Kind kind, const BusEvent& e) {
    // Only the latest mark of the kind is considered: with accesses 2·kIoTime apart a second write
    // joins it, while 4·kIoTime apart it starts a new mark.
    for (auto m = marks_.rbegin(); m != marks_.rend(); ++m) {
      if (m->kind == kind) return e.t - m->end_t <= kPairGap ? &*m : nullptr;
    }
    return nullptr;
  }

  // An upload runs from a write index to the last colour byte before the
  // next index.
  void dac(const BusEvent& e) {
    // A write index opens a new upload whose value is the first colour; a data write with no open
    // upload starts one with value −1. upload_ is an index, not a pointer, because push_back can
    // move the marks.
    if (e.port == kDacWriteIndex) {
      add(BeamMark::dac_upload, e, e.value & 0xFF);
      upload_ = marks_.size() - 1;
      bytes_ = 0;
    } else if (e.port == kDacData) {
      if (upload_ == kNone) {
        add(BeamMark::dac_upload, e, -1);
        upload_ = marks_.size() - 1;
        bytes_ = 0;
      }
      BeamMark& m = marks_[upload_];
      extend(m, e);
      // Colours are counted by rounding bytes up to whole triples: 4 bytes give (4+2)/3 = 2, 3
      // bytes give 1.
      m.count = (++bytes_ + 2) / 3;
    } else if (e.port == kDacReadIndex) {
      // After a read index, the next data write starts a fresh upload.
      upload_ = kNone;
    }
  }

  void crtc(const BusEvent& e) {
    std::uint8_t value = static_cast<std::uint8_t>(e.value);
    // A byte write to the index port only selects the register; a word write also carries the data
    // byte in its high half.
    if (e.port == kCrtcIndex) {
      index_ = static_cast<std::uint8_t>(e.value);
      if (!e.word) return;
      value = static_cast<std::uint8_t>(e.value >> 8);
    }
    if (index_ != kStartHighIndex && index_ != kStartLowIndex) return;
    // The written byte replaces one half of the running address: with start_ 0x1234, a high write
    // of 0x56 gives 0x5634. start_ carries over between changes, so a lone low write keeps the
    // earlier high byte.
    start_ = index_ == kStartHighIndex ? (start_ & 0x00FF) | (value << 8) : (start_ & 0xFF00) | value;
    // A high and a low write within kPairGap make one mark whose value is the final address.
    BeamMark* m = recent(BeamMark::start_address, e);
    if (m == nullptr) {
      add(BeamMark::start_address, e, start_);
    } else {
      extend(*m, e);
      m->value = start_;
    }
  }

  void timer(const BusEvent& e) {
    if (e.port < pc::Pit::kChannel0 || e.port > kLastTimerCount) return;
    BeamMark* m = recent(BeamMark::timer_reload, e);
    // The first byte is the count's low byte; a second within kPairGap supplies the high byte, so
    // 0x9C then 0x2E give 0x2E9C.
    if (m == nullptr) return add(BeamMark::timer_reload, e, e.value & 0xFF);
    extend(*m, e);
    m->value |= (e.value & 0xFF) << 8;
  }

  void pic(const BusEvent& e) {
    if (e.port != pc::PicPair::kPrimaryCommand && e.port != pc::PicPair::kSecondaryCommand) return;
    // The secondary controller's lines are numbered from 8.
    const int base = e.port == pc::PicPair::kPrimaryCommand ? 0 : 8;
    // A non-specific end of interrupt names no line, so its value is −1.
    if (e.value == pc::PicPair::kEndOfInterrupt) return add(BeamMark::end_of_interrupt, e, -1);
    if ((e.value & 0xF8) == 0x60) add(BeamMark::end_of_interrupt, e, base + (e.value & 7));  // specific
  }

  // Marks "no upload open" in upload_.
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::vector<BeamMark>& marks_;
  const BeamTiming& timing_;
  std::size_t upload_ = kNone;
  int bytes_ = 0;
  std::uint8_t index_ = 0;
  int start_ = 0;
};

// ---- Drawing ---------------------------------------------------------------

constexpr std::uint32_t kBackground = 0x101018;
constexpr std::uint32_t kText = 0xE8E8E8;
constexpr std::uint32_t kDimText = 0x9090A0;
constexpr std::uint32_t kRetraceColour = 0xC02020;
constexpr std::uint32_t kBlankingColour = 0x505060;
constexpr int kLinePx = 2;       // pixels per scan line
constexpr int kDotsPerPx = 2;    // master clock dots per pixel across
constexpr int kMargin = 16;
constexpr int kColumnWidth = 44;
constexpr int kColumnGap = 8;

struct KindColumn {
  const char* label;
  const char* legend;
};
// Indexed by both the loop counter and m.kind, so the entries must follow BeamMark::Kind's order.
constexpr std::array<KindColumn, kBeamMarkKinds> kKindColumns = {{
    {"DAC", "palette uploads"},
    {"START", "start-address changes"},
    {"TIMER", "timer reloads"},
    {"IRQ", "interrupts (their lines)"},
    {"EOI", "ends of interrupt"},
}};

// Interrupt marks take their line's colour; the default covers ends of interrupt.
std::uint32_t mark_colour(const BeamMark& m) {
  switch (m.kind) {
    case BeamMark::dac_upload: return device_colour(Device::dac);
    case BeamMark::start_address: return device_colour(Device::crtc);
    case BeamMark::timer_reload: return device_colour(Device::timer);
    case BeamMark::interrupt: return irq_colour(m.value);
    default: return device_colour(Device::pic);
  }
}

// `pattern` with up to three numbers, each printed by a floating-point conversion.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  // Every argument is passed as a double, so patterns use floating conversions such as %.0f, even
  // for counts; unused arguments are ignored and text past 159 characters is cut off.
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// Where each part of the picture goes.
struct Layout {
  // The strip's row 0, which draw_backdrop draws as the retrace that began the frame.
  int top;         // y of the strip's row 0
  int picture_x, picture_y, picture_width, picture_height;
  int strip_x, strip_width;
  int columns_x;
  int legend_x;
  int width, height;
  int y_of(int row) const { return top + row * kLinePx; }
};

void place_strip(Layout& l, const BeamTiming& t, int left);

Layout lay_out(const pc::Frame& frame, const BeamTiming& t) {
  Layout l;
  const int header = kMargin + 3 * 20;
  // Scan lines per frame row, at least 1, with a zero active_height also guarded: 400 displayed
  // lines over 200 rows give 2 lines, so 4 px per frame row.
  const int lines_per_row = std::max(1, t.display_lines / std::max(1, frame.active_height));
  const int row_px = lines_per_row * kLinePx;
  l.picture_height = frame.height * row_px;
  l.picture_width = l.picture_height * 4 / 3;
  // The picture's first displayed row beside the strip's line 0.
  const int line0 = t.row_of(0) * kLinePx;
  l.top = header + std::max(0, frame.active_y * row_px - line0);
  l.picture_x = kMargin;
  l.picture_y = l.top + line0 - frame.active_y * row_px;
  place_strip(l, t, l.picture_x + l.picture_width + kMargin);
  return l;
}

// The strip and what goes right of it, from `left` on.
void place_strip(Layout& l, const BeamTiming& t, int left) {
  // Leaves room for the line labels at the strip's left.
  l.strip_x = left + text_width("line 000") + 8;
  l.strip_width = t.dots_per_line / kDotsPerPx;
  l.columns_x = l.strip_x + l.strip_width + kMargin;
  l.legend_x = l.columns_x + kBeamMarkKinds * (kColumnWidth + kColumnGap) + kMargin;
  l.width = l.legend_x + 40 * kGlyphWidth + kMargin;
  // Tall enough for both the strip and the picture; with no picture (zeroed layout) only the strip
  // counts.
  l.height = std::max(l.y_of(t.rows()) + 8, l.picture_y + l.picture_height) + kMargin;
}

void draw_backdrop(Picture& p, const Layout& l, const BeamTiming& t) {
  // Displayed lines black, blanking grey, the retrace red; the horizontal
  // blanking at the right of each line dimmed.
  fill_rect(p, l.strip_x, l.top, l.strip_width, t.rows() * kLinePx, 0x000000);
  for (int row = 0; row < t.rows(); ++row) {
    const int line = (row + t.retrace_start) % t.total_lines;
    const bool retrace = line >= t.retrace_start && line < t.retrace_end;
    // Retrace lines are red; other lines past the displayed area are grey.
    if (retrace || line >= t.display_lines) {
      fill_rect(p, l.strip_x, l.y_of(row), l.strip_width, kLinePx, retrace ? kRetraceColour : kBlankingColour);
    }
  }
  // The horizontal blanking starts where the active dots end and runs to the strip's right edge.
  const int blank_x = l.strip_x + t.active_dots / kDotsPerPx;
  tint_rect(p, blank_x, l.top, l.strip_x + l.strip_width - blank_x, t.rows() * kLinePx, 0x606070, 110);
  frame_rect(p, l.strip_x - 1, l.top - 1, l.strip_width + 2, t.rows() * kLinePx + 2, 0x808090);
  // Scan line numbers at the left, the beam's time across the top.
  // (Lines of the frame before, from its retrace, are named by their band.)
  for (int line = 0; line < t.retrace_start; line += 50) {
    const int y = l.y_of(t.row_of(line));
    fill_rect(p, l.strip_x - 6, y, 5, 1, kDimText);
    draw_text(p, l.strip_x - 8 - text_width(std::to_string(line)), y - 8, std::to_string(line), kDimText);
  }
  const int retrace_y = l.y_of(0);
  draw_text(p, l.strip_x - 8 - text_width("retrace"), retrace_y - 4, "retrace", kRetraceColour | 0x404040);
  if (t.row_of(0) > 16) draw_text(p, l.strip_x - 8 - text_width("blank"), retrace_y + 14, "blank", kDimText);
  const int display_end_y = l.y_of(t.row_of(t.display_lines));
  draw_text(p, l.strip_x - 8 - text_width("blank"), display_end_y + 4, "blank", kDimText);
  const double dots_per_us = t.dot_hz / 1e6;
  // Ticks every 5 µs across the line; the first is labelled "0 us" at its left edge, the rest are
  // centred on their tick.
  for (int us = 0; us * dots_per_us < t.dots_per_line; us += 5) {
    const int x = l.strip_x + static_cast<int>(us * dots_per_us) / kDotsPerPx;
    fill_rect(p, x, l.top - 6, 1, 5, kDimText);
    const std::string label = us == 0 ? "0 us" : std::to_string(us);
    draw_text(p, x - (us == 0 ? 0 : text_width(label) / 2), l.top - 24, label, kDimText);
  }
}

void draw_events(Picture& p, const Layout& l, const BeamStrip& s) {
  for (const BusEvent& e : s.events) {
    const int x = l.strip_x + e.dot / kDotsPerPx;
    const int y = l.y_of(s.timing.row_of(e.line));
    if (e.kind == BusEvent::irq) {
      // An interrupt: a taller bar where it entered its handler.
      fill_rect(p, x - 1, y - 3, 4, kLinePx + 6, irq_colour(e.port));
      continue;
    }
    const std::uint32_t colour = device_colour(e.device);
    // Writes whole, reads as their top half in a darker shade.
    if (e.kind == BusEvent::out) {
      fill_rect(p, x, y, 3, kLinePx, colour);
    } else {
      // Halving each channel darkens the colour: 0xFF5FC8 becomes 0x7F2F64.
      fill_rect(p, x, y, 3, 1, (colour >> 1) & 0x7F7F7F);
    }
  }
}

void draw_columns(Picture& p, const Layout& l, const BeamStrip& s) {
  for (int k = 0; k < kBeamMarkKinds; ++k) {
    const int x = l.columns_x + k * (kColumnWidth + kColumnGap);
    draw_text(p, x + (kColumnWidth - text_width(kKindColumns[k].label)) / 2, l.top - 24, kKindColumns[k].label, kText);
    fill_rect(p, x, l.top, kColumnWidth, s.timing.rows() * kLinePx, 0x1C1C28);
  }
  int shade = 0;
  for (const BeamMark& m : s.marks) {
    const int x = l.columns_x + m.kind * (kColumnWidth + kColumnGap);
    const int y = l.y_of(m.row);
    // A mark crossing the frame's end (it cannot, but a timing change could) keeps to its first row.
    const int rows = m.last_row >= m.row ? m.last_row - m.row + 1 : 1;
    std::uint32_t colour = mark_colour(m);
    if (m.kind == BeamMark::dac_upload) {
      // Uploads alternate in brightness, so neighbours stay apart.
      if (++shade % 2 == 0) colour = (colour >> 1) & 0x7F7F7F;
      // At least 2 px tall for an upload and 3 px for the kinds below, so a one-line mark still
      // shows.
      fill_rect(p, x + 4, y, kColumnWidth - 8, std::max(rows * kLinePx, 2), colour);
    } else if (m.kind == BeamMark::interrupt) {
      fill_rect(p, x + 2, y - 1, 14, 4, colour);
      draw_text(p, x + 18, y - 7, std::to_string(m.value), colour);
    } else {
      fill_rect(p, x + 4, y, kColumnWidth - 8, std::max(rows * kLinePx, 3), colour);
    }
  }
}

void draw_legend(Picture& p, const Layout& l, const BeamStrip& s) {
  int y = l.top;
  const int x = l.legend_x;
  draw_text(p, x, y, "port accesses", kText);
  y += 22;
  const BeamStrip::Counts counts = s.counts();
  const auto& writes = counts.writes;
  const auto& reads = counts.reads;
  for (int d = 0; d < kDeviceCount; ++d) {
    // Devices with no accesses in this frame are left out; names are padded to 9 characters so the
    // counts line up.
    if (writes[d] + reads[d] == 0) continue;
    const auto device = static_cast<Device>(d);
    fill_rect(p, x, y + 5, 12, 6, device_colour(device));
    std::string text = device_name(device);
    text.resize(9, ' ');
    if (writes[d] > 0) text += std::to_string(writes[d]) + " out ";
    if (reads[d] > 0) text += std::to_string(reads[d]) + " in";
    draw_text(p, x + 18, y, text, kText);
    y += 18;
  }
  draw_text(p, x, y + 4, "(a write whole, a read half)", kDimText);
  y += 40;
  draw_text(p, x, y, "what they do", kText);
  y += 22;
  for (int k = 0; k < kBeamMarkKinds; ++k) {
    const auto kind = static_cast<BeamMark::Kind>(k);
    const std::vector<BeamMark> marks = s.of_kind(kind);
    std::string text = kKindColumns[k].label;
    text.resize(6, ' ');
    const std::string count = std::to_string(marks.size());
    // The count is right-aligned in three characters: "7" becomes "  7".
    text += std::string(count.size() < 3 ? 3 - count.size() : 0, ' ') + count + " " + kKindColumns[k].legend;
    draw_text(p, x, y, text, kText);
    y += 18;
    // A line more of detail: the colours uploaded, the lines interrupted.
    std::string detail;
    if (kind == BeamMark::dac_upload && !marks.empty()) {
      const int colours = counts.colours;
      const BeamMark& first = marks.front();
      // "each" is used only when every upload of the frame starts at the same colour with the same
      // count and there are several; a value of −1 means no index was written, so no range is
      // shown.
      const bool alike = std::all_of(marks.begin(), marks.end(),
                                     [&](const BeamMark& m) { return m.value == first.value && m.count == first.count; });
      detail = std::to_string(colours) + " colours";
      if (first.value >= 0) {
        // The range runs from the first colour through value + count − 1: value 16 with count 8
        // gives "16..23".
        detail += std::string(alike && marks.size() > 1 ? ", each " : ", the first ") + std::to_string(first.value) +
                  ".." + std::to_string(first.value + first.count - 1);
      }
    } else if (kind == BeamMark::interrupt) {
      for (const BeamMark& m : marks) detail += (detail.empty() ? "lines " : ", ") + std::to_string(m.value);
    } else if (kind == BeamMark::timer_reload && !marks.empty()) {
      // The last reload is shown, with count 0 shown as 65536 as the timer counts it.
      detail = "count " + std::to_string(marks.back().value == 0 ? 65536 : marks.back().value);
    } else if (kind == BeamMark::start_address && !marks.empty()) {
      char address[16];
      // The address after the last change of the frame.
      std::snprintf(address, sizeof address, "to 0x%04X", static_cast<unsigned>(marks.back().value));
      detail = address;
    }
    if (!detail.empty()) {
      draw_text(p, x + 7 * kGlyphWidth, y, detail, kDimText);
      y += 18;
    }
  }
  y += 22;
  draw_text(p, x, y, "interrupt lines", kText);
  y += 22;
  // The legend names just these three interrupt lines, the ones irq_colour gives their own
  // colours.
  for (const auto& [irq, name] : {std::pair{0, "0 timer"}, std::pair{1, "1 keyboard"}, std::pair{11, "11 sound card"}}) {
    fill_rect(p, x, y + 3, 12, 10, irq_colour(irq));
    draw_text(p, x + 18, y, name, kText);
    y += 18;
  }
  y += 22;
  fill_rect(p, x, y + 3, 12, 10, kRetraceColour);
  draw_text(p, x + 18, y, "vertical retrace", kText);
  y += 18;
  fill_rect(p, x, y + 3, 12, 10, kBlankingColour);
  draw_text(p, x + 18, y, "vertical blanking", kText);
  y += 18;
  fill_rect(p, x, y + 3, 12, 10, 0x38383F);
  draw_text(p, x + 18, y, "horizontal blanking", kText);
}

void draw_strip(Picture& p, const Layout& l, const BeamStrip& s) {
  draw_backdrop(p, l, s.timing);
  draw_events(p, l, s);
  draw_columns(p, l, s);
  draw_legend(p, l, s);
}

}  // namespace

BeamTiming beam_timing(const pc::Vga& vga) {
  const pc::DisplayTiming& d = vga.timing();
  BeamTiming t;
  t.total_lines = d.total_lines;
  t.display_lines = d.display_lines;
  // The retrace start is kept within the frame's lines, and the active dots are kept within the
  // line, so the blanking tint never goes past the strip's right edge.
  t.retrace_start = std::min(d.retrace_start, d.total_lines - 1);
  t.retrace_end = d.retrace_end;
  t.dots_per_line = static_cast<int>(d.dots_per_line);
  t.active_dots = static_cast<int>(std::min<std::int64_t>(vga.active_dots(), d.dots_per_line));
  t.dot_hz = d.dot_hz;
  return t;
}

BeamStrip::Counts BeamStrip::counts() const {
  Counts c;
  for (const BusEvent& e : events) {
    if (e.kind == BusEvent::out) ++c.writes[static_cast<int>(e.device)];
    if (e.kind == BusEvent::in) ++c.reads[static_cast<int>(e.device)];
    // Interrupts are counted by the low four bits of their line.
    if (e.kind == BusEvent::irq) ++c.interrupts[e.port & 15];
  }
  for (const BeamMark& m : marks) {
    if (m.kind != BeamMark::dac_upload) continue;
    ++c.palette_uploads;
    c.colours += m.count;
  }
  return c;
}

std::vector<BeamMark> BeamStrip::of_kind(BeamMark::Kind kind) const {
  std::vector<BeamMark> out;
  // A copy of the matching marks, in the order they came.
  for (const BeamMark& m : marks)
    if (m.kind == kind) out.push_back(m);
  return out;
}

BeamStrip make_beam_strip(const std::vector<BusEvent>& events, std::uint64_t frame, const BeamTiming& timing) {
  BeamStrip s;
  s.frame = frame;
  s.timing = timing;
  // Only events of this frame are kept, and marks are read from the kept copy in their order, so
  // each mark's row comes from s.timing.
  for (const BusEvent& e : events)
    if (e.frame == frame) s.events.push_back(e);
  MarkReader reader(s.marks, s.timing);
  for (const BusEvent& e : s.events) reader.read(e);
  return s;
}

std::uint32_t device_colour(Device d) {
  // Indexed by the Device value, so the entries must follow Device's order, kDeviceCount in all.
  static constexpr std::array<std::uint32_t, kDeviceCount> kColours = {
      0xFF5FC8,  // dac
      0x3FE0FF,  // crtc
      0xFFE03F,  // seq
      0xFF9A30,  // gc
      0x9CFF5A,  // attr
      0x9AA8FF,  // status
      0xC8C8C8,  // misc
      0x2FCF5F,  // timer
      0xFF3F3F,  // pic
      0xFFFFFF,  // keyboard
      0x3F7FFF,  // card
      0x707070,  // unmapped
  };
  return kColours[static_cast<int>(d)];
}

std::uint32_t irq_colour(int irq) {
  switch (irq) {
    case 0: return 0xFFD000;
    case 1: return 0xFFFFFF;
    case 11: return 0x3F9FFF;
    default: return 0xC080FF;
  }
}

Picture draw_beam_picture(const pc::Frame& frame, const BeamStrip& s, const std::string& title) {
  const BeamTiming& t = s.timing;
  const Layout l = lay_out(frame, t);
  Picture p = blank_picture(l.width, l.height, kBackground);
  draw_text(p, kMargin, kMargin, title, kText);
  // The frame rate is dot_hz over dots per line times lines: 28,000,000 dots/s over 900 × 449 dots
  // gives about 69.29 Hz.
  const double frame_hz = static_cast<double>(t.dot_hz) / (static_cast<double>(t.dots_per_line) * t.total_lines);
  draw_text(p, kMargin, kMargin + 20,
            format("%.2f Hz: %.0f scan lines of %.1f us, ", frame_hz, t.total_lines, t.line_ns() / 1000) +
                format("%.0f displayed, the retrace from line %.0f. Each mark is one port access, where the beam was",
                       t.display_lines, t.retrace_start),
            kDimText);
  draw_text(p, kMargin, kMargin + 40,
            "when it came: its scan line down, its time across the line; from the retrace that began the frame to the one that ends it.",
            kDimText);
  blit(p, scaled_picture(frame, l.picture_width, l.picture_height), l.picture_x, l.picture_y);
  draw_strip(p, l, s);
  return p;
}

// The strip on its own: the zeroed layout has no picture, and the strip starts just right of its
// line labels.
Picture draw_beam_strip(const BeamStrip& s) {
  Layout l{};
  l.top = kMargin + 24;  // the beam's time above
  place_strip(l, s.timing, 0);
  Picture p = blank_picture(l.width, l.height, kBackground);
  draw_strip(p, l, s);
  return p;
}

}  // namespace host
