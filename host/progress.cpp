/*
 * Draws a one-line bar on stderr, redrawn at most every 200 ms of wall time (the first time 200 ms
 * after construction, since shown_ starts at start_); the destructor blanks the line only once it
 * has been drawn.
 */
#include "host/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {

Progress::Progress(pc::Nanos from, pc::Nanos to) : from_(from), to_(to), start_(Clock::now()), shown_(start_) {}

Progress::~Progress() {
  if (drawn_) std::fprintf(stderr, "\r%80s\r", "");
}

void Progress::update(pc::Nanos t) {
  const auto now = Clock::now();
  if (now - shown_ < std::chrono::milliseconds(200)) return;
  shown_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // With to <= from the share stays 0; past `to`, the bar and percentage stop at 100%.
  const double done = to_ > from_ ? static_cast<double>(t - from_) / static_cast<double>(to_ - from_) : 0.0;
  const int filled = static_cast<int>(30 * std::min(done, 1.0));
  std::fprintf(stderr, "\r[%s%s] %3.0f%%  %6.1f s of %.1f s  %.2fx real time ", std::string(filled, '#').c_str(),
               std::string(30 - filled, '.').c_str(), 100 * std::min(done, 1.0), (t - from_) / 1e9,
               (to_ - from_) / 1e9, seconds > 0 ? (t - from_) / 1e9 / seconds : 0.0);
  drawn_ = true;
}

}  // namespace host
