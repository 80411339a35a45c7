// The keyboard controller's data port 0x60: every key press and release puts
// its scan code there and raises IRQ1. As on the controller, a code waits
// in the output buffer until the port is read, and later codes queue behind
// it. Keys come from a script of virtual times (tests, --esc-at) or from the
// host as they happen (the window).
#pragma once

#include <cstdint>
#include <deque>

#include "platform/pic.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"

namespace pc {

class Keyboard : public PortDevice, public TimedDevice {
 public:
  static constexpr std::uint16_t kDataPort = 0x60;
  static constexpr std::uint8_t kEscPress = 0x01;
  static constexpr std::uint8_t kReleaseBit = 0x80;

  Keyboard(Scheduler& scheduler, PicPair& pic) : scheduler_(scheduler), pic_(pic) {}

  // Schedules a scan code at virtual time t (kept in time order).
  void schedule(Nanos t, std::uint8_t scan_code);

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t, std::uint8_t) override {}

  Nanos next_event() const override;
  void run_event(Nanos now) override;

 private:
  struct Key {
    Nanos at;
    std::uint8_t code;
  };
  Scheduler& scheduler_;
  PicPair& pic_;
  std::deque<Key> script_;
  std::uint8_t data_ = 0;
  bool buffer_full_ = false;
};

}  // namespace pc
