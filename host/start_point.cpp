#include "host/start_point.h"

#include <cstdio>
#include <cstring>
#include <variant>

#include "host/run.h"

namespace host {

namespace {

template <typename T>
const T* field(std::initializer_list<pc::TraceField> fields, std::string_view key) {
  for (const auto& [k, v] : fields) {
    if (k == key) return std::get_if<T>(&v);
  }
  return nullptr;
}

}  // namespace

void SceneLog::observe(pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> fields) {
  if (event != "scene_start") return;
  const auto* name = field<std::string>(fields, "scene");
  const auto* frame = field<std::int64_t>(fields, "frame");
  const auto* song = field<std::int64_t>(fields, "song_position");
  if (name == nullptr) return;
  scenes_.push_back({*name, t, frame ? *frame : 0, song ? *song : 0});
}

std::string SceneLog::names() const {
  std::string text;
  for (const SceneStart& s : scenes_) text += (text.empty() ? "" : ", ") + s.name;
  return text;
}

ShowScan scan_show(const Options& options) {
  pc::Pc pc(pc_config(options));
  pc.vga->drawing = false;
  script_keys(pc.machine, options);
  SceneLog log;
  pc.machine.trace.observer = [&log](pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> f) {
    log.observe(t, event, f);
  };
  pc.machine.time_limit = kHeadlessTimeLimit;
  pc.machine.console_sink = [](std::string_view) {};
  ShowScan scan;
  scan.status = run_show_on(pc);
  scan.end = pc.machine.now();
  scan.scenes = log.scenes();
  return scan;
}

std::string scene_table(const ShowScan& scan) {
  std::string text = "scene          start (s)    frame  song position\n";
  char line[160];
  for (const SceneStart& s : scan.scenes) {
    std::snprintf(line, sizeof line, "%-14s %9.3f %8lld %14lld\n", s.name.c_str(), s.time / 1e9,
                  static_cast<long long>(s.frame), static_cast<long long>(s.song_position));
    text += line;
  }
  std::snprintf(line, sizeof line, "%-14s %9.3f\n", "(end)", scan.end / 1e9);
  return text + line;
}

StartGate::StartGate(pc::Pc& pc, const Options& options, std::function<void()> open)
    : pc_(pc), scene_(options.start_scene), at_(options.start_at), open_(std::move(open)) {
  if (at_) {
    pc_.machine.scheduler.add(this);
  } else if (!scene_) {
    open_now();
  }
}

StartGate::~StartGate() { pc_.machine.scheduler.remove(this); }

pc::Nanos StartGate::next_event() const { return !opened_ && at_ ? *at_ : pc::kNever; }

void StartGate::run_event(pc::Nanos) { open_now(); }

void StartGate::observe(pc::Nanos, std::string_view event, std::initializer_list<pc::TraceField> fields) {
  if (opened_ || !scene_ || event != "scene_start") return;
  const auto* name = field<std::string>(fields, "scene");
  if (name != nullptr && *name == *scene_) open_now();
}

void StartGate::open_now() {
  opened_ = true;
  origin_ = pc_.machine.now();
  // The frame in progress was begun without drawing unless drawing was on.
  first_frame_ = pc_.machine.retraces() + (pc_.vga && !pc_.vga->drawing ? 2 : 1);
  if (pc_.vga) pc_.vga->drawing = true;
  open_();
}

std::string StartGate::missed(const SceneLog& seen) const {
  char text[96];
  std::snprintf(text, sizeof text, "the show ended at %.3f s", pc_.machine.now() / 1e9);
  if (scene_) return std::string(text) + " without a scene '" + *scene_ + "' (its scenes: " + seen.names() + ")";
  std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ", before --start-at %.3f s", *at_ / 1e9);
  return text;
}

}  // namespace host
