#include "host/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

Progress::Progress(pc::Nanos from, pc::Nanos to) : from_(from), to_(to), start_(Clock::now()), shown_(start_) {}

Progress::~Progress() {
  if (drawn_) std::fprintf(stderr, "\r%100s\r", "");
}

std::string Progress::line(pc::Nanos t, double seconds) const {
  const double done = to_ > from_ ? std::clamp(static_cast<double>(t - from_) / static_cast<double>(to_ - from_), 0.0, 1.0) : 0.0;
  const double virtual_seconds = (t - from_) / 1e9;
  const double speed = seconds > 0 ? virtual_seconds / seconds : 0.0;
  const int filled = static_cast<int>(30 * done);
  char left[32] = "--:-- left";
  if (speed > 0) {
    const long rest = std::lround(std::max<double>(to_ - t, 0) / 1e9 / speed);
    std::snprintf(left, sizeof left, "%ld:%02ld left", rest / 60, rest % 60);
  }
  char text[160];
  std::snprintf(text, sizeof text, "[%s%s] %3.0f%%  %6.1f s of %.1f s  %.2fx real time  %s",
                std::string(static_cast<std::size_t>(filled), '#').c_str(),
                std::string(static_cast<std::size_t>(30 - filled), '.').c_str(), 100 * done, virtual_seconds,
                (to_ - from_) / 1e9, speed, left);
  return text;
}

void Progress::update(pc::Nanos t) {
  const auto now = Clock::now();
  if (now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  std::fprintf(stderr, "\r%s ", line(t, std::chrono::duration<double>(now - start_).count()).c_str());
  drawn_ = true;
}

}  // namespace host
