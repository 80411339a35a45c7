// tessera: the show on the virtual PC, in a window, headless or recorded.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/contact_sheet.h"
#include "host/frame_output.h"
#include "host/options.h"
#include "host/progress.h"
#include "host/recorder.h"
#include "host/run.h"
#include "host/scan.h"
#include "host/session.h"
#include "host/study_outputs.h"
#include "host/window.h"
#include "host/window_run.h"

namespace {

// Frames of the show's modes are this wide, border included.
constexpr int kFrameWidth = 336;

int fail(const std::string& error, int status) {
  std::fprintf(stderr, "tessera: %s\n", error.c_str());
  return status;
}

// How far a recording has to go, from a first run without output.
std::unique_ptr<host::Progress> recording_progress(const host::Options& options) {
  const host::ShowScan scan = host::scan_show(options);
  pc::Nanos from = options.start_at.value_or(0);
  for (const host::SceneStart& s : scan.scenes) {
    if (options.start_scene == s.name) from = s.time;
  }
  return std::make_unique<host::Progress>(from, scan.end);
}

// The recording gets the frames and the card's sound from the start point
// on.
void attach_recording(host::Session& session, host::VideoRecorder& recorder) {
  session.on_start([&session, &recorder](pc::Nanos origin) { recorder.start(origin, session.pc().card == nullptr); });
  session.add_sound_sink(recorder);
  session.add_frame_sink([&recorder](const pc::Frame& frame) { recorder.frame(frame); });
}

int run(int argc, char** argv) {
  std::string error;
  const auto options = host::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) return fail(error, host::kExitUsage);
  if (options->help) {
    std::fputs(host::usage().c_str(), stdout);
    return host::kExitOk;
  }
  if (options->contact_sheet) {
    return host::write_contact_sheet(*options->contact_sheet, error) ? host::kExitOk : fail(error, host::kExitOutput);
  }
  if (options->list_scenes) {
    const host::ShowScan scan = host::scan_show(*options);
    std::fputs(host::scene_table(scan).c_str(), stdout);
    return scan.status;
  }
  // A recording and a timeline are made headless. A closed pipe (--wav,
  // --trace) is an output error, not a signal.
  const bool recording = options->record_path.has_value();
  const bool headless = options->headless || recording || options->timeline_path.has_value();
  std::signal(SIGPIPE, SIG_IGN);
  // Ctrl-C stops the machine at its next event; the files it leaves
  // unfinished are removed on the way out.
  std::signal(SIGINT, [](int) { host::Session::interrupt(); });

  host::Session session(*options, headless);
  if (!session.open_trace(error)) return fail(error, host::kExitOutput);
  std::unique_ptr<host::FrameRecorder> frames;
  if (options->frames_dir) {
    std::error_code ec;
    std::filesystem::create_directories(*options->frames_dir, ec);
    if (ec) return fail("cannot make the folder '" + *options->frames_dir + "': " + ec.message(), host::kExitOutput);
    frames = std::make_unique<host::FrameRecorder>(*options->frames_dir, options->frames_every, options->raw);
    session.add_frame_sink([&frames](const pc::Frame& frame) { (*frames)(frame); });
  }
  std::unique_ptr<host::Window> window;
  if (!headless) {
    window = host::Window::open(error);
    if (!window) return fail(error, host::kExitUsage);
    window->raw_screenshots = options->raw;
  }
  std::unique_ptr<host::VideoRecorder> recorder;
  std::unique_ptr<host::Progress> progress;
  if (recording) {
    if (isatty(STDERR_FILENO)) progress = recording_progress(*options);
    recorder = std::make_unique<host::VideoRecorder>();
    if (!recorder->open(*options->record_path, kFrameWidth, error)) return fail(error, host::kExitOutput);
    attach_recording(session, *recorder);
  }
  if (!session.open_wav(error)) return fail(error, host::kExitOutput);
  host::StudyOutputs study(session, *options);
  if (!study.open(error)) return fail(error, host::kExitOutput);
  host::SnapShooter snaps(session.pc(), options->snaps, options->raw);
  // A snap before the start point needs the frames drawn there.
  if (!options->snaps.empty()) session.drawing = host::Drawing::always;
  if (progress) session.add_frame_sink([&progress](const pc::Frame& frame) { progress->update(frame.time); });
  std::unique_ptr<host::WindowRun> shown;
  if (window) shown = std::make_unique<host::WindowRun>(session, *window, options->verbose);

  int status = shown ? shown->run() : session.run();
  progress.reset();
  if (host::Session::interrupted()) throw pc::MachineInterrupted{};
  std::vector<std::string> problems;
  if (session.started()) {
    session.finish_sound();
    if (shown) shown->finish();
  }
  for (const std::string& p : session.finish_outputs()) problems.push_back(p);
  if (!session.started()) {
    for (const std::string& p : problems) std::fprintf(stderr, "tessera: %s\n", p.c_str());
    return problems.empty() ? status : host::kExitOutput;
  }
  for (const std::string& p : snaps.problems()) problems.push_back(p);
  for (const std::string& p : study.finish()) problems.push_back(p);
  if (frames && !frames->error().empty()) problems.push_back(frames->error());
  if (recorder) {
    if (recorder->finish(error)) {
      std::fprintf(stderr, "tessera: recorded %s: %lld frames, %.3f s\n", options->record_path->c_str(),
                   static_cast<long long>(recorder->frames_written()), (session.machine().now() - session.origin()) / 1e9);
    } else {
      problems.push_back(error);
    }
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
  } catch (const pc::MachineInterrupted&) {
    std::fprintf(stderr, "tessera: interrupted; unfinished files removed\n");
    return host::kExitInterrupted;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessera: out of memory\n");
    return host::kExitFatal;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera: %s\n", e.what());
    return host::kExitOutput;
  }
}
