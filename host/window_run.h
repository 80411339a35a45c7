// The show in a window: the machine runs the session on a thread of its
// own, held to the sound the audio device has played (or to the wall
// clock), and the program's main thread shows the presenter's frames when
// they are due and handles the window.
#pragma once

#include <memory>

#include "host/audio.h"
#include "host/pacer.h"
#include "host/presenter.h"
#include "host/session.h"
#include "host/window.h"

namespace host {

class WindowRun {
 public:
  // Attaches the presenter to `session` and the window's keys to the
  // presenter; the sound device opens at the start point.
  WindowRun(Session& session, Window& window, bool verbose);
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Runs the show to its end; its exit status.
  int run();
  // Once the session's sound is finished: waits for the device to play it
  // and, with --verbose, says how the sound and the frames went.
  void finish();

 private:
  void start(pc::Nanos origin);

  Session& session_;
  Window& window_;
  bool verbose_;
  Presenter presenter_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<Pacer> pacer_;
};

}  // namespace host
