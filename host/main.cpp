// tessera: the show on the virtual PC, in real time or headless.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/contact_sheet.h"
#include "host/frame_output.h"
#include "host/options.h"
#include "host/presenter.h"
#include "host/recorder.h"
#include "host/run.h"
#include "host/sound.h"
#include "host/start_point.h"
#include "host/window.h"

namespace {

// Frames of the show's modes are this wide, border included.
constexpr int kFrameWidth = 336;

// Set by Ctrl-C during a recording: the run stops at the next frame.
volatile std::sig_atomic_t g_interrupted = 0;

// A one-line progress bar on a terminal: share done, virtual time, speed.
class Progress {
 public:
  Progress(pc::Nanos from, pc::Nanos to) : from_(from), to_(to), start_(Clock::now()), shown_(start_) {}
  void update(pc::Nanos t) {
    const auto now = Clock::now();
    if (now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double done = to_ > from_ ? static_cast<double>(t - from_) / static_cast<double>(to_ - from_) : 0.0;
    const int filled = static_cast<int>(30 * std::min(done, 1.0));
    std::fprintf(stderr, "\r[%s%s] %3.0f%%  %6.1f s of %.1f s  %.2fx real time ", std::string(filled, '#').c_str(),
                 std::string(30 - filled, '.').c_str(), 100 * std::min(done, 1.0), (t - from_) / 1e9,
                 (to_ - from_) / 1e9, seconds > 0 ? (t - from_) / 1e9 / seconds : 0.0);
    drawn_ = true;
  }
  ~Progress() {
    if (drawn_) std::fprintf(stderr, "\r%80s\r", "");
  }

 private:
  using Clock = std::chrono::steady_clock;
  pc::Nanos from_, to_;
  Clock::time_point start_, shown_;
  bool drawn_ = false;
};

// The machine runs on a thread of its own, held to the sound; this thread
// shows its frames when they are due and handles the window.
int run_in_window(pc::Pc& pc, host::Window& window, host::Presenter& presenter) {
  int status = host::kExitOk;
  std::exception_ptr failure;
  std::thread machine([&] {
    try {
      status = host::run_show_on(pc);
    } catch (...) {
      failure = std::current_exception();
    }
    presenter.finish();
  });
  presenter.show_on(window);
  machine.join();
  if (failure) std::rethrow_exception(failure);
  return status;
}

int run(int argc, char** argv) {
  std::string error;
  const auto options = host::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitUsage;
  }
  if (options->help) {
    std::fputs(host::usage().c_str(), stdout);
    return host::kExitOk;
  }
  if (options->contact_sheet) {
    if (host::write_contact_sheet(*options->contact_sheet, error)) return host::kExitOk;
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitOutput;
  }
  if (options->list_scenes) {
    const host::ShowScan scan = host::scan_show(*options);
    std::fputs(host::scene_table(scan).c_str(), stdout);
    return scan.status;
  }
  // A recording is made headless; ffmpeg going away is an error, not a signal.
  const bool recording = options->record_path.has_value();
  const bool headless = options->headless || recording;
  std::signal(SIGPIPE, SIG_IGN);
  if (recording) std::signal(SIGINT, [](int) { g_interrupted = 1; });

  pc::Pc pc(host::pc_config(*options));
  pc::Machine& machine = pc.machine;
  if (options->trace_path) {
    if (*options->trace_path == "-") {
      machine.trace.open(stderr, false);
    } else if (std::FILE* f = std::fopen(options->trace_path->c_str(), "wb")) {
      machine.trace.open(f, true);
    } else {
      std::fprintf(stderr, "tessera: cannot write the trace to '%s'\n", options->trace_path->c_str());
      return host::kExitUsage;
    }
  }
  host::script_keys(machine, *options);
  if (headless) machine.time_limit = host::kHeadlessTimeLimit;

  std::unique_ptr<host::FrameRecorder> frames;
  if (options->frames_dir) {
    std::error_code ec;
    std::filesystem::create_directories(*options->frames_dir, ec);
    if (ec) {
      std::fprintf(stderr, "tessera: cannot make the folder '%s': %s\n", options->frames_dir->c_str(), ec.message().c_str());
      return host::kExitUsage;
    }
    frames = std::make_unique<host::FrameRecorder>(*options->frames_dir, options->frames_every, options->raw);
  }
  std::unique_ptr<host::Window> window;
  if (!headless) {
    window = host::Window::open(error);
    if (!window) {
      std::fprintf(stderr, "tessera: %s\n", error.c_str());
      return host::kExitUsage;
    }
    window->raw_screenshots = options->raw;
  }
  std::unique_ptr<host::VideoRecorder> recorder;
  std::unique_ptr<Progress> progress;
  if (recording) {
    // On a terminal, a first run without output tells how far there is to go.
    if (isatty(STDERR_FILENO)) {
      const host::ShowScan scan = host::scan_show(*options);
      pc::Nanos from = options->start_at.value_or(0);
      for (const host::SceneStart& s : scan.scenes) {
        if (options->start_scene == s.name) from = s.time;
      }
      progress = std::make_unique<Progress>(from, scan.end);
    }
    recorder = std::make_unique<host::VideoRecorder>();
    if (!recorder->open(*options->record_path, kFrameWidth, error)) {
      std::fprintf(stderr, "tessera: %s\n", error.c_str());
      return host::kExitOutput;
    }
  }
  host::SoundSession sound;
  if (!sound.open(*options, recorder.get(), error)) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitUsage;
  }

  host::SnapShooter snaps(pc, options->snaps, options->raw);
  // Up to a start point nothing is drawn, unless a snap may need a frame.
  if ((options->start_scene || options->start_at) && options->snaps.empty()) pc.vga->drawing = false;

  host::SceneLog seen;
  std::unique_ptr<host::Presenter> presenter;
  if (window) {
    presenter = std::make_unique<host::Presenter>(machine);
    window->on_esc = [&] { presenter->press_esc(); };
    window->on_pause = [&](bool paused) { presenter->set_paused(paused); };
    window->on_step = [&] { presenter->step(); };
  }
  host::StartGate gate(pc, *options, [&] {
    sound.start(pc, *options, window != nullptr);
    if (recorder) recorder->start(machine.now(), pc.card == nullptr);
    if (presenter) presenter->start(*sound.pacer());
  });
  machine.trace.observer = [&](pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> fields) {
    seen.observe(t, event, fields);
    gate.observe(t, event, fields);
    if (presenter && event == "scene_start") presenter->title_at(t, seen.scenes().back().name);
  };
  pc.vga->frame_sink = [&](const pc::Frame& frame) {
    if (!gate.shows(frame)) return;
    if (frames) (*frames)(frame);
    if (recorder) {
      if (g_interrupted) throw std::runtime_error("recording interrupted; '" + *options->record_path + "' not written");
      recorder->frame(frame);
    }
    if (progress) progress->update(frame.time);
    if (presenter) presenter->submit(frame);
  };

  int status = window ? run_in_window(pc, *window, *presenter) : host::run_show_on(pc);
  progress.reset();
  if (!gate.opened()) {
    std::fprintf(stderr, "tessera: %s\n", gate.missed(seen).c_str());
    return host::kExitUsage;
  }
  sound.finish(pc);
  std::vector<std::string> problems = snaps.problems();
  if (frames && !frames->error().empty()) problems.push_back(frames->error());
  if (recorder) {
    if (recorder->finish(error)) {
      std::fprintf(stderr, "tessera: recorded %s: %lld frames, %.3f s\n", options->record_path->c_str(),
                   static_cast<long long>(recorder->frames_written()), (machine.now() - gate.origin()) / 1e9);
    } else {
      problems.push_back(error);
    }
  }
  if (options->verbose && window) {
    std::fprintf(stderr, "tessera: %d sound dropouts; %s\n", sound.underruns(),
                 host::Presenter::describe(presenter->stats()).c_str());
  }
  for (const std::string& p : problems) std::fprintf(stderr, "tessera: %s\n", p.c_str());
  if (!problems.empty() && status == host::kExitOk) status = host::kExitOutput;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // What the library throws (memory, files and folders) ends the program with
  // one line and a failing status, never an abort.
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessera: out of memory\n");
    return host::kExitFatal;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera: %s\n", e.what());
    return host::kExitOutput;
  }
}
