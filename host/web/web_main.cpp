// The show in a web page: the native host's session, with the page's
// canvas, WebAudio and keys in place of the window, the sound device and the
// keyboard. The page (page.js) checks its command line with tessera_check and
// calls tessera_run with it; each run is a new machine, which waits at its
// start point for the page's Start and yields to the browser from its pacer,
// where the window's host would wait on its thread.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/run.h"
#include "host/session.h"
#include "host/web/canvas_bytes.h"
#include "host/web/web_study.h"
#include "shell/show.h"

// ---- the page's side (page.js) ----

// A finished frame of the viewer's show, RGBA; `time` is its virtual time in
// ns, `number` the retraces before it.
EM_JS(void, web_frame, (const std::uint8_t* rgba, int width, int height, double time, double number), {
  Module.tesseraPage.frame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, time, number);
});
// The study view of the frame the page shows: its beam strip (RGBA bytes the
// page reads before it next calls) and its counts as JSON; and the timeline.
EM_JS(void, web_study, (const std::uint8_t* rgba, int width, int height, const char* counts), {
  Module.tesseraPage.study(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height),
                           JSON.parse(UTF8ToString(counts)));
});
EM_JS(void, web_timeline, (const std::uint8_t* rgba, int width, int height), {
  Module.tesseraPage.timeline(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height));
});
// The frame on screen at a snap time, or at the stop point.
EM_JS(void, web_snap, (const std::uint8_t* rgba, int width, int height, double time), {
  Module.tesseraPage.snap(HEAPU8.slice(rgba, rgba + width * height * 4), width, height, time);
});
// Stereo 16-bit frames of the card's output for the sound worklet.
EM_JS(void, web_sound, (const std::int16_t* frames, int count), {
  Module.tesseraPage.sound(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2));
});
// The run has reached its start point: returns once the page starts the show
// there (the Start button; at once for a headless run).
EM_ASYNC_JS(void, web_wait_for_start, (), { await Module.tesseraPage.atStart(); });
// From virtual time `origin` (ns) the viewer's clock runs: the sound heard,
// or the wall clock for a run without sound.
EM_JS(void, web_start, (double origin, int sound), { Module.tesseraPage.start(origin, sound != 0); });
// The virtual time (ns) the viewer sees and hears now.
EM_JS(double, web_viewer_time, (), { return Module.tesseraPage.viewerTime(); });
// The line under the picture names `scene` once the viewer reaches `time`.
EM_JS(void, web_scene, (const char* scene, double time), { Module.tesseraPage.scene(UTF8ToString(scene), time); });

namespace {

// How far virtual time may run ahead of the viewer's clock (as the native
// window's sound queue: 8192 frames at 44,100 Hz).
constexpr pc::Nanos kLead = 186'000'000;
// How often, in virtual time, the machine serves the pacer and the keys.
constexpr pc::Nanos kStep = 5'000'000;
// The longest the page may go without its turn while the machine runs flat out (ms).
constexpr double kMaxBusyMs = 100;

// Ends a run at its stop point (web only: a virtual time or a scene).
struct StopPoint {};

// Keys and pause from the page, taken by the pacer at its next step.
struct PageInput {
  bool esc = false;
  bool paused = false;
  bool study = false;
};
PageInput g_input;
// The running show's study view (not headless), for the page's calls.
host::WebStudy* g_study = nullptr;

// Gives the browser a turn now and then, from the first event on (the page
// stays live while the machine runs up to its start point); once held, it
// also holds the machine to the viewer's clock.
class WebPacer : public pc::TimedDevice {
 public:
  WebPacer(pc::Machine& m, host::WebStudy* study)
      : m_(m), study_(study), last_turn_(emscripten_get_now()), next_(m.now()) {
    m_.scheduler.add(this);
  }
  ~WebPacer() override { m_.scheduler.remove(this); }
  WebPacer(const WebPacer&) = delete;
  WebPacer& operator=(const WebPacer&) = delete;

  void hold() { paced_ = true; }
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override {
    next_ = now + kStep;
    if (paced_) {
      while (!g_input.esc && (g_input.paused || now - static_cast<pc::Nanos>(web_viewer_time()) > kLead)) turn(4);
    }
    if (emscripten_get_now() - last_turn_ > kMaxBusyMs) turn(0);
    if (study_ != nullptr) study_->set_on(g_input.study);
    if (g_input.esc) {
      g_input.esc = false;
      host::press_esc(m_, now);
    }
  }

 private:
  void turn(int ms) {
    emscripten_sleep(ms);
    last_turn_ = emscripten_get_now();
  }

  pc::Machine& m_;
  bool paced_ = false;
  host::WebStudy* study_;
  double last_turn_;
  pc::Nanos next_;
};

// The frame on screen at each snap time, and at the stop time, to the page;
// the stop time ends the run.
class WebSnaps : public pc::TimedDevice {
 public:
  WebSnaps(pc::Pc& pc, std::vector<pc::Nanos> times) : pc_(pc), times_(std::move(times)) {
    std::sort(times_.begin(), times_.end());
    pc_.machine.scheduler.add(this);
  }
  ~WebSnaps() override { pc_.machine.scheduler.remove(this); }
  WebSnaps(const WebSnaps&) = delete;
  WebSnaps& operator=(const WebSnaps&) = delete;

  std::optional<pc::Nanos> stop_at;

  pc::Nanos next_event() const override {
    const pc::Nanos snap = next_ < times_.size() ? times_[next_] : pc::kNever;
    return std::min(snap, stop_at.value_or(pc::kNever));
  }
  void run_event(pc::Nanos now) override {
    for (; next_ < times_.size() && times_[next_] <= now; ++next_) send(now);
    if (stop_at && *stop_at <= now) stop(now);
  }
  // Sends the frame on screen and ends the run.
  [[noreturn]] void stop(pc::Nanos now) {
    send(now);
    throw StopPoint{};
  }

 private:
  void send(pc::Nanos now) {
    const pc::Frame& frame = pc_.vga->shown_frame();
    web_snap(rgba(frame), frame.width, frame.height, static_cast<double>(now));
  }

 public:
  // The frame's pixels as the canvas takes them.
  static const std::uint8_t* rgba(const pc::Frame& frame) {
    static std::vector<std::uint32_t> bytes;
    bytes.resize(frame.pixels.size());
    host::to_canvas_bytes(frame.pixels.data(), bytes.data(), bytes.size());
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
  }

 private:
  pc::Pc& pc_;
  std::vector<pc::Nanos> times_;
  std::size_t next_ = 0;
};

// The card's output to the sound worklet.
class WebSound : public pc::AudioSink {
 public:
  void write(const std::int16_t* frames, std::size_t count) override { web_sound(frames, static_cast<int>(count)); }
};

// Web-only options, taken off the command line before the native parser
// sees it: --stop-at SECONDS or --stop-at SCENE, and --snap SECONDS (no file).
struct WebOptions {
  std::vector<std::string> args;
  std::vector<pc::Nanos> snaps;
  std::optional<std::string> stop_scene;
  std::optional<pc::Nanos> stop_at;
};

std::optional<WebOptions> web_options(const std::string& line, std::string& error) {
  WebOptions w;
  // One argument a line; the last may be empty (a query's "start=").
  std::vector<std::string> args;
  if (!line.empty()) {
    std::size_t from = 0;
    for (std::size_t end; (end = line.find('\n', from)) != std::string::npos; from = end + 1) args.push_back(line.substr(from, end - from));
    args.push_back(line.substr(from));
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool snap = args[i] == "--snap";
    if ((!snap && args[i] != "--stop-at") || i + 1 == args.size()) {
      w.args.push_back(args[i]);
      continue;
    }
    const std::string& v = args[++i];
    pc::Nanos t = 0;
    if (snap) {
      if (!host::parse_seconds(v, t)) {
        error = host::seconds_error("--snap", v);
        return std::nullopt;
      }
      w.snaps.push_back(t);
    } else if (host::parse_seconds(v, t)) {
      w.stop_at = t;
    } else if (host::is_scene(v)) {
      w.stop_scene = v;
    } else {
      error = "--stop-at needs plain decimal seconds from 0 to 86400 or a scene (" + host::scene_list() + "), not '" + v + "'";
      return std::nullopt;
    }
  }
  return w;
}

// A run's command line: the web-only options and the native ones.
struct WebRun {
  WebOptions web;
  host::Options options;
};

// The command line, or nullopt with a one-line `error` as the native program
// gives it.
std::optional<WebRun> parse_run(const std::string& line, std::string& error) {
  auto web = web_options(line, error);
  if (!web) return std::nullopt;
  auto options = host::parse_options(web->args, error);
  if (!options) return std::nullopt;
  return WebRun{std::move(*web), std::move(*options)};
}

}  // namespace

// Runs the show; the stop point ends it here, where its destructors run.
int web_run(const std::string& line) {
  std::string error;
  const auto run = parse_run(line, error);
  if (!run) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitUsage;
  }
  // Keys and pause left from an earlier show are not this one's; the study
  // toggle is the page's and stays.
  g_input.esc = false;
  g_input.paused = false;
  const WebOptions& web = run->web;
  const host::Options& options = run->options;
  const bool headless = options.headless;
  host::Session session(options, headless);
  if (!session.open_trace(error) || !session.open_wav(error)) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitOutput;
  }
  WebSnaps snaps(session.pc(), web.snaps);
  snaps.stop_at = web.stop_at;
  // A snap or the stop point may need a frame before the start point.
  if (!web.snaps.empty() || web.stop_at || web.stop_scene) session.drawing = host::Drawing::always;
  // Headless, no frame reaches the page: no study either.
  std::optional<host::WebStudy> study;
  if (!headless) study.emplace(session);
  struct StudyShown {
    explicit StudyShown(host::WebStudy* s) { g_study = s; }
    ~StudyShown() { g_study = nullptr; }
  } study_shown(study ? &*study : nullptr);
  WebPacer pacer(session.machine(), g_study);
  WebSound sound;
  const bool audible = !headless && session.pc().card != nullptr;
  if (audible) session.add_sound_sink(sound);
  session.on_start([&](pc::Nanos origin) {
    web_wait_for_start();
    if (!headless) {
      web_start(static_cast<double>(origin), audible);
      pacer.hold();
    }
  });
  session.on_scene([&](const SceneChange& change) {
    if (change.kind != SceneChange::start) return;
    web_scene(change.scene, static_cast<double>(change.time));
    if (web.stop_scene == change.scene) snaps.stop(change.time);
  });
  if (!headless) {
    session.add_frame_sink([](const pc::Frame& frame) {
      web_frame(WebSnaps::rgba(frame), frame.width, frame.height, static_cast<double>(frame.time),
                static_cast<double>(frame.number));
    });
  }

  int status = host::kExitOk;
  bool stopped = false;
  try {
    status = session.run();
  } catch (const StopPoint&) {
    stopped = true;
  }
  if (session.started() && !stopped) session.finish_sound();
  const std::vector<std::string> problems = session.finish_outputs();
  for (const std::string& p : problems) std::fprintf(stderr, "tessera: %s\n", p.c_str());
  if (!problems.empty()) return host::kExitOutput;
  if (stopped || !session.started()) return status;
  if (web.stop_scene || web.stop_at) {
    std::fprintf(stderr, "tessera: the show ended at %.3f s, before its stop point\n", session.machine().now() / 1e9);
    return host::kExitUsage;
  }
  return status;
}

extern "C" {

// What is wrong with a command line (arguments one a line), in the words
// tessera_run would print it, or "" when it is good: the page checks its
// query before it starts a machine. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tessera_check(const char* args) {
  static std::string error;
  error.clear();
  if (parse_run(args, error)) error.clear();
  return error.c_str();
}

// Runs the show with a command line (arguments one a line); returns the exit
// status the native program would give.
EMSCRIPTEN_KEEPALIVE int tessera_run(const char* args) {
  try {
    return web_run(args);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessera: out of memory\n");
    return host::kExitFatal;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera: %s\n", e.what());
    return host::kExitOutput;
  }
}

EMSCRIPTEN_KEEPALIVE void tessera_press_esc() {
  g_input.esc = true;
  g_input.paused = false;
}

EMSCRIPTEN_KEEPALIVE void tessera_set_paused(int paused) { g_input.paused = paused != 0; }

// The study view on or off, from the machine's next step.
EMSCRIPTEN_KEEPALIVE void tessera_set_study(int on) { g_input.study = on != 0; }

// The page shows frame `number`: with the study view on, its strip and
// counts go to the page (web_study).
EMSCRIPTEN_KEEPALIVE void tessera_study_show(double number) {
  if (g_study == nullptr) return;
  const auto view = g_study->show(static_cast<std::uint64_t>(number));
  if (!view) return;
  const host::Picture& strip = *view->strip;
  web_study(reinterpret_cast<const std::uint8_t*>(strip.pixels.data()), strip.width, strip.height, view->counts.c_str());
}

// The timeline of the scene on screen so far, when it is due (web_timeline).
EMSCRIPTEN_KEEPALIVE void tessera_study_timeline() {
  const host::Picture* timeline = g_study ? g_study->timeline() : nullptr;
  if (timeline == nullptr) return;
  web_timeline(reinterpret_cast<const std::uint8_t*>(timeline->pixels.data()), timeline->width, timeline->height);
}

// Bus events the study view has heard in this run.
EMSCRIPTEN_KEEPALIVE double tessera_study_heard() { return g_study ? static_cast<double>(g_study->heard()) : 0; }

}  // extern "C"
