// The event trace: JSON Lines, one object per event, each stamped with the
// virtual time. Off unless the host opens it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/clock.h"

namespace pc {

using TraceValue = std::variant<std::int64_t, bool, std::string, std::vector<std::int64_t>>;
using TraceField = std::pair<std::string_view, TraceValue>;

class Trace {
 public:
  Trace() = default;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace();

  // Writes to `out` from now on; the trace closes it at the end when `owned`.
  void open(std::FILE* out, bool owned);
  bool enabled() const { return out_ != nullptr; }
  void event(Nanos t, std::string_view name, std::initializer_list<TraceField> fields = {});
  void flush();
  // Flushes, and closes the file when owned; the trace is off afterwards.
  // False when any write, the flush or the close failed.
  bool close();
  // errno of the first failed write, flush or close; 0 when none failed.
  int error() const { return error_; }

 private:
  void check(bool ok);

  std::FILE* out_ = nullptr;
  bool owned_ = false;
  int error_ = 0;
  std::string line_;
};

// JSON string literal of `text`, quotes included.
std::string json_string(std::string_view text);

}  // namespace pc
