// tessera: the show on the virtual PC, in real time or headless.
#include <cstdio>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/run.h"
#include "host/sound.h"

namespace {

// Headless runs stop with an error if the show has not ended by then.
constexpr pc::Nanos kHeadlessTimeLimit = 20LL * 60 * pc::kNanosPerSecond;

}  // namespace

int main(int argc, char** argv) {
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

  pc::Machine machine(host::machine_config(*options));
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

  if (options->headless) machine.time_limit = kHeadlessTimeLimit;
  host::SoundSession sound;
  if (!sound.open(machine, *options, error)) {
    std::fprintf(stderr, "tessera: %s\n", error.c_str());
    return host::kExitUsage;
  }
  const int status = host::run_show_on(machine);
  sound.finish(machine);
  return status;
}
