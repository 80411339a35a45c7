#include "platform/pit.h"

namespace pc {

Pit::Pit(Scheduler& clock, PicPair& pic) : clock_(clock), pic_(pic) {}

std::int64_t Pit::tick_now() const { return ticks_at(clock_.now(), kInputHz); }

std::uint16_t Pit::count_at(std::int64_t tick) const {
  if (!counting_ || tick < load_tick_) return held_;
  const std::int64_t elapsed = tick - load_tick_;
  const std::int64_t n = reload_;
  switch (mode_) {
    case 0:  // counts down through 0 and on, wrapping, without reloading
      return static_cast<std::uint16_t>(n - elapsed);
    case 2:  // N, N-1, ..., 1, then reloads
      return static_cast<std::uint16_t>(n - elapsed % n);
    default: {
      // Mode 3 counts by 2 from N (even) or N - 1 (odd) and reloads at each
      // half period. An odd count holds OUT high for (N + 1) / 2 clocks, the
      // last of them at 0, and low for (N - 1) / 2.
      const std::int64_t in_period = elapsed % n;
      const std::int64_t high = (n + 1) / 2;
      const std::int64_t k = in_period < high ? in_period : in_period - high;
      return static_cast<std::uint16_t>((n & ~std::int64_t{1}) - 2 * k);
    }
  }
}

std::uint16_t Pit::count_now() const { return count_at(tick_now()); }

std::uint8_t Pit::read_byte(std::uint16_t value, bool low) {
  return static_cast<std::uint8_t>(low ? value : value >> 8);
}

std::uint8_t Pit::read(std::uint16_t port) {
  if (port != kChannel0) return 0xFF;
  const std::uint16_t value = latched_ ? latch_ : count_now();
  std::uint8_t result;
  switch (access_) {
    case kLowOnly:
      result = read_byte(value, true);
      latched_ = false;
      break;
    case kHighOnly:
      result = read_byte(value, false);
      latched_ = false;
      break;
    default:
      result = read_byte(value, read_low_next_);
      if (!read_low_next_) latched_ = false;  // a latch holds until both bytes are read
      read_low_next_ = !read_low_next_;
      break;
  }
  return result;
}

void Pit::write(std::uint16_t port, std::uint8_t value) {
  if (port == kControl) write_control(value);
  else if (port == kChannel0) write_count(value);
}

void Pit::write_control(std::uint8_t value) {
  if ((value >> 6) != 0) return;  // channels 1 and 2 and the read-back command
  const auto access = static_cast<Access>((value >> 4) & 3);
  if (access == kLatch) {
    if (!latched_) {
      latch_ = count_now();
      latched_ = true;
    }
    return;
  }
  int mode = (value >> 1) & 7;
  if (mode >= 6) mode -= 4;  // 6 and 7 alias 2 and 3
  held_ = count_now();
  mode_ = mode;
  access_ = access;
  write_low_next_ = true;
  read_low_next_ = true;
  latched_ = false;
  // A control word stops the channel until a new count arrives.
  counting_ = false;
  pending_reload_ = 0;
  set_next_edge(-1);
}

void Pit::write_count(std::uint8_t value) {
  switch (access_) {
    case kLowOnly:
      load(value);
      break;
    case kHighOnly:
      load(static_cast<std::uint32_t>(value) << 8);
      break;
    default:
      if (write_low_next_) {
        written_low_ = value;
        write_low_next_ = false;
        // In mode 0 the first byte of a new count stops the countdown.
        if (mode_ == 0 && counting_) {
          held_ = count_now();
          counting_ = false;
          set_next_edge(-1);
        }
      } else {
        write_low_next_ = true;
        load(written_low_ | (static_cast<std::uint32_t>(value) << 8));
      }
      break;
  }
}

void Pit::load(std::uint32_t count) {
  const std::uint32_t n = count == 0 ? 65536 : count;
  if (mode_ != 0 && counting_) {
    // Periodic modes take a new count at the end of the running period.
    pending_reload_ = n;
    return;
  }
  reload_ = n;
  held_ = static_cast<std::uint16_t>(n);
  // The count enters the counting element on the next input clock.
  load_tick_ = tick_now() + 1;
  counting_ = true;
  set_next_edge(load_tick_ + n);
}

void Pit::set_next_edge(std::int64_t tick) {
  next_edge_tick_ = tick;
  next_edge_time_ = tick < 0 ? kNever : time_of_tick(tick, kInputHz);
  clock_.reschedule();
}

Nanos Pit::next_event() const { return next_edge_time_; }

void Pit::run_event(Nanos) {
  // OUT rises: IRQ0 sees an edge.
  pic_.raise(0);
  if (mode_ == 0) {
    set_next_edge(-1);
    return;
  }
  if (pending_reload_ != 0) {
    load_tick_ = next_edge_tick_;
    reload_ = pending_reload_;
    pending_reload_ = 0;
  }
  set_next_edge(next_edge_tick_ + reload_);
}

}  // namespace pc
