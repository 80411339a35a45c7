// The virtual PC: one clock, the port bus and the devices on it, the
// processor's interrupt flag and interrupt delivery, and the DOS/extender
// stand-ins. The show's code reaches the current machine through io.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/extender.h"
#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "platform/trace.h"

namespace pc {

class Vga;
class SoundCard;

struct MachineConfig {
  std::uint32_t low_pool_bytes = 400 * 1024;
  std::uint32_t high_pool_bytes = 16 * 1024 * 1024;
  std::vector<std::string> environment;  // "NAME=VALUE", in order
  // Interrupt controller masks as DOS leaves them: timer, keyboard and the
  // cascade open on the primary, everything closed on the secondary.
  std::uint8_t primary_mask = 0xB8;
  std::uint8_t secondary_mask = 0xFF;
  // The sound card, at port 0x220 on line 11 as the default ULTRASND says.
  bool sound_card = true;
  std::uint16_t card_port = 0x220;
  int card_irq = 11;
  // The display adapter; a machine that only plays music can go without.
  bool display = true;
};

// The machine waited for something no device will ever do, or ran past the
// host's time limit.
class MachineStalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Machine {
 public:
  // Virtual time one port access takes, as on the ISA bus.
  static constexpr Nanos kIoTime = 1000;

  explicit Machine(const MachineConfig& config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Nanos now() const { return scheduler.now(); }

  // Port accesses: each costs kIoTime and is a point where due interrupts arrive.
  std::uint8_t in_byte(std::uint16_t port);
  void out_byte(std::uint16_t port, std::uint8_t value);
  std::uint16_t in_word(std::uint16_t port);
  void out_word(std::uint16_t port, std::uint16_t value);

  void enable_interrupts();
  void disable_interrupts() { interrupt_flag_ = false; }
  bool interrupts_enabled() const { return interrupt_flag_; }

  // Busy-wait primitives: let time pass to the next device event, or by one
  // I/O slice (for waits on a running count).
  void idle_until_event();
  void idle_for_io();

  // Runs devices up to t, then delivers due interrupts.
  void advance_to(Nanos t);

  // BIOS mode set (interrupt 0x10, AH = 0).
  void set_video_mode(std::uint8_t mode);
  std::uint8_t video_mode() const { return video_mode_; }

  // Console text as DOS prints it.
  void console_output(std::string_view text);
  std::function<void(std::string_view)> console_sink;

  // Virtual time past which the machine stops with MachineStalled.
  Nanos time_limit = kNever;

  // Vertical retraces since power-on; the display adapter counts them.
  std::uint64_t retraces = 0;

  Scheduler scheduler;
  PortBus bus;
  PicPair pic;
  Pit pit;
  Keyboard keyboard;
  Trace trace;
  Extender extender;
  Dos dos;
  std::unique_ptr<Vga> vga;        // null when the machine has none
  std::unique_ptr<SoundCard> card;  // null when the machine has none

 private:
  void io_point();
  void deliver_interrupts();

  bool interrupt_flag_ = false;
  int interrupt_depth_ = 0;
  std::uint8_t video_mode_ = 3;
};

// The machine the show's code runs on.
Machine& machine();

// Makes `m` the current machine for its lifetime in scope.
class CurrentMachine {
 public:
  explicit CurrentMachine(Machine& m);
  ~CurrentMachine();
  CurrentMachine(const CurrentMachine&) = delete;
  CurrentMachine& operator=(const CurrentMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
