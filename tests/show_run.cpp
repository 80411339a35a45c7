#include "tests/show_run.h"

#include <cstdio>
#include <stdexcept>

#include "host/options.h"
#include "host/run.h"

namespace {

class HashingSink : public pc::AudioSink {
 public:
  void write(const std::int16_t* frames, std::size_t count) override {
    hash = fnv1a(frames, count * 2 * sizeof(std::int16_t), hash);
    total += static_cast<std::int64_t>(count);
  }
  std::uint64_t hash = fnv1a(nullptr, 0);
  std::int64_t total = 0;
};

std::string read_all(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t hash) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001b3ULL;
  return hash;
}

ShowOutput run_whole_show(const ShowRunOptions& options) {
  std::string error;
  std::vector<std::string> args = {"--headless"};
  if (!options.card) args.push_back("--no-card");
  args.insert(args.end(), options.args.begin(), options.args.end());
  const auto parsed = host::parse_options(args, error);
  if (!parsed) throw std::invalid_argument(error);

  ShowOutput out;
  pc::Pc pc(host::pc_config(*parsed));
  pc::Machine& machine = pc.machine;
  machine.time_limit = 20LL * 60 * pc::kNanosPerSecond;  // as a headless run
  std::FILE* trace_file = std::tmpfile();
  machine.trace.open(trace_file, true);  // closed with the machine
  machine.console_sink = [&](std::string_view text) { out.console += text; };
  host::script_keys(machine, *parsed);
  if (options.hash_frames) pc.vga->frame_sink = [&](const pc::Frame& frame) {
    const int size[2] = {frame.width, frame.height};
    out.frame_hashes[frame.number] =
        fnv1a(frame.pixels.data(), frame.pixels.size() * sizeof(std::uint32_t), fnv1a(size, sizeof size));
  };
  HashingSink sound;
  if (pc.card) pc.card->set_output(&sound);
  out.status = host::run_show_on(pc);
  if (pc.card) pc.card->catch_up(machine.now());
  out.sound_hash = sound.hash;
  out.sound_frames = sound.total;
  machine.trace.flush();
  out.trace = read_all(trace_file);
  return out;
}
