#include "platform/trace.h"

namespace pc {

Trace::~Trace() {
  flush();
  if (owned_ && out_) std::fclose(out_);
}

void Trace::open(std::FILE* out, bool owned) {
  out_ = out;
  owned_ = owned;
}

void Trace::flush() {
  if (out_) std::fflush(out_);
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
  std::fwrite(line_.data(), 1, line_.size(), out_);
}

}  // namespace pc
