// A stand-in for the display's retrace signal: input status 1 (0x3DA) with
// bit 3 set during the vertical retrace of a 70.086 Hz, 449-line frame.
#pragma once

#include "platform/machine.h"

class RetraceStub : public pc::PortDevice, public pc::TimedDevice {
 public:
  static constexpr std::int64_t kDotHz = 25'175'000;
  static constexpr std::int64_t kDotsPerLine = 800;
  static constexpr std::int64_t kDotsPerFrame = 449 * kDotsPerLine;
  static constexpr std::int64_t kRetraceStart = 412 * kDotsPerLine;
  static constexpr std::int64_t kRetraceEnd = 414 * kDotsPerLine;

  explicit RetraceStub(pc::Machine& m) : m_(m) {
    m.bus.map(0x3DA, 0x3DA, this);
    m.scheduler.add(this);
  }
  ~RetraceStub() override {
    m_.bus.unmap(this);
    m_.scheduler.remove(this);
  }

  static pc::Nanos retrace_start(std::int64_t frame) {
    return pc::time_of_tick(frame * kDotsPerFrame + kRetraceStart, kDotHz);
  }
  static std::int64_t frame_at(pc::Nanos t) { return pc::ticks_at(t, kDotHz) / kDotsPerFrame; }
  bool in_retrace() const {
    const std::int64_t dot = pc::ticks_at(m_.now(), kDotHz) % kDotsPerFrame;
    return dot >= kRetraceStart && dot < kRetraceEnd;
  }

  std::uint8_t read(std::uint16_t) override { return in_retrace() ? 0x08 : 0x00; }
  void write(std::uint16_t, std::uint8_t) override {}

  // Events at every edge of the retrace so that waits land on them exactly.
  pc::Nanos next_event() const override {
    const std::int64_t dot = pc::ticks_at(m_.now(), kDotHz);
    const std::int64_t base = dot - dot % kDotsPerFrame;
    for (std::int64_t edge : {base + kRetraceStart, base + kRetraceEnd, base + kDotsPerFrame + kRetraceStart}) {
      const pc::Nanos t = pc::time_of_tick(edge, kDotHz);
      if (t > last_) return t;
    }
    return pc::kNever;
  }
  std::uint64_t retraces = 0;  // retraces begun so far

  void run_event(pc::Nanos now) override {
    last_ = now;
    if (in_retrace()) ++retraces;
  }

 private:
  pc::Machine& m_;
  pc::Nanos last_ = -1;
};
