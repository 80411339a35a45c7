// The page's study view: while it is on, the bus events of each frame made
// are kept with the frame until the page shows it (the machine runs ahead of
// the picture), and the page asks for the frame it shows: its beam strip and
// its counts (port accesses by device, interrupts by line, palette uploads);
// and, twice a second, for the timeline of the scene on screen so far. Off,
// no listener is on the bus or the song, and nothing is kept.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/session.h"
#include "host/study/beam_strip.h"
#include "host/study/bus_tap.h"
#include "host/study/timeline.h"

namespace host {

class WebStudy final : public BusListener {
 public:
  // Follows the session's frames, scenes and show; listens to nothing yet.
  explicit WebStudy(Session& session);
  ~WebStudy() override;
  WebStudy(const WebStudy&) = delete;
  WebStudy& operator=(const WebStudy&) = delete;

  // On: listens from the next whole frame. Off: leaves the bus and the song,
  // drops what it kept.
  void set_on(bool on);
  bool on() const { return on_; }
  void event(const BusEvent& e) override;

  // Pictures go to the page as canvas pixels (each pixel the bytes R, G, B,
  // A), valid until the next call that draws them again.
  struct View {
    const Picture* strip = nullptr;
    std::string counts;  // a JSON object
  };
  // The frame the page shows: nothing for a frame begun before the study
  // was on, or long gone. Frames before `number` are dropped, since the page
  // shows frames in order.
  std::optional<View> show(std::uint64_t number);
  // The timeline of the scene on screen so far, up to the frame shown; null
  // until half a second after the last one drawn (sooner at a new scene).
  const Picture* timeline();

  // Bus events heard since the run began (a test's proof of silence when off).
  std::uint64_t heard() const { return heard_; }

 private:
  // One frame's events, from the retrace before it to its own.
  struct Kept {
    std::uint64_t number = 0;
    std::optional<BeamTiming> timing;  // when the adapter finished it
    pc::Nanos time = 0;
    std::vector<BusEvent> events;
  };
  struct Scene {
    std::string name;
    pc::Nanos start = 0;
    bool ended = false;
  };
  void finished(const pc::Frame& frame);
  void scene(const SceneChange& change);
  Kept& kept(std::uint64_t number);
  // Frames before `number` are gone for good.
  void drop_before(std::uint64_t number);

  pc::Pc& pc_;
  Show* show_ = nullptr;
  std::vector<Scene> scenes_;
  std::unique_ptr<BusTap> tap_;  // made when first switched on
  bool on_ = false;
  std::uint64_t first_kept_ = 0;  // frames before it are not (or no longer) kept
  std::deque<Kept> frames_;       // by number
  std::unique_ptr<TimelineRecorder> timeline_;
  pc::Nanos timeline_begin_ = 0;
  pc::Nanos timeline_from_ = pc::kNever;  // what the last timeline drawn showed
  pc::Nanos timeline_to_ = pc::kNever;
  pc::Nanos shown_time_ = pc::kNever;  // of the frame shown last
  Picture strip_picture_;
  Picture timeline_picture_;
  std::uint64_t heard_ = 0;
};

}  // namespace host
