/*
 * Runs the whole show headless on one virtual PC and fingerprints it with FNV-1a. The scene
 * observer turns each scene_start or scene_end event into a Cut, and the cuts route output into
 * parts. The card's samples are split across parts as they arrive, through HashingSink. Frame
 * hashes are collected during the run and assigned to parts only afterwards, by walking the frame
 * numbers in order against the same cuts. Part 0 and the first cut stand for time outside the
 * scenes, and every scene_end cut sends output back to part 0.
 */
#include "tests/show_run.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <variant>

#include "host/options.h"
#include "host/run.h"
#include "shell/show.h"

namespace {

// One sample frame is a left and a right 16-bit value, so 4 bytes.
constexpr std::size_t kSampleBytes = 2 * sizeof(std::int16_t);  // left and right

// Where the trace's scene events cut the run: frames from `first_frame` and
// sample frames from `first_sample` on go to parts[part].
struct Cut {
  std::uint64_t first_frame = 0;
  std::int64_t first_sample = 0;
  // Index into the parts; each scene_end cut uses 0, the part outside the scenes.
  std::size_t part = 0;
};

// Hashes the whole output, and each stretch between two cuts into its part.
// The card mixes only up to the present, so a cut made at the present time
// comes before the samples it divides.
class HashingSink : public pc::AudioSink {
 public:
  HashingSink(const std::vector<Cut>& cuts, std::vector<ShowPart>& parts) : cuts_(cuts), parts_(parts) {}

  // Splits each write at the cuts. Example: cuts at sample 0 (part 0) and sample 100 (part 1),
  // with total 90 and count 30. The first 10 frames go to part 0, then next_ passes the cut at 100
  // and the remaining 20 go to part 1.
  void write(const std::int16_t* frames, std::size_t count) override {
    hash = fnv1a(frames, count * kSampleBytes, hash);
    for (auto left = static_cast<std::int64_t>(count); left > 0;) {
      while (next_ < cuts_.size() && cuts_[next_].first_sample <= total) ++next_;
      std::int64_t n = left;
      if (next_ < cuts_.size()) n = std::min(n, cuts_[next_].first_sample - total);
      // next_ starts at 1 and cuts always begins with the cut at sample 0, so next_ - 1 always
      // names a reached cut.
      ShowPart& part = parts_[cuts_[next_ - 1].part];
      part.sound_hash = fnv1a(frames, static_cast<std::size_t>(n) * kSampleBytes, part.sound_hash);
      part.samples += n;
      frames += 2 * n;
      total += n;
      left -= n;
    }
  }

  std::uint64_t hash = fnv1a(nullptr, 0);
  std::int64_t total = 0;

 private:
  const std::vector<Cut>& cuts_;
  std::vector<ShowPart>& parts_;
  std::size_t next_ = 1;  // the first cut not yet reached
};

std::string read_all(std::FILE* f) {
  std::string text;
  // The trace was written through this file, so reading starts from its beginning.
  std::rewind(f);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

std::uint64_t fnv1a(const void* data, std::size_t bytes, std::uint64_t hash) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // 0x100000001b3 is the 64-bit FNV prime.
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 0x100000001b3ULL;
  return hash;
}

ShowOutput run_whole_show(const ShowRunOptions& options) {
  std::string error;
  std::vector<std::string> args = {"--headless"};
  if (!options.card) args.push_back("--no-card");
  // The caller's arguments come after the fixed flags.
  args.insert(args.end(), options.args.begin(), options.args.end());
  const auto parsed = host::parse_options(args, error);
  if (!parsed) throw std::invalid_argument(error);

  ShowOutput out;
  out.parts.emplace_back();  // outside the scenes
  // The first cut sends everything from frame 0 and sample 0 to the outside part; HashingSink and
  // the frame walk both need it.
  std::vector<Cut> cuts(1);
  pc::Pc pc(host::pc_config(*parsed));
  pc::Machine& machine = pc.machine;
  machine.time_limit = 20LL * 60 * pc::kNanosPerSecond;  // as a headless run
  std::FILE* trace_file = std::tmpfile();
  machine.trace.open(trace_file, true);  // closed with the machine
  machine.console_sink = [&](std::string_view text) { out.console += text; };
  host::script_keys(machine, *parsed);
  if (options.hash_frames) pc.vga->frame_sink = [&](const pc::Frame& frame) {
    const int size[2] = {frame.width, frame.height};
    // Width and height seed the hash, so equal pixels at another size hash differently.
    out.frame_hashes[frame.number] =
        fnv1a(frame.pixels.data(), frame.pixels.size() * sizeof(std::uint32_t), fnv1a(size, sizeof size));
  };
  HashingSink sound(cuts, out.parts);
  if (pc.card) pc.card->set_output(&sound);
  const auto observe = [&](const SceneChange& change) {
    const bool start = change.kind == SceneChange::start;
    // The frame numbered at the event still belongs to the part before, so the cut starts one
    // frame later.
    const Cut cut{change.frame + 1, pc::ticks_at(change.time, pc::SoundCard::kOutputHz), start ? out.parts.size() : 0};
    // Samples already mixed past this time would have landed in the earlier part.
    if (cut.first_sample < sound.total) throw std::logic_error("the card has mixed past the present");
    cuts.push_back(cut);
    if (start) {
      out.parts.push_back({.scene = change.scene, .start = change.time, .first_frame = cut.first_frame});
    } else {
      // A scene_end closes the part its scene_start opened, the last one pushed.
      out.parts.back().end = change.time;
      out.parts.back().last_frame = change.frame;
    }
  };
  out.status = host::run_show_on(pc, observe);
  // Mixes the samples still owed up to the end time, so the sound hashes cover the whole run.
  if (pc.card) pc.card->catch_up(machine.now());
  std::size_t next = 1;
  // The map is ordered by frame number, so next only ever moves forward.
  for (const auto& [number, hash] : out.frame_hashes) {
    while (next < cuts.size() && cuts[next].first_frame <= number) ++next;
    ShowPart& part = out.parts[cuts[next - 1].part];
    part.frames_hash = fnv1a(&hash, sizeof hash, fnv1a(&number, sizeof number, part.frames_hash));
    ++part.frames;
  }
  out.sound_hash = sound.hash;
  out.sound_frames = sound.total;
  // Flushing first makes the trace file hold every event before it is read back.
  machine.trace.flush();
  out.trace = read_all(trace_file);
  return out;
}
