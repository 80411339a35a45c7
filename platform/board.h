// The system board and the processor: one clock, the port bus with the
// board's devices on it (interval timer, interrupt controllers, keyboard
// port), the interrupt flag, the vector table and interrupt delivery, and
// the video adapter slot. The DOS and extender stand-ins run on top of it
// (machine.h).
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "platform/trace.h"
#include "platform/video_adapter.h"

namespace pc {

struct MachineConfig {
  std::uint32_t low_pool_bytes = 400 * 1024;
  std::uint32_t high_pool_bytes = 16 * 1024 * 1024;
  std::vector<std::string> environment;  // "NAME=VALUE", in order
  // Interrupt controller masks as DOS leaves them: timer, keyboard and the
  // cascade open on the primary, everything closed on the secondary.
  std::uint8_t primary_mask = 0xB8;
  std::uint8_t secondary_mask = 0xFF;
};

// One port access as the bus saw it.
struct PortAccess {
  Nanos t;              // virtual time of the access
  std::uint16_t port;
  std::uint16_t value;  // the byte or word written or read
  bool write;
  bool word;            // a 16-bit access
};

// Where the board reports what passes on its bus while someone listens:
// every port access, and every interrupt as it enters its handler (the
// register-level tests, the host's port log and its pictures of the show).
class PortLog {
 public:
  virtual ~PortLog() = default;
  virtual void access(const PortAccess& access) = 0;
  // Whether accesses to `port` are wanted. A string to a port nobody wants
  // can go to its device whole (the palette uploads' fast path).
  virtual bool wants(std::uint16_t /*port*/) const { return true; }
  // An interrupt on line `irq` (0..15) entering its handler at time `t`.
  virtual void interrupt(Nanos /*t*/, int /*irq*/) {}
};

// The run was stopped from outside (Ctrl-C).
struct MachineInterrupted {};

// The machine waited for something no device will ever do, or ran past the
// host's time limit.
class MachineStalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A protected-mode interrupt handler: a routine and the state it works on.
// It is entered with interrupts disabled, sends its own end-of-interrupt and
// returns (the interrupt return).
struct IrqHandler {
  void (*entry)(void* context) = nullptr;
  void* context = nullptr;
  void operator()() const {
    if (entry != nullptr) entry(context);
  }
  bool operator==(const IrqHandler&) const = default;
};

// The handler that runs Routine(context).
template <auto Routine, typename Context>
IrqHandler irq_handler(Context& context) {
  return {[](void* c) { Routine(*static_cast<Context*>(c)); }, &context};
}

class Board {
 public:
  // Virtual time one port access takes, as on the ISA bus.
  static constexpr Nanos kIoTime = 1000;

  explicit Board(const MachineConfig& config);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;
  ~Board();

  Nanos now() const { return scheduler.now(); }

  // Port accesses: each costs kIoTime and is a point where due interrupts arrive.
  std::uint8_t in_byte(std::uint16_t port);
  void out_byte(std::uint16_t port, std::uint8_t value);
  // A string output: one access to `port` for each byte, in order.
  void out_bytes(std::uint16_t port, const std::uint8_t* src, std::size_t count);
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

  // The display window at linear 0xA0000: reads float high and writes are
  // lost when no adapter is plugged in.
  std::uint8_t video_read(std::uint32_t offset) { return video ? video->window_read(offset) : 0xFF; }
  void video_write(std::uint32_t offset, std::uint8_t value) {
    if (video) video->window_write(offset, value);
  }
  void video_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) {
    if (video) video->window_write_block(offset, src, count);
  }
  // Vertical retraces since power-on (0 without a display adapter).
  std::uint64_t retraces() const { return video ? video->retraces() : 0; }

  // Console text as DOS prints it.
  void console_output(std::string_view text);
  std::function<void(std::string_view)> console_sink;

  // When set, told of every port access and interrupt (tests, the host's
  // port log); off, the bus does no work for it.
  PortLog* port_log = nullptr;

  // Virtual time past which the machine stops with MachineStalled.
  Nanos time_limit = kNever;
  // When set and non-zero (a signal handler's flag), the machine stops at
  // its next event with MachineInterrupted.
  const volatile std::sig_atomic_t* stop_request = nullptr;

  Scheduler scheduler;
  PortBus bus;
  PicPair pic;
  Pit pit;
  Keyboard keyboard;
  Trace trace;
  VideoAdapter* video = nullptr;  // the display adapter plugged in, if any
  // The protected-mode interrupt vectors of the sixteen lines (the extender
  // sets them up with the BIOS's handlers and lets the show change them).
  std::array<IrqHandler, 16> irq_vectors{};

 private:
  void io_point();
  void deliver_interrupts();

  bool interrupt_flag_ = false;
  int interrupt_depth_ = 0;
  std::uint8_t video_mode_ = 3;
};

}  // namespace pc
