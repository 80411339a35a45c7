// The page's study view: while it is on, the bus events of each frame made
// are kept with the frame until the page shows it (the machine runs ahead of
// the picture), and the page asks for the frame it shows: its beam strip and
// its counts (port accesses by device, interrupts by line, palette uploads).
// Off, no listener is on the bus and nothing is kept.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture.h"
#include "host/study/beam_strip.h"
#include "host/study/bus_tap.h"

namespace host {

class WebStudy final : public BusListener {
 public:
  explicit WebStudy(pc::Pc& pc);
  ~WebStudy() override;
  WebStudy(const WebStudy&) = delete;
  WebStudy& operator=(const WebStudy&) = delete;

  // On: listens from the next whole frame. Off: leaves the bus, drops what it kept.
  void set_on(bool on);
  bool on() const { return on_; }
  // The adapter finished `frame` (from the session's frame sink).
  void finished(const pc::Frame& frame);
  void event(const BusEvent& e) override;

  // What the page shows for a frame: the strip as canvas pixels (RGBA bytes)
  // and the counts as a JSON object. Frames before `number` are dropped,
  // since the page shows frames in order.
  struct View {
    const Picture* strip = nullptr;  // RGBA in each pixel's bytes; valid until the next call
    std::string counts;
  };
  // Nothing for a frame begun before the study was on, or long gone.
  std::optional<View> show(std::uint64_t number);

  // Bus events heard since the page began (a test's proof of silence when off).
  std::uint64_t heard() const { return heard_; }

 private:
  // One frame's events, from the retrace before it to its own.
  struct Kept {
    std::uint64_t number = 0;
    std::optional<BeamTiming> timing;  // when the adapter finished it
    std::vector<BusEvent> events;
  };
  Kept& kept(std::uint64_t number);
  // Frames before `number` are gone for good.
  void drop_before(std::uint64_t number);

  pc::Pc& pc_;
  std::unique_ptr<BusTap> tap_;  // made when first switched on
  bool on_ = false;
  std::uint64_t first_kept_ = 0;  // frames before it are not (or no longer) kept
  std::deque<Kept> frames_;       // by number
  Picture strip_;
  std::uint64_t heard_ = 0;
};

}  // namespace host
