// Building the virtual PC for a command line and running the show on it.
#pragma once

#include <functional>

#include "host/options.h"
#include "pc/pc.h"

struct SceneChange;
struct Show;

namespace host {

// Process exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStalled = 3;
inline constexpr int kExitOutput = 4;
// Ctrl-C, as a shell reports a program ended by SIGINT.
inline constexpr int kExitInterrupted = 130;

// Headless runs stop with an error if the show has not ended by then.
inline constexpr pc::Nanos kHeadlessTimeLimit = 20LL * 60 * pc::kNanosPerSecond;

pc::PcConfig pc_config(const Options& options);

// Presses ESC at virtual time `t` and releases it 100 ms later: the one way
// the host, its scripts, the window and the web page end a show.
void press_esc(pc::Machine& m, pc::Nanos t);

// Schedules the key presses the options script (ESC and its release).
void script_keys(pc::Machine& m, const Options& options);

// Runs a fresh show on `pc` until it returns to DOS, telling
// `scene_observer` (when set) of each scene's start and end; `prepare`
// (when set) gets the show before it starts, to follow it. Writes the
// trace's exit event and returns the process exit status.
int run_show_on(pc::Pc& pc, std::function<void(const SceneChange&)> scene_observer = {},
                const std::function<void(Show&)>& prepare = {});

}  // namespace host
