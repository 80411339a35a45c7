#include "host/run.h"

#include <cstdio>
#include <string>

#include "platform/keyboard.h"
#include "player/card/sound_card.h"
#include "shell/show.h"

namespace host {

namespace {

// ESC is released this long after it is pressed.
constexpr pc::Nanos kKeyHold = 100'000'000;

const char* reason_name(ExitReason reason) {
  switch (reason) {
    case ExitReason::esc: return "esc";
    case ExitReason::fatal: return "fatal";
    default: return "end";
  }
}

void trace_exit(pc::Machine& m) {
  m.trace.event(m.now(), "exit",
                {{"reason", std::string(reason_name(exit_reason))},
                 {"video_mode", std::int64_t{m.video_mode()}},
                 {"pit_mode", std::int64_t{m.pit.mode()}},
                 {"pit_count", std::int64_t{m.pit.reload()}},
                 {"pic_masks", std::vector<std::int64_t>{m.pic.mask(0), m.pic.mask(1)}},
                 {"card_running", m.card != nullptr && m.card->running()}});
  m.trace.flush();
}

}  // namespace

pc::MachineConfig machine_config(const Options& options) {
  pc::MachineConfig config;
  config.low_pool_bytes = options.low_pool_kb * 1024;
  config.high_pool_bytes = options.high_pool_kb * 1024;
  config.environment = options.environment;
  config.sound_card = options.card;
  return config;
}

void script_keys(pc::Machine& m, const Options& options) {
  for (const pc::Nanos t : options.esc_at) {
    m.keyboard.schedule(t, pc::Keyboard::kEscPress);
    m.keyboard.schedule(t + kKeyHold, pc::Keyboard::kEscPress | pc::Keyboard::kReleaseBit);
  }
}

int run_show_on(pc::Machine& m) {
  pc::CurrentMachine current(m);
  reset_show_state();
  try {
    run_show();
  } catch (const pc::ExtenderExit& exit) {
    trace_exit(m);
    return exit.code == 0 ? kExitOk : kExitFatal;
  } catch (const pc::MachineStalled& stalled) {
    m.trace.flush();
    std::fprintf(stderr, "tessera: the machine stalled at %.3f s of virtual time: %s\n",
                 static_cast<double>(m.now()) / 1e9, stalled.what());
    return kExitStalled;
  }
  return kExitOk;
}

}  // namespace host
