// The outputs that show how the show drives the hardware, attached to a
// session: the port log (--port-log), the beam strips (--beam) and the
// timeline (--timeline). Each follows the session's rules for files:
// staged as NAME.partial, one line naming the file when it fails.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/output_file.h"
#include "host/session.h"
#include "host/study/beam_strip.h"
#include "host/study/bus_tap.h"
#include "host/study/port_log.h"
#include "host/study/timeline.h"

namespace host {

// Writes the beam picture of each --beam moment: the frame on screen then
// beside the strip of its port accesses. A device on the machine's
// scheduler: it listens to the bus from shortly before each moment and
// draws at the moment itself.
class BeamShooter : public pc::TimedDevice {
 public:
  BeamShooter(Session& session, BusTap& tap, std::vector<Snap> beams);
  ~BeamShooter() override;
  BeamShooter(const BeamShooter&) = delete;
  BeamShooter& operator=(const BeamShooter&) = delete;

  pc::Nanos next_event() const override;
  void run_event(pc::Nanos now) override;
  // One line per picture not written (past the end of the show, a file error).
  std::vector<std::string> problems() const;

  // The strips drawn, in the order of their moments (for tests).
  const std::vector<BeamStrip>& strips() const { return strips_; }

 private:
  // Listening begins this long before a moment: two frames and more.
  static constexpr pc::Nanos kLead = 100'000'000;
  pc::Nanos listen_from() const { return beams_[next_].at - kLead; }
  std::string title(const pc::Frame& frame, pc::Nanos at) const;

  Session& session_;
  BusTap& tap_;
  std::vector<Snap> beams_;  // by time
  std::size_t next_ = 0;
  bool listening_ = false;
  BeamRecorder recorder_;
  std::vector<BeamStrip> strips_;
  std::vector<std::string> errors_;
};

class StudyOutputs {
 public:
  StudyOutputs(Session& session, const Options& options);
  ~StudyOutputs();
  StudyOutputs(const StudyOutputs&) = delete;
  StudyOutputs& operator=(const StudyOutputs&) = delete;

  // Opens the files that are written as the show runs; false with a
  // one-line `error` (kExitOutput).
  bool open(std::string& error);
  // After the run: completes the files and writes the pictures; one line
  // per output that could not be written.
  std::vector<std::string> finish();

  // The timeline gathered so far, up to now (for tests); empty without --timeline.
  Timeline timeline() const;

 private:
  Session& session_;
  const Options& options_;
  std::unique_ptr<BusTap> tap_;
  StagedOutput port_log_file_;
  std::FILE* port_log_out_ = nullptr;
  std::unique_ptr<PortLogWriter> port_log_;
  std::unique_ptr<BeamShooter> beams_;
  std::unique_ptr<TimelineRecorder> timeline_;
};

}  // namespace host
