#include "host/session.h"

#include <cstdio>

#include "host/run.h"
#include "shell/show.h"

namespace host {

Session::Session(const Options& options, bool headless) : options_(options), pc_(pc_config(options)) {
  script_keys(pc_.machine, options_);
  if (headless) pc_.machine.time_limit = kHeadlessTimeLimit;
}

bool Session::open_trace(std::string& error) {
  if (!options_.trace_path) return true;
  if (*options_.trace_path == "-") {
    machine().trace.open(stderr, false);
  } else if (std::FILE* f = std::fopen(options_.trace_path->c_str(), "wb")) {
    machine().trace.open(f, true);
  } else {
    error = "cannot write the trace to '" + *options_.trace_path + "'";
    return false;
  }
  return true;
}

bool Session::open_wav(std::string& error) {
  if (!options_.wav_path) return true;
  if (!wav_.open(*options_.wav_path)) {
    error = "cannot write the sound to '" + *options_.wav_path + "'";
    return false;
  }
  add_sound_sink(wav_);
  return true;
}

void Session::add_frame_sink(std::function<void(const pc::Frame&)> sink) { frame_sinks_.push_back(std::move(sink)); }

void Session::add_sound_sink(pc::AudioSink& sink) { sound_sinks_.push_back(&sink); }

void Session::on_start(std::function<void(pc::Nanos origin)> started) { starts_.push_back(std::move(started)); }

void Session::on_scene(std::function<void(const SceneChange&)> observer) {
  scene_observers_.push_back(std::move(observer));
}

int Session::run() {
  gate_.emplace(pc_, options_, drawing, [this] { open(); });
  const int status = run_show_on(pc_, [this](const SceneChange& change) { observe(change); });
  if (gate_->opened()) return status;
  std::fprintf(stderr, "tessera: %s\n", gate_->missed(scene_names()).c_str());
  return kExitUsage;
}

// The start point: from here on the card plays to the sound outputs and the
// adapter hands its frames to the frame outputs.
void Session::open() {
  const pc::Nanos origin = machine().now();
  // What the card played before now is not part of this run's sound.
  if (pc_.card) pc_.card->catch_up(origin);
  for (const auto& started : starts_) started(origin);
  if (pc_.card && !sound_sinks_.empty()) pc_.card->set_output(this);
  if (pc_.vga && !frame_sinks_.empty()) {
    pc_.vga->frame_sink = [this](const pc::Frame& frame) {
      for (const auto& sink : frame_sinks_) sink(frame);
    };
  }
}

void Session::observe(const SceneChange& change) {
  if (change.kind == SceneChange::start) {
    scenes_.push_back({change.scene, change.time, static_cast<std::int64_t>(change.frame), change.song_position});
  }
  gate_->observe(change);
  for (const auto& observer : scene_observers_) observer(change);
}

void Session::write(const std::int16_t* frames, std::size_t count) {
  for (pc::AudioSink* sink : sound_sinks_) sink->write(frames, count);
}

std::string Session::scene_names() const {
  std::string text;
  for (const SceneStart& s : scenes_) text += (text.empty() ? "" : ", ") + s.name;
  return text;
}

void Session::finish_sound() {
  const pc::Nanos now = machine().now();
  if (pc_.card) {
    pc_.card->catch_up(now);
    pc_.card->set_output(nullptr);
  } else {
    // Without a card the run was silent: the file still lasts as long as the run.
    const auto frames = static_cast<std::size_t>(pc::ticks_at(now - origin(), pc::SoundCard::kOutputHz));
    if (frames > wav_.frames()) wav_.write_silence(frames - wav_.frames());
  }
  wav_.finish();
}

}  // namespace host
