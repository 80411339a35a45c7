/*
 * Turns options into a PC configuration and a key script, and runs a show until it ends, mapping
 * the ways it can end to exit statuses; an extender exit also writes the trace's exit event.
 */
#include "host/run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "shell/show.h"
#include "show/sequence.h"

namespace host {

namespace {

// ESC is released this long after it is pressed.
constexpr pc::Nanos kKeyHold = 100'000'000;

// Any reason other than esc and fatal is traced as end.
const char* reason_name(ExitReason reason) {
  switch (reason) {
    case ExitReason::esc: return "esc";
    case ExitReason::fatal: return "fatal";
    default: return "end";
  }
}

// Records the machine's state at exit (video mode, timer setup, interrupt masks, whether a card
// runs, the song position), then flushes the trace.
void trace_exit(pc::Pc& pc, const Show& show) {
  pc::Machine& m = pc.machine;
  m.trace.event(m.now(), "exit",
                {{"reason", std::string(reason_name(show.shell.exit_reason))},
                 {"video_mode", std::int64_t{m.video_mode()}},
                 {"pit_mode", std::int64_t{m.pit.mode()}},
                 {"pit_count", std::int64_t{m.pit.reload()}},
                 {"pic_masks", std::vector<std::int64_t>{m.pic.mask(0), m.pic.mask(1)}},
                 {"card_running", pc.card != nullptr && pc.card->running()},
                 {"song_position", std::int64_t{show.player.song_position}}});
  m.trace.flush();
}

}  // namespace

pc::PcConfig pc_config(const Options& options) {
  pc::PcConfig config;
  // The options give the pools in kilobytes; the machine takes bytes.
  config.machine.low_pool_bytes = options.low_pool_kb * 1024;
  config.machine.high_pool_bytes = options.high_pool_kb * 1024;
  config.machine.environment = options.environment;
  config.sound_card = options.card;
  return config;
}

void press_esc(pc::Machine& m, pc::Nanos t) {
  m.keyboard.schedule(t, pc::Keyboard::kEscPress);
  // The release is the same key code with the release bit set.
  m.keyboard.schedule(t + kKeyHold, pc::Keyboard::kEscPress | pc::Keyboard::kReleaseBit);
}

void script_keys(pc::Machine& m, const Options& options) {
  for (const pc::Nanos t : options.esc_at) press_esc(m, t);
}

int run_show_on(pc::Pc& pc, std::function<void(const SceneChange&)> scene_observer,
                const std::function<void(Show&)>& prepare) {
  pc::Machine& m = pc.machine;
  const auto show = std::make_unique<Show>(m);
  show->scene_observer = std::move(scene_observer);
  // prepare runs after the observer is set, so it sees the show fully wired before it runs.
  if (prepare) prepare(*show);
  try {
    run_show(*show);
  } catch (const pc::ExtenderExit& exit) {
    trace_exit(pc, *show);
    // A zero extender exit code is a normal end; any other counts as fatal.
    return exit.code == 0 ? kExitOk : kExitFatal;
  } catch (const pc::MachineStalled& stalled) {
    // A stall writes no exit event, only the trace so far and a message giving the virtual time in
    // seconds.
    m.trace.flush();
    std::fprintf(stderr, "tessera: the machine stalled at %.3f s of virtual time: %s\n",
                 static_cast<double>(m.now()) / 1e9, stalled.what());
    return kExitStalled;
  }
  return kExitOk;
}

}  // namespace host
