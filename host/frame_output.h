// Frames to PNG files: snapshots at given virtual times, and every Nth
// displayed frame into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"
#include "pc/pc.h"
#include "vga/adapter/frame.h"

namespace host {

// Writes the frame on screen at each snap time. A device on the machine's
// scheduler, so each snap lands at its exact virtual time.
class SnapShooter : public pc::TimedDevice {
 public:
  // `raw`: one pixel per frame pixel instead of the 4:3 picture.
  SnapShooter(pc::Pc& pc, std::vector<Snap> snaps, bool raw = false);
  ~SnapShooter() override;
  SnapShooter(const SnapShooter&) = delete;
  SnapShooter& operator=(const SnapShooter&) = delete;

  pc::Nanos next_event() const override;
  void run_event(pc::Nanos now) override;

  // One line per snap not written (past the end of the show, or a file
  // error); empty when all went well.
  std::vector<std::string> problems() const;

 private:
  pc::Pc& pc_;
  std::vector<Snap> snaps_;  // by time
  bool raw_;
  std::size_t next_ = 0;
  std::vector<std::string> errors_;
};

// The line for a picture at a moment the show never reached: "no WHAT at
// 9999.000 s: the show ended at 156.425 s ('FILE' not written)".
std::string missed_moment(const char* what, const Snap& moment, pc::Nanos end);

// Writes every `every`-th frame handed to it as DIR/frame_NNNNNN.png, NNNNNN
// being the frame's retrace number.
class FrameRecorder {
 public:
  FrameRecorder(std::string folder, int every, bool raw = false)
      : folder_(std::move(folder)), every_(every), raw_(raw) {}
  void operator()(const pc::Frame& frame);
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  int every_;
  bool raw_;
  std::uint64_t seen_ = 0;
  std::string error_;
};

}  // namespace host
