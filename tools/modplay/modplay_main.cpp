// tessera-modplay FILE.mod [--wav OUT] [--seconds N]: plays a module through
// the show's loader, engine and card model, to the audio device or a WAV file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/wav_writer.h"
#include "pc/pc.h"
#include "player/module_player.h"
#include "player/player.h"

namespace {

constexpr double kLongestDefault = 600;  // seconds, for songs that never loop

int usage_error(const char* message) {
  std::fprintf(stderr, "tessera-modplay: %s\nusage: tessera-modplay FILE.mod [--wav OUT] [--seconds N]\n", message);
  return 2;
}

}  // namespace

int play(int argc, char** argv) {
  std::string path, wav_path;
  double seconds = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--wav" || a == "--seconds") && i + 1 >= argc) return usage_error(("option " + a + " needs a value").c_str());
    if (a == "--wav") {
      wav_path = argv[++i];
    } else if (a == "--seconds") {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(seconds > 0 && seconds <= 86400)) return usage_error("--seconds needs a number of seconds above 0");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error(("unknown option '" + a + "'").c_str());
    } else if (path.empty()) {
      path = a;
    } else {
      return usage_error("only one module at a time");
    }
  }
  if (path.empty()) return usage_error("no module given");

  std::ifstream in(path, std::ios::binary);
  if (std::filesystem::is_directory(path)) {
    std::fprintf(stderr, "tessera-modplay: '%s' is a folder, not a module\n", path.c_str());
    return 1;
  }
  if (!in) {
    std::fprintf(stderr, "tessera-modplay: cannot read '%s'\n", path.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (const std::string problem = module_problem(bytes.data(), bytes.size()); !problem.empty()) {
    std::fprintf(stderr, "tessera-modplay: '%s' is %s\n", path.c_str(), problem.c_str());
    return 1;
  }

  pc::PcConfig config;
  config.machine.environment = {"ULTRASND=220,1,1,11,7"};
  // Patterns are all the memory a module needs: 256 patterns at most.
  config.machine.low_pool_bytes = 64 * 1024;
  config.machine.high_pool_bytes = 256 * 1024;
  config.display = false;  // nothing to show: the beam would only cost time
  pc::Pc pc(config);
  pc::Machine& machine = pc.machine;
  machine.console_sink = nullptr;
  const auto player = std::make_unique<Player>(machine);

  host::WavWriter wav;
  host::AudioOutput audio;
  std::unique_ptr<host::AudioPacer> pacer;
  if (!wav_path.empty()) {
    if (!wav.open(wav_path)) {
      std::fprintf(stderr, "tessera-modplay: cannot write '%s'\n", wav_path.c_str());
      return 1;
    }
    pc.card->set_output(&wav, 1024);
  } else {
    std::string error;
    if (!audio.open(0, error)) {
      std::fprintf(stderr, "tessera-modplay: no audio device (%s); use --wav\n", error.c_str());
      return 1;
    }
    pc.card->set_output(&audio);
    pacer = std::make_unique<host::AudioPacer>(audio);
  }

  start_module(*player, bytes.data(), bytes.size());
  LoopWatch loop;
  const pc::Nanos step = pc::kNanosPerSecond / 10;
  const pc::Nanos limit = static_cast<pc::Nanos>((seconds > 0 ? seconds : kLongestDefault) * 1e9);
  while (machine.now() < limit) {
    machine.advance_to(std::min(limit, machine.now() + step));
    if (pacer) pacer->wait(machine.now());
    if (seconds <= 0 && song_looped(*player, loop)) break;
  }
  pc.card->catch_up(machine.now());
  if (pacer) audio.drain();
  pc.card->set_output(nullptr);
  return 0;
}

int main(int argc, char** argv) {
  // Whatever the library throws (memory, a file that cannot be read) ends
  // the program with one line and a failing status, never an abort.
  try {
    return play(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera-modplay: %s\n", e.what());
    return 1;
  }
}
