// One run of the show, as every front end makes it (the window, headless
// runs and recordings, the web page, the scan of the scenes): the machine
// built from the options, their scripted keys, the start point and the
// scenes seen. A front end attaches its outputs and runs it; the outputs
// get the viewer's show, from the start point on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/output_file.h"
#include "host/start_point.h"
#include "host/wav_writer.h"
#include "pc/pc.h"

struct SceneChange;
struct Show;

namespace host {

// A scene as the show reported its start.
struct SceneStart {
  std::string name;
  pc::Nanos time = 0;
  std::int64_t frame = 0;
  std::int64_t song_position = 0;
};

class Session : private pc::AudioSink {
 public:
  // The machine for `options`, its keys scripted; a `headless` run stops
  // with an error after kHeadlessTimeLimit of virtual time.
  Session(const Options& options, bool headless);
  // Output files never completed (a failed or interrupted run) are removed.
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pc::Pc& pc() { return pc_; }
  pc::Machine& machine() { return pc_.machine; }

  // The files the options ask for: the trace ("-": standard error) and the
  // card's sound as WAV. False with a one-line `error` when one cannot be
  // written (kExitOutput).
  bool open_trace(std::string& error);
  bool open_wav(std::string& error);

  // Ctrl-C: the running session (any thread) stops at the machine's next
  // event with pc::MachineInterrupted. Safe in a signal handler.
  static void interrupt();
  static bool interrupted();

  // ---- before run() ----
  Drawing drawing = Drawing::from_start;
  void add_frame_sink(std::function<void(const pc::Frame&)> sink);
  // Also from an on_start callback (a device opened there).
  void add_sound_sink(pc::AudioSink& sink);
  // Called at the start point with its virtual time, before any frame or
  // sound reaches the outputs.
  void on_start(std::function<void(pc::Nanos origin)> started);
  // Each scene's start and end, before the start point too.
  void on_scene(std::function<void(const SceneChange&)> observer);
  // The show before it starts, for an output that follows its song.
  void on_show(std::function<void(Show&)> prepare);

  // Runs the show to its end on the calling thread; the exit status. A
  // start point the show never reached is said on standard error and gives
  // kExitUsage.
  int run();

  // ---- after run() ----
  bool started() const { return gate_ && gate_->opened(); }
  pc::Nanos origin() const { return gate_ ? gate_->origin() : 0; }
  const std::vector<SceneStart>& scenes() const { return scenes_; }
  // Plays the card's sound up to the machine's present time to the outputs,
  // then to none, and completes the WAV file: without a card it is silence
  // as long as the run.
  void finish_sound();
  // Completes the trace and the WAV file (after finish_sound()): one line
  // per output that could not be written, naming the file and the reason.
  std::vector<std::string> finish_outputs();

 private:
  void open();
  void observe(const SceneChange& change);
  void write(const std::int16_t* frames, std::size_t count) override;
  std::string scene_names() const;

  Options options_;
  pc::Pc pc_;
  WavWriter wav_;
  StagedOutput trace_file_;
  StagedOutput wav_file_;
  std::optional<StartGate> gate_;
  std::vector<SceneStart> scenes_;
  std::vector<std::function<void(const pc::Frame&)>> frame_sinks_;
  std::vector<pc::AudioSink*> sound_sinks_;
  std::vector<std::function<void(pc::Nanos)>> starts_;
  std::vector<std::function<void(const SceneChange&)>> scene_observers_;
  std::vector<std::function<void(Show&)>> show_observers_;
};

}  // namespace host
