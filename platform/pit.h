// Channel 0 of the 8253/8254 interval timer, wired to IRQ0. Modes 0
// (interrupt on terminal count), 2 (rate generator) and 3 (square wave)
// are modelled with the exact input clock; channels 1 and 2 are absent.
#pragma once

#include <cstdint>

#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"

namespace pc {

class Pit : public PortDevice, public TimedDevice {
 public:
  static constexpr std::int64_t kInputHz = 1'193'182;
  static constexpr std::uint16_t kChannel0 = 0x40;
  static constexpr std::uint16_t kControl = 0x43;

  // Starts as the BIOS leaves it: mode 3, count 65,536 (18.2 Hz), running.
  Pit(Scheduler& clock, PicPair& pic);

  int mode() const { return mode_; }
  // The count the channel reloads from: 1..65,536 (a written 0 means 65,536).
  std::uint32_t reload() const { return reload_; }
  // The counting element as a read without latch would see it now.
  std::uint16_t count_now() const;

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;

  Nanos next_event() const override;
  void run_event(Nanos now) override;

 private:
  enum Access { kLatch = 0, kLowOnly = 1, kHighOnly = 2, kLowHigh = 3 };

  std::int64_t tick_now() const;
  std::uint16_t count_at(std::int64_t tick) const;
  void write_control(std::uint8_t value);
  void write_count(std::uint8_t value);
  void load(std::uint32_t count);
  void set_next_edge(std::int64_t tick);
  std::uint8_t read_byte(std::uint16_t value, bool low);

  Scheduler& clock_;
  PicPair& pic_;
  int mode_ = 3;
  Access access_ = kLowHigh;
  bool write_low_next_ = true;
  bool read_low_next_ = true;
  std::uint8_t written_low_ = 0;
  bool latched_ = false;
  std::uint16_t latch_ = 0;
  std::uint32_t reload_ = 65536;
  std::uint32_t pending_reload_ = 0;  // periodic modes: count written while running
  bool counting_ = true;
  std::uint16_t held_ = 0;            // what reads show while not counting
  std::int64_t load_tick_ = 0;        // input clock tick at which the count was N
  std::int64_t next_edge_tick_ = 65536;  // next rising edge of OUT, or -1
  // Its virtual time, kept with it: every port access asks for it.
  Nanos next_edge_time_ = time_of_tick(65536, kInputHz);
};

}  // namespace pc
