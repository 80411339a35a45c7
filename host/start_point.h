// Where the viewer's show begins: at a scene (by the name the trace gives
// it) or at a virtual time. The machine runs up to there without drawing or
// sound output, so what follows looks and sounds exactly as in a run from
// the start; then the window, sound and recordings open.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/options.h"
#include "pc/pc.h"

struct SceneChange;

namespace host {

// What the adapter draws: from the start point on; before it too (a snap
// there needs its frame); or nothing at all (a run that only follows the
// scenes).
enum class Drawing { from_start, always, never };

// Opens the outputs (through `open`) when the show reaches the start point;
// with no start point at once. A device on the machine's scheduler for a
// start time; told of the scene changes for a start scene. It alone turns
// the adapter's drawing off and on.
class StartGate : public pc::TimedDevice {
 public:
  StartGate(pc::Pc& pc, const Options& options, Drawing drawing, std::function<void()> open);
  ~StartGate() override;
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  pc::Nanos next_event() const override;
  void run_event(pc::Nanos now) override;
  void observe(const SceneChange& change);

  bool opened() const { return opened_; }
  pc::Nanos origin() const { return origin_; }
  // Why the start point was never reached, for a run that ended first;
  // `scenes` names the scenes it had.
  std::string missed(const std::string& scenes) const;

 private:
  void open_now();

  pc::Pc& pc_;
  std::optional<std::string> scene_;
  std::optional<pc::Nanos> at_;
  Drawing drawing_;
  std::function<void()> open_;
  bool opened_ = false;
  pc::Nanos origin_ = 0;
};

}  // namespace host
