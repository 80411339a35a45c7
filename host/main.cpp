// tessera: the show on the virtual PC, in real time or headless.
#include <cstdio>
#include <exception>
#include <new>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/contact_sheet.h"
#include "host/frame_output.h"
#include "host/options.h"
#include "host/presenter.h"
#include "host/run.h"
#include "host/sound.h"
#include "host/window.h"

namespace {

// Headless runs stop with an error if the show has not ended by then.
constexpr pc::Nanos kHeadlessTimeLimit = 20LL * 60 * pc::kNanosPerSecond;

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

  std::unique_ptr<host::FrameRecorder> recorder;
  if (options->frames_dir) {
    std::error_code ec;
    std::filesystem::create_directories(*options->frames_dir, ec);
    if (ec) {
      std::fprintf(stderr, "tessera: cannot make the folder '%s': %s\n", options->frames_dir->c_str(), ec.message().c_str());
      return host::kExitUsage;
    }
    recorder = std::make_unique<host::FrameRecorder>(*options->frames_dir, options->frames_every);
  }
  std::unique_ptr<host::Window> window;
  if (!options->headless) {
    window = host::Window::open(machine, error);
    if (!window) {
      std::fprintf(stderr, "tessera: %s\n", error.c_str());
      return host::kExitUsage;
    }
  }

  host::SnapShooter snaps(pc, options->snaps);

  if (options->headless) machine.time_limit = kHeadlessTimeLimit;
  // The sound (WAV file, audio device) and the pacer that follows it.
  host::SoundSession sound;
  if (!sound.open(pc, *options, error)) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitUsage;
  }
  // Each frame goes to the screen when the moment of its retrace is heard.
  std::unique_ptr<host::Presenter> presenter;
  if (window) presenter = std::make_unique<host::Presenter>(*window, *sound.pacer());
  pc.vga->frame_sink = [&](const pc::Frame& frame) {
    if (recorder) (*recorder)(frame);
    if (presenter) presenter->submit(frame);
  };
  int status = host::run_show_on(pc);
  sound.finish(pc);
  std::vector<std::string> problems = snaps.problems();
  if (recorder && !recorder->error().empty()) problems.push_back(recorder->error());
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
