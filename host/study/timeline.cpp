/*
 * Gathers, frame by frame, what the machine did during a run and draws it as one wide picture with
 * time across. TimelineRecorder takes bus events and adapter frames from begin onward and keeps
 * one slot per frame number from first_ upward, in parallel vectors. Scene spans, song order spans
 * and song waits arrive through the callbacks that follow installs on the show. between cuts all
 * of it to a window of virtual time as a Timeline. draw_timeline maps that window onto 2176
 * columns and stacks lanes, most of them each column's mean per frame.
 */
#include "host/study/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/study/beam_strip.h"
#include "host/study/canvas.h"
#include "shell/show.h"
#include "vga/adapter/ports.h"

namespace host {

// ---- Gathering -------------------------------------------------------------

namespace {

// The spans (start, end; kNever: still going at `to`) that reach into
// [from, to], cut at its ends.
template <typename Span>
std::vector<Span> within(const std::vector<Span>& spans, pc::Nanos from, pc::Nanos to) {
  std::vector<Span> out;
  for (Span s : spans) {
    // Open spans close at `to`; spans ending at or before `from`, or starting at or after `to`,
    // are dropped. A span [3, 9] with the window [5, 20] becomes [5, 9].
    if (s.end == pc::kNever) s.end = to;
    if (s.end <= from || s.start >= to) continue;
    s.start = std::clamp(s.start, from, to);
    s.end = std::clamp(s.end, from, to);
    out.push_back(s);
  }
  return out;
}

}  // namespace

void TimelineRecorder::begin(pc::Nanos origin) {
  from_ = origin;
  // Numbered as BusTap::place numbers frames, so slot 0 is the frame that events arriving now
  // count towards; without a VGA, frames count from 0.
  first_ = pc_.vga ? pc_.vga->retraces() + 1 : 0;
}

TimelineFrame& TimelineRecorder::at(std::uint64_t number) {
  // Callers check number >= first_ first, since the unsigned difference would otherwise wrap to a
  // huge index. All four vectors grow together and stay index-aligned; a new slot starts unshown,
  // with its retrace unseen (-1) and a line time of 0.
  const std::size_t i = number - first_;
  if (i >= frames_.size()) {
    frames_.resize(i + 1);
    shown_.resize(i + 1, false);
    retrace_seen_.resize(i + 1, -1);
    line_ns_.resize(i + 1, 0);
  }
  // Slots made by growth carry number 0 until at() is called for them; between reads only shown
  // slots, and those all came through here.
  frames_[i].number = number;
  return frames_[i];
}

void TimelineRecorder::event(const BusEvent& e) {
  // Nothing counts before begin (from_ still kNever) or from frames before the first slot.
  if (from_ == pc::kNever || e.frame < first_) return;
  TimelineFrame& f = at(e.frame);
  if (e.kind == BusEvent::irq) {
    // The line is kept in port; the mask keeps any value inside the 16 counters.
    ++f.interrupts[e.port & 15];
    return;
  }
  if (e.kind == BusEvent::out) {
    ++f.writes[static_cast<int>(e.device)];
    // Each byte written to the DAC data port is one colour component; the palette lane turns three
    // of them into a colour.
    if (e.port == vga_port::kDacData) ++f.colour_bytes;
    return;
  }
  // The retrace under way, as the show reads it: it began the frame this
  // access counts towards, and ended the one before.
  if (e.device == Device::status && (e.value & vga_port::kVerticalRetrace) != 0 && e.frame > first_) {
    // This grows the vectors so index e.frame - 1 - first_ exists; the e.frame > first_ test keeps
    // that index from wrapping below zero.
    at(e.frame);  // room for both
    pc::Nanos& seen = retrace_seen_[e.frame - 1 - first_];
    // Only the first read showing the retrace counts; later polls of the same retrace keep the
    // earliest time.
    if (seen < 0) seen = e.t;
  }
}

void TimelineRecorder::frame(const pc::Frame& frame) {
  if (from_ == pc::kNever || frame.number < first_) return;
  TimelineFrame& f = at(frame.number);
  f.time = frame.time;
  // The whole pixel buffer is compared with that of the previous frame passed here, then kept for
  // the next one.
  f.repeated = frame.pixels == last_picture_;
  last_picture_ = frame.pixels;
  shown_[frame.number - first_] = true;
  // Each frame keeps the line time of the adapter's timing when it was shown; 800 dots at 25.175
  // MHz give about 31778 ns.
  if (pc_.vga) line_ns_[frame.number - first_] = beam_timing(*pc_.vga).line_ns();
}

void TimelineRecorder::scene(const SceneChange& change) {
  if (change.kind == SceneChange::start) {
    scene_now_ = change.scene;
    // A start opens a span with end kNever; any other change closes the latest span, and is
    // ignored while there is no scene yet.
    scenes_.push_back({change.scene, change.time, pc::kNever});
  } else if (!scenes_.empty()) {
    scenes_.back().end = change.time;
  }
}

void TimelineRecorder::follow(Show& show) {
  show.player.tick_observer = [this, &show] {
    const Player& p = show.player;
    // Nothing is recorded until the player has read a row; after that a span opens only when the
    // order changes, so further ticks in the same order add nothing.
    if (p.engine.rows_read == 0) return;
    const int order = p.engine.row_order;
    if (!orders_.empty() && orders_.back().order == order) return;
    const pc::Nanos now = show.machine.now();
    if (!orders_.empty()) orders_.back().end = now;
    // The order index is taken modulo the list's length, so an index past the end wraps round to a
    // pattern at the list's start.
    orders_.push_back({order, p.module.OrderList[order % p.module.OrderList.size()], now, pc::kNever});
  };
  show.song_observer = [this](const SongAsk& ask) { song_asked(ask); };
}

void TimelineRecorder::song_asked(const SongAsk& ask) {
  // An ask for the same position as the latest wait merges into it; a new position opens a wait
  // whose reached and released times stay -1 until release.
  if (waits_.empty() || waits_.back().position != ask.position) {
    waits_.push_back({scene_now_, ask.position, ask.time, -1, -1});
  }
  if (ask.released) {
    waits_.back().reached = ask.reached_time;
    waits_.back().released = ask.time;
  }
}

Timeline TimelineRecorder::finish(pc::Nanos end) { return between(from_, end); }

Timeline TimelineRecorder::between(pc::Nanos from, pc::Nanos to) const {
  Timeline t;
  // A recorder never begun gives an empty window at `to`; otherwise the window never starts before
  // begin.
  t.from = from_ == pc::kNever ? to : std::max(from, from_);
  t.to = to;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    // Only frames actually shown, with their times inside the window, ends included.
    if (!shown_[i] || frames_[i].time < t.from || frames_[i].time > t.to) continue;
    TimelineFrame f = frames_[i];
    const pc::Nanos seen = retrace_seen_[i];
    const auto seen_at = [&](std::size_t j) { return j < retrace_seen_.size() && retrace_seen_[j] >= 0; };
    // A frame is late when the show saw its retrace more than one line time after the frame's
    // time: seen 40000 ns after, with a line of about 31778 ns, is late. An unseen retrace makes
    // the frame late only when both neighbours' retraces were seen.
    f.late = seen >= 0 ? seen - f.time > line_ns_[i] : i > 0 && seen_at(i - 1) && seen_at(i + 1);
    t.frames.push_back(f);
  }
  t.scenes = within(scenes_, t.from, t.to);
  t.orders = within(orders_, t.from, t.to);
  for (const Timeline::Wait& w : waits_) {
    // Only waits already released that overlap the window; waits still open are left out.
    if (w.released >= 0 && w.released >= t.from && w.asked <= t.to) t.waits.push_back(w);
  }
  return t;
}

// ---- Drawing ---------------------------------------------------------------

namespace {

// Picture width; the plot runs from kLeft to kRight, 2176 columns of one pixel each.
constexpr int kWidth = 2400;
constexpr std::uint32_t kBackground = 0x101018;
constexpr std::uint32_t kLaneBackground = 0x1A1A24;
constexpr std::uint32_t kText = 0xE8E8E8;
constexpr std::uint32_t kDimText = 0x9090A0;
constexpr std::uint32_t kGrid = 0x34343F;
constexpr int kLeft = 200;   // where the plot begins; lane names to its left
constexpr int kRight = kWidth - 24;

constexpr std::array<std::uint32_t, 8> kSceneColours = {0x3E5C9A, 0x8A4F2A, 0x2F7A5A, 0x6A4A8C,
                                                        0x8C7A2A, 0x2A7A8C, 0x7A3A5A, 0x4A7A2A};

struct Lane {
  int y;
  int height;
};

class Plot {
 public:
  // span_ is at least 1 ns so an empty window cannot divide by zero; x_of does not clamp, so times
  // outside the window land outside the plot.
  Plot(const Timeline& t) : t_(t), span_(std::max<pc::Nanos>(1, t.to - t.from)) {}
  int x_of(pc::Nanos time) const {
    return kLeft + static_cast<int>(static_cast<double>(time - t_.from) * (kRight - kLeft) / static_cast<double>(span_));
  }
  int columns() const { return kRight - kLeft; }
  // The column a frame falls in.
  int column_of(pc::Nanos time) const { return std::clamp(x_of(time) - kLeft, 0, columns() - 1); }

 private:
  const Timeline& t_;
  pc::Nanos span_;
};

std::string seconds_text(double s, double step) {
  char text[32];
  // One decimal for steps under a second, so half-second ticks read 1.5 rather than 2.
  std::snprintf(text, sizeof text, step < 1 ? "%.1f" : "%.0f", s);
  return text;
}

// Each column's mean of `value` over the frames in it.
template <typename Value>
std::vector<double> column_means(const Timeline& t, const Plot& plot, Value value) {
  // Frames are bucketed by column and averaged, so two frames with 4 and 6 writes give the column
  // 5.
  std::vector<double> sum(static_cast<std::size_t>(plot.columns()), 0);
  std::vector<int> count(sum.size(), 0);
  for (const TimelineFrame& f : t.frames) {
    const int c = plot.column_of(f.time);
    sum[c] += value(f);
    ++count[c];
  }
  // A column between two frames shows the one on screen then; outside the
  // frames, -1.
  bool seen = false;
  for (std::size_t c = 0; c < sum.size(); ++c) {
    if (count[c] > 0) {
      sum[c] /= count[c];
      seen = true;
    } else {
      // A column with no frame of its own repeats the column before it; before the first frame it
      // is -1.
      sum[c] = seen ? sum[c - 1] : -1;
    }
  }
  // Trailing empty columns go back to -1 after the fill, so frame counts 0, 1, 0, 2, 0 give -1,
  // m1, m1, m2, -1.
  for (std::size_t c = sum.size(); c-- > 0 && count[c] == 0;) sum[c] = -1;
  return sum;
}

// Adding 1 keeps 0 at 0 and puts 9 at one decade: with top_decade 2, a value of 9 takes half the
// height and 99 the full height.
double log_height(double value, double top_decade, int height) {
  if (value <= 0) return 0;
  return height * std::log10(1 + value) / top_decade;
}

// The lane's name and a note under it, left of the plot: centred on the
// lane, or at its top (`top`).
void lane_name(Picture& p, const Lane& lane, const std::string& name, const std::string& note = {}, bool top = false) {
  fill_rect(p, kLeft, lane.y, kRight - kLeft, lane.height, kLaneBackground);
  // A 16-pixel name is centred alone; with a note 18 pixels below it, the pair spans 34 pixels, so
  // it starts 17 above the middle.
  const int y = top ? lane.y + 4 : lane.y + lane.height / 2 - (note.empty() ? 8 : 17);
  draw_text(p, kLeft - 10 - text_width(name), y, name, kText);
  if (!note.empty()) draw_text(p, kLeft - 10 - text_width(note), y + 18, note, kDimText);
}

void draw_axis(Picture& p, const Timeline& t, const Plot& plot, int y, int grid_top, int grid_bottom) {
  const double seconds = (t.to - t.from) / 1e9;
  double step = 0.1;
  // Takes the first step giving at most 24 ticks: a 30 s window rejects 0.1 to 1 s (1 s gives 30
  // ticks) and takes 2 s for 15 ticks. A window over 24 minutes keeps 60 s.
  for (const double s : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0}) {
    step = s;
    if (seconds / s <= 24) break;
  }
  // Ticks start at the first multiple of the step at or after `from`; the 1e-9 slack keeps a last
  // tick equal to `to` from being lost to rounding.
  const double first = std::ceil(t.from / 1e9 / step) * step;
  for (double s = first; s <= t.to / 1e9 + 1e-9; s += step) {
    const int x = plot.x_of(static_cast<pc::Nanos>(std::llround(s * 1e9)));
    fill_rect(p, x, grid_top, 1, grid_bottom - grid_top, kGrid);
    fill_rect(p, x, y, 1, 6, kDimText);
    const std::string label = seconds_text(s, step);
    draw_text(p, x - text_width(label) / 2, y + 8, label, kDimText);
  }
  draw_text(p, kLeft - 10 - text_width("seconds"), y + 8, "seconds", kDimText);
}

void draw_scenes(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane, int grid_bottom) {
  lane_name(p, lane, "scenes");
  for (std::size_t i = 0; i < t.scenes.size(); ++i) {
    const Timeline::Scene& s = t.scenes[i];
    const int x0 = plot.x_of(s.start);
    // At least a pixel wide, so a very short scene still shows.
    const int x1 = std::max(x0 + 1, plot.x_of(s.end));
    fill_rect(p, x0, lane.y, x1 - x0, lane.height, kSceneColours[i % kSceneColours.size()]);
    // The scene's start across every lane below.
    tint_rect(p, x0, lane.y + lane.height, 1, grid_bottom - lane.y - lane.height, 0x8080A0, 120);
    std::string name = s.name;
    // room counts the characters that fit with 4 pixels spare each side. A longer name keeps room
    // - 1 characters and a dot, so room 5 turns "lights" into "ligh.". A name is dropped when room
    // is 2 or less.
    const int room = (x1 - x0 - 8) / kGlyphWidth;
    if (room < static_cast<int>(name.size())) name = room > 2 ? name.substr(0, room - 1) + "." : "";
    draw_text(p, (x0 + x1 - text_width(name)) / 2, lane.y + lane.height / 2 - 8, name, kText);
  }
}

void draw_orders(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane) {
  lane_name(p, lane, "song orders", "order:pattern");
  for (std::size_t i = 0; i < t.orders.size(); ++i) {
    const Timeline::Order& o = t.orders[i];
    const int x0 = plot.x_of(o.start);
    const int x1 = std::max(x0 + 1, plot.x_of(o.end));
    // Neighbouring orders alternate shades and leave a pixel free at the right, so they stay
    // apart.
    fill_rect(p, x0, lane.y + 2, x1 - x0 - 1, lane.height - 4, i % 2 ? 0x3A4A6A : 0x4A5E86);
    const std::string label = std::to_string(o.order) + ":" + std::to_string(o.pattern);
    // The label is drawn only when it fits with 2 pixels to spare each side.
    if (text_width(label) + 4 <= x1 - x0) {
      draw_text(p, (x0 + x1 - text_width(label)) / 2, lane.y + lane.height / 2 - 8, label, kText);
    }
  }
}

void draw_waits(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane) {
  lane_name(p, lane, "waits for the song", "at song tick");
  const int mid = lane.y + lane.height / 2;
  for (std::size_t i = 0; i < t.waits.size(); ++i) {
    const Timeline::Wait& w = t.waits[i];
    // A wait asked before the window starts is drawn from the window's edge; the song's tick is
    // kept inside the window both ways.
    const int asked = plot.x_of(std::max(w.asked, t.from));
    const int released = plot.x_of(w.released);
    const int reached = plot.x_of(std::clamp(w.reached, t.from, t.to));
    // The wait as a bar from the asking to the scene going on; the tick
    // where the song came.
    fill_rect(p, asked, mid - 3, std::max(2, released - asked + 1), 6, 0xE0B040);
    fill_rect(p, reached, mid - 7, 2, 14, 0xFFFFFF);
    char text[96];
    // The song reached the position before the scene first asked, so the label gives how long
    // before rather than a wait.
    if (w.reached < w.asked) {
      std::snprintf(text, sizeof text, "%s at %u: the song came %.2f s before", w.scene.c_str(), w.position,
                    (w.asked - w.reached) / 1e9);
    } else {
      std::snprintf(text, sizeof text, "%s at %u: waited %.2f s", w.scene.c_str(), w.position,
                    (w.released - w.asked) / 1e9);
    }
    // Labels take turns above and below the bars, so neighbours stay apart;
    // right of the wait, or left of it where the plot ends.
    const int x = released + 6 + text_width(text) <= kRight ? released + 6 : asked - 6 - text_width(text);
    draw_text(p, x, i % 2 == 0 ? lane.y + 1 : lane.y + lane.height - 16, text, 0xF0D070);
  }
}

void draw_writes(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane) {
  lane_name(p, lane, "port writes", "per frame, by device", true);
  // Column-by-device means, gathered one device at a time through column_means.
  std::vector<std::array<double, kDeviceCount>> means(static_cast<std::size_t>(plot.columns()));
  for (int d = 0; d < kDeviceCount; ++d) {
    const std::vector<double> m = column_means(t, plot, [d](const TimelineFrame& f) { return f.writes[d]; });
    for (std::size_t c = 0; c < m.size(); ++c) means[c][d] = m[c];
  }
  // most starts at 1, so top_decade is at least 1 and the log scale's divisor is never zero.
  double most = 1;
  for (const auto& m : means) {
    double total = 0;
    // The max with 0 drops the -1 of columns outside the frames.
    for (const double v : m) total += std::max(0.0, v);
    most = std::max(most, total);
  }
  const double top_decade = std::ceil(std::log10(1 + most));
  // Decades as grid lines, labelled at the left.
  for (int decade = 0; decade < static_cast<int>(top_decade); ++decade) {
    // Grid lines at 1, 10, 100 and so on, placed by the same log scale as the bars.
    const int y = lane.y + lane.height - static_cast<int>(log_height(std::pow(10.0, decade), top_decade, lane.height));
    fill_rect(p, kLeft, y, kRight - kLeft, 1, kGrid);
    std::string label(1, '1');
    label.append(static_cast<std::size_t>(decade), '0');
    draw_text(p, kLeft - 6 - text_width(label), y - 8, label, kDimText);
  }
  for (std::size_t c = 0; c < means.size(); ++c) {
    double total = 0;
    for (const double v : means[c]) total += std::max(0.0, v);
    if (total <= 0) continue;
    const double height = log_height(total, top_decade, lane.height);
    double bottom = lane.y + lane.height;
    for (int d = 0; d < kDeviceCount; ++d) {
      if (means[c][d] <= 0) continue;
      // The stack's total height follows the log scale and is split linearly among devices by
      // share: with 90 crtc and 10 dac writes, the stack is as tall as 100 and dac takes a tenth
      // of it.
      const double h = height * means[c][d] / total;
      // Segment edges are rounded from the running bottom in floating point, so segments meet
      // without gaps or overlaps.
      const int y0 = static_cast<int>(std::lround(bottom - h));
      fill_rect(p, kLeft + static_cast<int>(c), y0, 1, static_cast<int>(std::lround(bottom)) - y0,
                device_colour(static_cast<Device>(d)));
      bottom -= h;
    }
  }
}

// A lane of bars: each column's mean of `value` per frame, on a linear
// scale up to the most (or `least_top`).
template <typename Value>
void draw_bars(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane, const std::string& name,
               std::uint32_t colour, double least_top, Value value) {
  const std::vector<double> means = column_means(t, plot, value);
  // least_top sets the smallest scale top, so a lane of zeros still divides by a positive value.
  double most = least_top;
  for (const double v : means) most = std::max(most, v);
  char note[64];
  std::snprintf(note, sizeof note, "per frame, 0..%g", most);
  lane_name(p, lane, name, note);
  for (std::size_t c = 0; c < means.size(); ++c) {
    if (means[c] <= 0) continue;
    // Any positive mean gets at least one pixel, so rare events stay visible.
    const int h = std::max(1, static_cast<int>(std::lround(lane.height * means[c] / most)));
    fill_rect(p, kLeft + static_cast<int>(c), lane.y + lane.height - h, 1, h, colour);
  }
}

void draw_palette(Picture& p, const Timeline& t, const Plot& plot, const Lane& lane) {
  const std::vector<double> means =
      column_means(t, plot, [](const TimelineFrame& f) { return (f.colour_bytes + 2) / 3; });
  double most = 1;
  for (const double v : means) most = std::max(most, v);
  const double top_decade = std::ceil(std::log10(1 + most));
  lane_name(p, lane, "palette", "colours per frame, log");
  for (std::size_t c = 0; c < means.size(); ++c) {
    if (means[c] <= 0) continue;
    const int h = std::max(1, static_cast<int>(log_height(means[c], top_decade, lane.height)));
    fill_rect(p, kLeft + static_cast<int>(c), lane.y + lane.height - h, 1, h, device_colour(Device::dac));
  }
}

void draw_frame_marks(Picture& p, const Timeline& t, const Plot& plot, const Lane& repeated, const Lane& late) {
  // Each column's share of repeated frames: 3 of 4 repeated gives 0.75 of the lane's height.
  const std::vector<double> share = column_means(t, plot, [](const TimelineFrame& f) { return f.repeated ? 1 : 0; });
  lane_name(p, repeated, "frames repeated", "share of the frames");
  for (std::size_t c = 0; c < share.size(); ++c) {
    if (share[c] <= 0) continue;
    const int h = std::max(1, static_cast<int>(std::lround(repeated.height * share[c])));
    fill_rect(p, kLeft + static_cast<int>(c), repeated.y + repeated.height - h, 1, h, 0xB0B0B8);
  }
  int count = 0;
  for (const TimelineFrame& f : t.frames) count += f.late ? 1 : 0;
  lane_name(p, late, "frames late", std::to_string(count) + " of " + std::to_string(t.frames.size()));
  for (const TimelineFrame& f : t.frames) {
    // Late frames are not averaged; each is marked at its own time, 3 pixels wide.
    if (f.late) fill_rect(p, plot.x_of(f.time) - 1, late.y + 2, 3, late.height - 4, 0xFF4040);
  }
}

void draw_scene_names(Picture& p, const Timeline& t, const Plot& plot, int y) {
  for (std::size_t i = 0; i < t.scenes.size(); ++i) {
    const int x = plot.x_of(t.scenes[i].start);
    // The scene's colour, halfway to white.
    const std::uint32_t colour = ((kSceneColours[i % kSceneColours.size()] >> 1) & 0x7F7F7F) + 0x707070;
    fill_rect(p, x, y - 2, 2, 18, colour);
    draw_text(p, x + 5, y, t.scenes[i].name, colour);
  }
}

void draw_legend(Picture& p, int y) {
  int x = kLeft;
  draw_text(p, x, y, "port writes by device:", kText);
  x += text_width("port writes by device:") + 12;
  for (int d = 0; d < kDeviceCount; ++d) {
    const auto device = static_cast<Device>(d);
    fill_rect(p, x, y + 3, 12, 10, device_colour(device));
    // draw_text returns the x after the name, so each legend entry follows on from the one before.
    x = draw_text(p, x + 16, y, device_name(device), kText) + 14;
  }
  y += 22;
  x = kLeft;
  draw_text(p, x, y,
            "The song: its orders as order:pattern; each wait of a scene for a song position (in player ticks) from "
            "its first asking (the bar) to the scene going on, the white tick where the song came.",
            kDimText);
  draw_text(p, x, y + 18,
            "A frame is late when the show saw its retrace under way more than a scan line after it began, or not at "
            "all between two it saw. Port writes: their mean per frame in each column, on a log scale.",
            kDimText);
}

}  // namespace

Picture draw_timeline(const Timeline& t, const std::string& title) {
  const Plot plot(t);
  // Fixed layout: each lane is its top y and height in pixels, from the scenes down to the late
  // frames.
  const Lane scenes{76, 34};
  const Lane orders{116, 34};
  const Lane waits{156, 50};
  const Lane writes{216, 300};
  const Lane timer{526, 40};
  const Lane card{572, 40};
  const Lane keyboard{618, 40};
  const Lane palette{664, 50};
  const Lane repeated{720, 40};
  const Lane late{766, 30};
  const int axis_y = 802;
  Picture p = blank_picture(kWidth, 910, kBackground);
  draw_text(p, 16, 12, title, kText);
  char span[160];
  std::snprintf(span, sizeof span, "from %.3f s to %.3f s of virtual time, %zu frames shown", t.from / 1e9,
                t.to / 1e9, t.frames.size());
  draw_text(p, 16, 32, span, kDimText);
  draw_axis(p, t, plot, axis_y, orders.y, late.y + late.height);
  // The scene starts are tinted down through every lane to the bottom of the late lane.
  draw_scenes(p, t, plot, scenes, late.y + late.height);
  draw_orders(p, t, plot, orders);
  draw_waits(p, t, plot, waits);
  draw_writes(p, t, plot, writes);
  draw_bars(p, t, plot, timer, "IRQ 0 timer", irq_colour(0), 1, [](const TimelineFrame& f) { return f.interrupts[0]; });
  // The card's line is the one ULTRASND gives the show (11 by default):
  // every line but the timer's and the keyboard's.
  draw_bars(p, t, plot, card, "IRQ sound card", irq_colour(11), 1, [](const TimelineFrame& f) {
    int others = 0;
    for (int line = 2; line < 16; ++line) others += f.interrupts[line];
    return others;
  });
  draw_bars(p, t, plot, keyboard, "IRQ 1 keyboard", irq_colour(1), 1,
            [](const TimelineFrame& f) { return f.interrupts[1]; });
  draw_palette(p, t, plot, palette);
  draw_frame_marks(p, t, plot, repeated, late);
  // Scene names sit under the axis labels, each at its scene's start.
  draw_scene_names(p, t, plot, axis_y + 26);
  draw_legend(p, axis_y + 54);
  return p;
}

}  // namespace host
