/*
 * Writes the trace as JSON Lines to a stdio stream and keeps the errno of the first failed write,
 * flush or close, so the host checks one value at the end. open() clears that error, and close(),
 * which the destructor also runs, flushes and closes the stream only when it was opened as owned.
 */
#include "platform/trace.h"

#include <cerrno>

namespace pc {

// The result is dropped here; a host that needs it calls close() itself first, after which this
// call finds no stream and returns.
Trace::~Trace() { (void)close(); }

void Trace::open(std::FILE* out, bool owned) {
  out_ = out;
  owned_ = owned;
  error_ = 0;
}

void Trace::check(bool ok) {
  // Keeps only the first failure; a failed call that left errno at 0 is recorded as EIO, so
  // error() is never 0 after a failure.
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void Trace::flush() {
  if (out_) check(std::fflush(out_) == 0);
}

bool Trace::close() {
  if (out_ == nullptr) return error_ == 0;
  flush();
  if (owned_) check(std::fclose(out_) == 0);
  out_ = nullptr;
  return error_ == 0;
}

std::string json_string(std::string_view text) {
  std::string s = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (u < 0x20 || u >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          s += buf;
        } else {
          s += c;
        }
    }
  }
  return s + "\"";
}

namespace {
void append_value(std::string& line, const TraceValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    line += std::to_string(*i);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    line += *b ? "true" : "false";
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    line += json_string(*s);
  } else {
    line += '[';
    const auto& list = std::get<std::vector<std::int64_t>>(value);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) line += ',';
      line += std::to_string(list[i]);
    }
    line += ']';
  }
}
}  // namespace

void Trace::event(Nanos t, std::string_view name, std::initializer_list<TraceField> fields) {
  if (!out_) return;
  line_ = "{\"t_ns\":" + std::to_string(t) + ",\"event\":" + json_string(name);
  for (const auto& [key, value] : fields) {
    line_ += ',' + json_string(key) + ':';
    append_value(line_, value);
  }
  line_ += "}\n";
  // After a failed write the rest is not written: the host reports the first failure.
  if (error_ == 0) check(std::fwrite(line_.data(), 1, line_.size(), out_) == line_.size());
}

}  // namespace pc
