/*
 * Decides when the viewer's show begins. Until then drawing is on only for Drawing::always. With a
 * start time the gate joins the scheduler; with just a start scene it waits for observe() to see
 * that scene start; with neither it opens at once. open_now() records the origin, turns drawing on
 * unless Drawing::never, and calls the open callback.
 */
#include "host/start_point.h"

#include <cstdio>
#include <cstring>

#include "shell/show.h"

namespace host {

StartGate::StartGate(pc::Pc& pc, const Options& options, Drawing drawing, std::function<void()> open)
    : pc_(pc), scene_(options.start_scene), at_(options.start_at), drawing_(drawing), open_(std::move(open)) {
  if (pc_.vga) pc_.vga->drawing = drawing_ == Drawing::always;
  if (at_) {
    pc_.machine.scheduler.add(this);
  } else if (!scene_) {
    open_now();
  }
}

StartGate::~StartGate() { pc_.machine.scheduler.remove(this); }

// Once opened the gate reports kNever, so the scheduler does not run it again.
pc::Nanos StartGate::next_event() const { return !opened_ && at_ ? *at_ : pc::kNever; }

void StartGate::run_event(pc::Nanos) { open_now(); }

void StartGate::observe(const SceneChange& change) {
  if (!opened_ && scene_ && change.kind == SceneChange::start && *scene_ == change.scene) open_now();
}

void StartGate::open_now() {
  opened_ = true;
  origin_ = pc_.machine.now();
  if (pc_.vga) pc_.vga->drawing = drawing_ != Drawing::never;
  open_();
}

std::string StartGate::missed(const std::string& scenes) const {
  char text[96];
  std::snprintf(text, sizeof text, "the show ended at %.3f s", pc_.machine.now() / 1e9);
  if (scene_) return std::string(text) + " without a scene '" + *scene_ + "' (its scenes: " + scenes + ")";
  std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ", before --start-at %.3f s", *at_ / 1e9);
  return text;
}

}  // namespace host
