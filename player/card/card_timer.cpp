#include "player/card/card_timer.h"

namespace pc {

namespace {
constexpr std::uint8_t kTimer2Enable = 0x08;
constexpr std::uint8_t kStartTimer2 = 0x02;
constexpr std::uint8_t kResetFlags = 0x80;
}  // namespace

int CardTimer::line_of_latch(std::uint8_t latch) {
  // Codes 1..7 pick lines 2, 5, 3, 7, 11, 12, 15; line 2 of the bus is the
  // AT's line 9, where the cascade input forwards it.
  static constexpr int kLines[8] = {-1, 9, 5, 3, 7, 11, 12, 15};
  return kLines[latch & 7];
}

void CardTimer::set_control(std::uint8_t value) {
  control_ = value;
  if (!(value & kTimer2Enable)) pending_ = false;
}

void CardTimer::command(std::uint8_t value, Nanos now) {
  if (value & kResetFlags) {
    pending_ = false;
    return;
  }
  const bool start = value & kStartTimer2;
  if (start && !running_) next_ = now + period();
  running_ = start;
}

void CardTimer::stop() {
  running_ = false;
  pending_ = false;
  control_ = 0;
}

bool CardTimer::expire(Nanos now) {
  (void)now;
  next_ += period();  // reloads the count at every expiry
  if (!(control_ & kTimer2Enable) || pending_) return false;
  pending_ = true;
  return true;
}

}  // namespace pc
