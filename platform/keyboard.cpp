/*
 * Feeds scan codes, kept in time order, through a one-byte buffer. An event fires only while the
 * buffer is empty: it latches the next code and raises IRQ1. A data-port read empties the buffer
 * again.
 */
#include "platform/keyboard.h"

#include <algorithm>

namespace pc {

void Keyboard::schedule(Nanos t, std::uint8_t scan_code) {
  // upper_bound puts a code after any scheduled at the same time, keeping their order.
  const auto later = std::upper_bound(script_.begin(), script_.end(), t,
                                      [](Nanos at, const Key& k) { return at < k.at; });
  script_.insert(later, Key{t, scan_code});
  scheduler_.reschedule();
}

std::uint8_t Keyboard::read(std::uint16_t port) {
  if (port != kDataPort) return 0xFF;
  // An emptied buffer lets the next key in.
  buffer_full_ = false;
  scheduler_.reschedule();
  return data_;
}

Nanos Keyboard::next_event() const { return script_.empty() || buffer_full_ ? kNever : script_.front().at; }

void Keyboard::run_event(Nanos) {
  data_ = script_.front().code;
  script_.pop_front();
  buffer_full_ = true;
  pic_.raise(1);
}

}  // namespace pc
