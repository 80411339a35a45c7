/*
 * Implements the board's clock and port I/O. Each port access costs kIoTime of virtual time and is
 * a point where device events run and due interrupts enter their handlers. advance_to() is the
 * slow path that steps the scheduler event by event, delivering after each. io_point() is the fast
 * path that only moves the clock when nothing is due. out_bytes() hands a run of writes to the
 * device in one call when nothing could come between them. Interrupt handlers may nest only to a
 * fixed depth.
 */
#include "platform/board.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {
constexpr int kMaxInterruptNesting = 64;
}  // namespace

Board::Board(const MachineConfig& config)
    : pic(config.primary_mask, config.secondary_mask), pit(scheduler, pic), keyboard(scheduler, pic) {
  bus.map(PicPair::kPrimaryCommand, PicPair::kPrimaryData, &pic);
  bus.map(PicPair::kSecondaryCommand, PicPair::kSecondaryData, &pic);
  bus.map(Pit::kChannel0, Pit::kControl, &pit);
  bus.map(Keyboard::kDataPort, Keyboard::kDataPort, &keyboard);
  scheduler.add(&pit);
  scheduler.add(&keyboard);
  console_sink = [](std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
}

Board::~Board() = default;

void Board::advance_to(Nanos t) {
  if (t > time_limit) {
    // Devices still run up to the limit itself before the throw, so the clock stops exactly at
    // time_limit.
    scheduler.run_until(time_limit);
    throw MachineStalled("virtual time limit reached");
  }
  if (stop_request != nullptr && *stop_request != 0) throw MachineInterrupted{};
  // Interrupts are delivered after each event, so that handlers run at
  // their own time even when a wait jumps far ahead.
  for (Nanos next = scheduler.next_event(); next <= t; next = scheduler.next_event()) {
    // max() keeps the clock from going backwards when an event is already overdue.
    scheduler.run_until(std::max(next, now()));
    deliver_interrupts();
  }
  scheduler.skip_to(t);
  // This also serves a request that was already waiting when no event fell before t.
  deliver_interrupts();
}

// Most accesses fall between two events with no request waiting: then the
// slice only moves the clock.
void Board::io_point() {
  const Nanos t = now() + kIoTime;
  // An event due by t, or a step past the limit, needs the full path with its per-event delivery.
  if (t >= scheduler.next_event() || t > time_limit) return advance_to(t);
  scheduler.skip_to(t);
  if (interrupt_flag_ && pic.unmasked_request()) deliver_interrupts();
}

std::uint8_t Board::in_byte(std::uint16_t port) {
  io_point();
  const std::uint8_t value = bus.read(port);
  if (port_log) port_log->access({now(), port, value, false, false});
  return value;
}

void Board::out_byte(std::uint16_t port, std::uint8_t value) {
  io_point();
  if (port_log) port_log->access({now(), port, value, true, false});
  bus.write(port, value);
}

void Board::out_bytes(std::uint16_t port, const std::uint8_t* src, std::size_t count) {
  std::size_t i = 0;
  // The accesses that fall before the next event and the time limit, with
  // no interrupt to deliver, can go to the device as one string.
  if ((port_log == nullptr || !port_log->wants(port)) && !(interrupt_flag_ && pic.unmasked_request())) {
    // last is the final nanosecond before the next event or the limit, and fit counts whole slices
    // ending by then. With now at 0 and the next event at 5500, last is 5499 and five bytes fit.
    const Nanos last = std::min(scheduler.next_event() - 1, time_limit);
    const Nanos fit = last > now() ? (last - now()) / kIoTime : 0;
    const auto n = static_cast<std::size_t>(std::min<Nanos>(fit, static_cast<Nanos>(count)));
    PortDevice* device = bus.device(port);
    // A device that declines leaves i at 0, so every byte takes the per-byte path below; otherwise
    // only the bytes that did not fit do.
    if (n > 0 && device != nullptr && device->write_string(port, src, n, scheduler, kIoTime)) i = n;
  }
  for (; i < count; ++i) out_byte(port, src[i]);
}

std::uint16_t Board::in_word(std::uint16_t port) {
  io_point();
  const std::uint16_t value = bus.read16(port);
  if (port_log) port_log->access({now(), port, value, false, true});
  return value;
}

void Board::out_word(std::uint16_t port, std::uint16_t value) {
  io_point();
  if (port_log) port_log->access({now(), port, value, true, true});
  bus.write16(port, value);
}

void Board::enable_interrupts() {
  interrupt_flag_ = true;
  deliver_interrupts();
}

void Board::idle_until_event() {
  if (interrupt_flag_ && pic.pending()) {
    deliver_interrupts();
    return;
  }
  const Nanos next = scheduler.next_event();
  // No deliverable request and no event ahead: the wait could never end.
  if (next == kNever) throw MachineStalled("waiting, but no device will ever change anything");
  advance_to(std::max(next, now()));
}

void Board::idle_for_io() { io_point(); }

void Board::deliver_interrupts() {
  while (interrupt_flag_ && pic.unmasked_request()) {
    const int irq = pic.acknowledge();
    if (irq < 0) return;
    if (interrupt_depth_ >= kMaxInterruptNesting) throw MachineStalled("interrupt handlers nest without end");
    // The processor clears the flag on entry; the interrupt return restores it.
    interrupt_flag_ = false;
    ++interrupt_depth_;
    if (port_log) port_log->interrupt(now(), irq & 15);
    // A handler that enables interrupts can re-enter delivery through its own port accesses;
    // interrupt_depth_ counts that nesting against kMaxInterruptNesting.
    irq_vectors[irq & 15]();
    --interrupt_depth_;
    interrupt_flag_ = true;
  }
}

void Board::set_video_mode(std::uint8_t mode) {
  video_mode_ = mode;
  // The mode is recorded and traced even with no adapter plugged in.
  if (video) video->bios_set_mode(mode);
  trace.event(now(), "mode_set", {{"mode", std::int64_t{mode}}});
}

void Board::console_output(std::string_view text) {
  trace.event(now(), "console", {{"text", std::string(text)}});
  if (console_sink) console_sink(text);
}

}  // namespace pc
