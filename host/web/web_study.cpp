/*
 * Gathers the bus events of each frame the machine makes, while the study view is on, so the page
 * can draw them later for the frame it actually shows. The constructor hooks the session's show,
 * scene and frame callbacks. `set_on` attaches a `BusTap` and a fresh `TimelineRecorder`. Events
 * then go to both the recorder and a per-frame entry in `frames_`, which is kept sorted by frame
 * number. Finished frames stamp their entry with beam timing and time, and trim the store to the
 * newest 40. `show` turns one entry into a beam strip and JSON counts; `timeline` redraws the
 * current scene's timeline up to that frame's time.
 */
#include "host/web/web_study.h"

#include <algorithm>

#include "host/web/canvas_bytes.h"
#include "shell/show.h"

namespace host {

namespace {

// Frames kept behind the newest finished: more than the page lets wait
// (32); older ones it has skipped.
constexpr std::uint64_t kKeep = 40;
// How often the timeline is drawn again, in the shown frames' time.
constexpr pc::Nanos kTimelineEvery = 500'000'000;

// Builds the JSON by hand. Devices with no accesses and interrupt lines with a zero count are left
// out, so a quiet frame gives empty arrays. "out" counts writes and "in" counts reads.
std::string counts_json(const BeamStrip& s) {
  const BeamStrip::Counts c = s.counts();
  std::string json = "{\"frame\":" + std::to_string(s.frame) + ",\"accesses\":[";
  bool first = true;
  for (int d = 0; d < kDeviceCount; ++d) {
    if (c.writes[d] + c.reads[d] == 0) continue;
    json += std::string(first ? "" : ",") + "{\"device\":\"" + device_name(static_cast<Device>(d)) +
            "\",\"out\":" + std::to_string(c.writes[d]) + ",\"in\":" + std::to_string(c.reads[d]) + "}";
    first = false;
  }
  json += "],\"interrupts\":[";
  first = true;
  for (int line = 0; line < 16; ++line) {
    if (c.interrupts[line] == 0) continue;
    json += std::string(first ? "" : ",") + "{\"line\":" + std::to_string(line) +
            ",\"count\":" + std::to_string(c.interrupts[line]) + "}";
    first = false;
  }
  return json + "],\"paletteUploads\":" + std::to_string(c.palette_uploads) + ",\"colours\":" +
         std::to_string(c.colours) + "}";
}

}  // namespace

// Only records the show pointer and scene list here; no bus listener exists until `set_on`.
WebStudy::WebStudy(Session& session) : pc_(session.pc()) {
  session.on_show([this](Show& show) { show_ = &show; });
  session.on_scene([this](const SceneChange& change) { scene(change); });
  session.add_frame_sink([this](const pc::Frame& frame) { finished(frame); });
}

// The show is gone by now: its song observers go with it.
WebStudy::~WebStudy() {
  if (tap_) tap_->remove(this);
}

void WebStudy::set_on(bool on) {
  // Switching is refused until a show has arrived, since turning off must clear the show's
  // observers.
  if (on == on_ || show_ == nullptr) return;
  on_ = on;
  if (on) {
    if (!tap_) tap_ = std::make_unique<BusTap>(pc_);
    // The frame now being made began unheard.
    first_kept_ = pc_.machine.retraces() + 2;
    timeline_ = std::make_unique<TimelineRecorder>(pc_);
    timeline_begin_ = pc_.machine.now();
    timeline_->begin(timeline_begin_);
    // A scene already running is replayed into the new recorder, so the timeline knows where it
    // began.
    if (!scenes_.empty() && !scenes_.back().ended) {
      const Scene& s = scenes_.back();
      timeline_->scene({SceneChange::start, s.name.c_str(), s.start, 0, 0});
    }
    timeline_->follow(*show_);
    tap_->add(this, kAllDevices, true);
  } else {
    tap_->remove(this);
    // (In a page nothing else follows the song.)
    show_->player.tick_observer = nullptr;
    show_->song_observer = nullptr;
    timeline_.reset();
    // With `shown_time_` at `kNever`, `timeline` returns null until a finished frame is shown
    // again.
    timeline_from_ = timeline_to_ = shown_time_ = pc::kNever;
    frames_.clear();
    strip_picture_ = {};
    timeline_picture_ = {};
  }
}

void WebStudy::scene(const SceneChange& change) {
  if (change.kind == SceneChange::start) {
    scenes_.push_back({change.scene, change.time, false});
  } else if (!scenes_.empty()) {
    scenes_.back().ended = true;
  }
  if (timeline_) timeline_->scene(change);
}

// Finds or inserts the entry, keeping `frames_` ascending. With entries 5, 6 and 8, asking for 7
// passes 8, stops at 6, and inserts before `k.base()`, that is just after 6. An empty deque, or
// one where all entries are greater, inserts at the front.
WebStudy::Kept& WebStudy::kept(std::uint64_t number) {
  // Events come in frame order, so the newest is nearly always the one.
  for (auto k = frames_.rbegin(); k != frames_.rend(); ++k) {
    if (k->number == number) return *k;
    if (k->number < number) return *frames_.insert(k.base(), Kept{number, std::nullopt, 0, {}});
  }
  return *frames_.insert(frames_.begin(), Kept{number, std::nullopt, 0, {}});
}

void WebStudy::event(const BusEvent& e) {
  ++heard_;
  // Events of frames before `first_kept_` still reach the timeline, just not a strip.
  if (e.frame >= first_kept_) kept(e.frame).events.push_back(e);
  timeline_->event(e);
}

void WebStudy::finished(const pc::Frame& frame) {
  if (!on_) return;
  timeline_->frame(frame);
  // The timeline sees every frame; strips need kept frames and a VGA adapter.
  if (frame.number < first_kept_ || !pc_.vga) return;
  Kept& k = kept(frame.number);
  k.timing = beam_timing(*pc_.vga);
  k.time = frame.time;
  // Frame 100 gives `drop_before(61)`, leaving at most 61 to 100. Below frame 40 nothing is
  // dropped, and the guard keeps the subtraction from wrapping.
  drop_before(frame.number + 1 > kKeep ? frame.number + 1 - kKeep : 0);
}

void WebStudy::drop_before(std::uint64_t number) {
  // `std::max` keeps `first_kept_` from moving back, so late events never recreate a dropped
  // frame.
  first_kept_ = std::max(first_kept_, number);
  while (!frames_.empty() && frames_.front().number < first_kept_) frames_.pop_front();
}

const Picture* WebStudy::timeline() {
  if (!on_ || shown_time_ == pc::kNever) return nullptr;
  const pc::Nanos time = shown_time_;
  const Scene* scene = nullptr;
  for (const Scene& s : scenes_)
    if (s.start <= time) scene = &s;
  // A scene that began before the study was turned on is drawn only from the moment it was turned
  // on.
  const pc::Nanos from = std::max(timeline_begin_, scene ? scene->start : timeline_begin_);
  // Redraws only when the scene's start moved or half a second of shown time has passed.
  if (from == timeline_from_ && time - timeline_to_ < kTimelineEvery) return nullptr;
  timeline_from_ = from;
  timeline_to_ = time;
  std::string title = scene ? "The " + scene->name + " scene so far" : "Before the first scene";
  if (scene && from > scene->start) title += ", since the study view was turned on";
  timeline_picture_ = draw_timeline(timeline_->between(from, time), title);
  to_canvas_bytes(timeline_picture_.pixels.data(), timeline_picture_.pixels.data(), timeline_picture_.pixels.size());
  return &timeline_picture_;
}

std::optional<WebStudy::View> WebStudy::show(std::uint64_t number) {
  if (!on_ || number < first_kept_ || !pc_.vga) return std::nullopt;
  drop_before(number);
  // (A frame the bus never spoke in gets its empty entry here.)
  const Kept& k = kept(number);
  // Only a frame the adapter finished moves the timeline on. Others borrow the adapter's current
  // timing for the strip.
  if (k.timing) shown_time_ = k.time;
  const BeamStrip strip = make_beam_strip(k.events, number, k.timing.value_or(beam_timing(*pc_.vga)));
  strip_picture_ = draw_beam_strip(strip);
  to_canvas_bytes(strip_picture_.pixels.data(), strip_picture_.pixels.data(), strip_picture_.pixels.size());
  return View{&strip_picture_, counts_json(strip)};
}

}  // namespace host
