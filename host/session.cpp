/*
 * Builds the machine for one run from the options and connects the show's progress to the outputs
 * a front end registers before run(). run() creates the StartGate with open() as its callback and
 * passes it every scene change through observe(). When the gate opens, open() catches the card up,
 * calls the start callbacks, and only then routes card sound through write() to the sound sinks
 * and adapter frames to the frame sinks. After run(), finish_sound() and then finish_outputs()
 * complete the staged trace and WAV files.
 */
#include "host/session.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "host/run.h"
#include "shell/show.h"

namespace host {

namespace {

// One flag for the whole process, shared by every Session; a volatile sig_atomic_t, so a signal
// handler may set it. Nothing here clears it, so after an interrupt any later session sees it set
// as well.
volatile std::sig_atomic_t g_interrupted = 0;

}  // namespace

Session::Session(const Options& options, bool headless) : options_(options), pc_(pc_config(options)) {
  script_keys(pc_.machine, options_);
  if (headless) pc_.machine.time_limit = kHeadlessTimeLimit;
  // The machine gets the flag's address, so interrupt() reaches whichever session is running.
  pc_.machine.stop_request = &g_interrupted;
}

Session::~Session() {
  // Closed before the unfinished files are removed.
  (void)machine().trace.close();
  (void)wav_.finish();
}

void Session::interrupt() { g_interrupted = 1; }

bool Session::interrupted() { return g_interrupted != 0; }

bool Session::open_trace(std::string& error) {
  if (!options_.trace_path) return true;
  // With "-" the trace goes to standard error, passed with false where the file opened below is
  // passed with true, and no staged file is made.
  if (*options_.trace_path == "-") {
    machine().trace.open(stderr, false);
    return true;
  }
  // The trace is written to trace_file_.written(), not directly to the named path; complete() in
  // finish_outputs() is what finishes it.
  if (!trace_file_.stage(*options_.trace_path, error)) return false;
  std::FILE* f = std::fopen(trace_file_.written().c_str(), "wb");
  if (f == nullptr) {
    error = write_error(*options_.trace_path, errno);
    trace_file_.discard();
    return false;
  }
  machine().trace.open(f, true);
  return true;
}

bool Session::open_wav(std::string& error) {
  if (!options_.wav_path) return true;
  if (!wav_file_.stage(*options_.wav_path, error)) return false;
  if (!wav_.open(wav_file_.written())) {
    error = write_error(*options_.wav_path, errno);
    wav_file_.discard();
    return false;
  }
  // wav_ joins the sound sinks now but receives nothing until open() connects the card at the
  // start point.
  add_sound_sink(wav_);
  return true;
}

std::vector<std::string> Session::finish_outputs() {
  std::vector<std::string> problems;
  std::string error;
  // Each output is finished and reported on its own, so a failed trace does not stop the WAV file
  // from completing. A failed close or finish discards the staged file; otherwise complete() can
  // still fail with its own message. An empty result means every requested output was written.
  if (options_.trace_path) {
    const std::string name = *options_.trace_path == "-" ? "standard error" : *options_.trace_path;
    if (!machine().trace.close()) {
      problems.push_back(write_error(name, machine().trace.error()));
      trace_file_.discard();
    } else if (!trace_file_.complete(error)) {
      problems.push_back(error);
    }
  }
  if (options_.wav_path) {
    if (!wav_.finish()) {
      problems.push_back(write_error(*options_.wav_path, wav_.error()));
      wav_file_.discard();
    } else if (!wav_file_.complete(error)) {
      problems.push_back(error);
    }
  }
  return problems;
}

void Session::add_frame_sink(std::function<void(const pc::Frame&)> sink) { frame_sinks_.push_back(std::move(sink)); }

void Session::add_sound_sink(pc::AudioSink& sink) { sound_sinks_.push_back(&sink); }

void Session::on_start(std::function<void(pc::Nanos origin)> started) { starts_.push_back(std::move(started)); }

void Session::on_scene(std::function<void(const SceneChange&)> observer) {
  scene_observers_.push_back(std::move(observer));
}

void Session::on_show(std::function<void(Show&)> prepare) { show_observers_.push_back(std::move(prepare)); }

int Session::run() {
  // With neither a start scene nor a start time the gate opens in its constructor, so open() runs
  // here, before the show, with the sinks and callbacks already registered.
  gate_.emplace(pc_, options_, drawing, [this] { open(); });
  const int status = run_show_on(
      pc_, [this](const SceneChange& change) { observe(change); },
      [this](Show& show) {
        // Each on_show callback sees the show before it runs, in registration order.
        for (const auto& prepare : show_observers_) prepare(show);
      });
  if (status == kExitFatal) {
    // The show's own line ends without a line break: on a terminal ours
    // starts on a line of its own.
    std::fflush(stdout);
    // The extra line break goes only to a terminal, so piped output is left unchanged.
    if (isatty(STDOUT_FILENO) != 0) std::fputs("\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "tessera: the show ran out of memory (pools %u KB and %u KB); try larger --pools\n",
                 static_cast<unsigned>(options_.low_pool_kb), static_cast<unsigned>(options_.high_pool_kb));
  }
  // When the gate never opened, the show's own status is dropped: the reason, with the scenes that
  // did start, goes to standard error and kExitUsage is returned.
  if (gate_->opened()) return status;
  std::fprintf(stderr, "tessera: %s\n", gate_->missed(scene_names()).c_str());
  return kExitUsage;
}

// The start point: from here on the card plays to the sound outputs and the
// adapter hands its frames to the frame outputs.
void Session::open() {
  // The same time as the gate's origin_, which open_now() sets just before calling here.
  const pc::Nanos origin = machine().now();
  // What the card played before now is not part of this run's sound.
  if (pc_.card) pc_.card->catch_up(origin);
  // The start callbacks run before the emptiness checks below, so a sound sink one of them adds is
  // still connected. With no sinks, neither the card's output nor the adapter's frame_sink is ever
  // set.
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
    // Only starts are kept, in the order they happen; ends reach the gate and the observers but
    // are not recorded.
    scenes_.push_back({change.scene, change.time, static_cast<std::int64_t>(change.frame), change.song_position});
  }
  // The gate sees a change before the observers do, so an observer told of the start scene already
  // finds started() true.
  gate_->observe(change);
  for (const auto& observer : scene_observers_) observer(change);
}

void Session::write(const std::int16_t* frames, std::size_t count) {
  // Every sink gets the same frames, in registration order.
  for (pc::AudioSink* sink : sound_sinks_) sink->write(frames, count);
}

std::string Session::scene_names() const {
  std::string text;
  // Joined with ", ": scenes "a" then "b" give "a, b"; a run with no scenes gives an empty string.
  for (const SceneStart& s : scenes_) text += (text.empty() ? "" : ", ") + s.name;
  return text;
}

void Session::finish_sound() {
  const pc::Nanos now = machine().now();
  if (pc_.card) {
    // Catching up to now before detaching delivers the card's last stretch of sound to the sinks.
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
