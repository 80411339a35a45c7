// Where the viewer's show begins: at a scene (by the name the trace gives
// it) or at a virtual time. The machine runs up to there without drawing or
// sound output, so what follows looks and sounds exactly as in a run from
// the start; then the window, sound and recordings open.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "pc/pc.h"

namespace host {

// A scene as the trace reports its start.
struct SceneStart {
  std::string name;
  pc::Nanos time = 0;
  std::int64_t frame = 0;
  std::int64_t song_position = 0;
};

// Collects scene starts from trace events.
class SceneLog {
 public:
  void observe(pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> fields);
  const std::vector<SceneStart>& scenes() const { return scenes_; }
  // The names, comma-separated.
  std::string names() const;

 private:
  std::vector<SceneStart> scenes_;
};

// A headless run of the show with the options' machine and keys, drawing
// nothing and playing nowhere: where each scene starts and when it ends.
struct ShowScan {
  std::vector<SceneStart> scenes;
  pc::Nanos end = 0;
  int status = 0;
};
ShowScan scan_show(const Options& options);

// The table --list-scenes prints.
std::string scene_table(const ShowScan& scan);

// Opens the outputs (through `open`) when the show reaches the start point;
// with no start point at once. A device on the machine's scheduler for a
// start time; the host passes it the trace's events for a start scene.
class StartGate : public pc::TimedDevice {
 public:
  StartGate(pc::Pc& pc, const Options& options, std::function<void()> open);
  ~StartGate() override;
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  pc::Nanos next_event() const override;
  void run_event(pc::Nanos now) override;
  void observe(pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> fields);

  bool opened() const { return opened_; }
  pc::Nanos origin() const { return origin_; }
  // Whether a finished frame belongs to the viewer's show: frames begun
  // before the start point were not drawn.
  bool shows(const pc::Frame& frame) const { return opened_ && frame.number >= first_frame_; }
  // Why the start point was never reached, for a run that ended first.
  std::string missed(const SceneLog& seen) const;

 private:
  void open_now();

  pc::Pc& pc_;
  std::optional<std::string> scene_;
  std::optional<pc::Nanos> at_;
  std::function<void()> open_;
  bool opened_ = false;
  pc::Nanos origin_ = 0;
  std::uint64_t first_frame_ = 0;
};

}  // namespace host
