// The timeline: one picture of the show over virtual time. Lanes for the
// scenes, the song (its orders and patterns, and each wait of a scene for a
// song position), per displayed frame the port writes by device, the
// interrupts by line and the palette colours written, and the frames that
// repeated the one before or came late. What is counted and what is drawn
// are pixels into a buffer, no image library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/study/bus_tap.h"

struct SceneChange;
struct Show;
struct SongAsk;

namespace host {

// One displayed frame and what the show did for it: the accesses from the
// retrace before it to its own (BusEvent::frame).
struct TimelineFrame {
  std::uint64_t number = 0;
  pc::Nanos time = 0;  // its retrace, when it was finished and shown
  std::array<std::uint32_t, kDeviceCount> writes{};
  std::array<std::uint16_t, 16> interrupts{};  // by line
  std::uint32_t colour_bytes = 0;              // written to the DAC's data port
  // The picture is the one before it again.
  bool repeated = false;
  // The show met this frame's retrace late: it first saw it under way more
  // than a scan line after it began, or saw the retraces before and after
  // it but not this one.
  bool late = false;
};

struct Timeline {
  pc::Nanos from = 0;  // the start point
  pc::Nanos to = 0;    // the end of the run
  std::vector<TimelineFrame> frames;  // displayed, in order
  struct Scene {
    std::string name;
    pc::Nanos start = 0;  // within [from, to]
    pc::Nanos end = 0;
  };
  std::vector<Scene> scenes;
  // An entry of the song's order list, from its first tick heard.
  struct Order {
    int order = 0;
    int pattern = 0;
    pc::Nanos start = 0;
    pc::Nanos end = 0;
  };
  std::vector<Order> orders;
  // A scene waiting for the song: from its first asking, the tick that
  // reached the position, and the scene going on.
  struct Wait {
    std::string scene;
    std::uint32_t position = 0;
    pc::Nanos asked = 0;
    pc::Nanos reached = 0;
    pc::Nanos released = 0;
  };
  std::vector<Wait> waits;
};

// Gathers the timeline of a run: from the bus (all devices and interrupts),
// the session's frames and scene changes, and the show's song.
class TimelineRecorder final : public BusListener {
 public:
  explicit TimelineRecorder(const pc::Pc& pc) : pc_(pc) {}

  // The start point: what comes before it is not on the timeline.
  void begin(pc::Nanos origin);
  void event(const BusEvent& e) override;
  void frame(const pc::Frame& frame);
  void scene(const SceneChange& change);
  // Follows the show's song: its orders, and the scenes' waits for it.
  void follow(Show& show);
  // The timeline up to `end`.
  Timeline finish(pc::Nanos end);
  // The part from `from` (not before the start point) to `to`, with the
  // frames shown in it (the web page's timeline of the scene so far).
  Timeline between(pc::Nanos from, pc::Nanos to) const;

 private:
  TimelineFrame& at(std::uint64_t number);
  void song_asked(const SongAsk& ask);

  const pc::Pc& pc_;
  pc::Nanos from_ = pc::kNever;
  std::uint64_t first_ = 0;             // frames_[0]'s number
  std::vector<TimelineFrame> frames_;   // by number from first_, displayed or not
  std::vector<bool> shown_;
  std::vector<pc::Nanos> retrace_seen_; // when the show first saw each retrace (-1: never)
  std::vector<double> line_ns_;         // the scan line's time at each frame
  std::vector<std::uint32_t> last_picture_;
  std::vector<Timeline::Scene> scenes_;
  std::vector<Timeline::Order> orders_;
  std::vector<Timeline::Wait> waits_;
  std::string scene_now_;
};

// The picture: about 2400 x 900.
Picture draw_timeline(const Timeline& timeline, const std::string& title);

}  // namespace host
