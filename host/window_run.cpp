/*
 * Ties a Session, a Window and a Presenter together and runs the show on two threads. The
 * constructor sends the window's keys to the presenter, frames from the session to the presenter,
 * and scene starts to it as timed titles; the session's start point then calls start(), which
 * picks the pacer. run() runs the session on a machine thread while the calling thread shows
 * frames on the window. finish() is a separate call for after the sound ends.
 */
#include "host/window_run.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "host/run.h"
#include "shell/show.h"

namespace host {

WindowRun::WindowRun(Session& session, Window& window, bool verbose)
    : session_(session), window_(window), verbose_(verbose), presenter_(session.machine()) {
  window_.on_esc = [this] { presenter_.press_esc(); };
  window_.on_pause = [this](bool paused) { presenter_.set_paused(paused); };
  window_.on_step = [this] { presenter_.step(); };
  session_.on_start([this](pc::Nanos origin) { start(origin); });
  session_.add_frame_sink([this](const pc::Frame& frame) { presenter_.submit(frame); });
  session_.on_scene([this](const SceneChange& change) {
    if (change.kind == SceneChange::start) presenter_.title_at(change.time, change.scene);
  });
}

// The viewer's clock from the start point: the audio device's when there is
// sound to hear, the wall clock's otherwise.
void WindowRun::start(pc::Nanos origin) {
  pc::Machine& m = session_.machine();
  // Sound is only tried when the machine has a sound card; a device that fails to open leaves the
  // show silent, and the wall-clock pacer below takes over.
  if (session_.pc().card != nullptr) {
    std::string why;
    audio_ = std::make_unique<AudioOutput>();
    if (audio_->open(origin, why)) {
      session_.add_sound_sink(*audio_);
      pacer_ = std::make_unique<AudioPacer>(*audio_);
      audio_->on_underrun = [&m, verbose = verbose_](int count) {
        m.trace.event(m.now(), "audio_underrun", {{"count", std::int64_t{count}}});
        if (verbose) std::fprintf(stderr, "tessera: sound dropout %d at %.3f s\n", count, m.now() / 1e9);
      };
    } else {
      std::fprintf(stderr, "tessera: no sound device (%s); the show runs silently\n", why.c_str());
      audio_.reset();
    }
  }
  if (!pacer_) pacer_ = std::make_unique<WallClockPacer>(origin);
  presenter_.start(*pacer_);
}

int WindowRun::run() {
  int status = kExitOk;
  std::exception_ptr failure;
  std::thread machine([&] {
    try {
      status = session_.run();
    } catch (...) {
      failure = std::current_exception();
    }
    // Reached whether the session returned or threw, so the presenter learns the machine is done
    // on both paths.
    presenter_.finish();
  });
  presenter_.show_on(window_);
  machine.join();
  // A failure on the machine thread is rethrown on the calling thread, only after the join, and no
  // status is returned then.
  if (failure) std::rethrow_exception(failure);
  return status;
}

void WindowRun::finish() {
  if (audio_) audio_->drain();
  if (!verbose_) return;
  std::fprintf(stderr, "tessera: %d sound dropouts; %s\n", audio_ ? audio_->underruns() : 0,
               Presenter::describe(presenter_.stats()).c_str());
}

}  // namespace host
