// Golden output: fingerprints of what the whole show produces, with and
// without the card. Any change to the picture, the sound or the trace fails
// here; regenerating the fingerprints is a deliberate commit that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/show_run.h"

namespace {

const std::string kGoldenFile = std::string(TESSERA_SOURCE_DIR) + "/tests/golden/show.txt";
constexpr char kRegenerate[] =
    "If the change is intended, regenerate the fingerprints with\n"
    "  TESSERA_UPDATE_GOLDEN=1 build/tessera_show_tests --gtest_filter='*Golden*'\n"
    "and commit tests/golden/show.txt with a message that says why the output changed.";

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// One fingerprint: its name, its value, and what to tell when it changed.
struct Print {
  std::string name;
  std::string value;
  std::string where;  // the part of the show and how to look closer
};
using Prints = std::vector<Print>;  // in the order of the file

const Print* find(const Prints& prints, const std::string& name) {
  const auto it = std::ranges::find(prints, name, &Print::name);
  return it == prints.end() ? nullptr : &*it;
}

std::string seconds(pc::Nanos t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(t) / pc::kNanosPerSecond);
  return buf;
}

// Where a part's frames and sound changed, and how to find the first frame
// or sample that differs: the same output of the build the golden file
// came from against this one.
std::pair<std::string, std::string> where(const std::string& config, const ShowPart& part) {
  const std::string card = config == "card" ? "" : " --no-card";
  const std::string wav = "; to find the first sample that differs, write the sound of both builds with\n"
                          "  build/tessera --headless" + card + " --wav FILE.wav\n"
                          "and compare the files with cmp: byte B (from 1) is in sample (B - 45) / 4\n"
                          "(a left and right pair).";
  if (part.scene.empty()) {
    const std::string what = "outside the scenes (start-up, between two scenes, after the last)";
    return {"the frames " + what + " changed; write them with --frames and compare.",
            "the sound " + what + " changed" + wav};
  }
  const std::string scene = "scene " + part.scene + " (" + seconds(part.start) + " s to " + seconds(part.end) +
                            " s, frames " + std::to_string(part.first_frame) + " to " +
                            std::to_string(part.last_frame) + ")";
  // From two frames before the scene's start its first frame is drawn whole;
  // ESC a millisecond after its end ends the run with its last frame written.
  const pc::Nanos from = part.start - 30'000'000;
  const std::string start_at = from > 0 ? " --start-at " + seconds(from) : "";
  const std::string esc_at = seconds(part.end + 1'000'000);
  return {"the frames of " + scene +
              " changed; to find the first frame that differs, write them on both builds with\n"
              "  build/tessera --headless" + card + start_at + " --esc-at " + esc_at + " --raw --frames DIR\n"
              "and compare the folders: diff -rq OLD NEW | sort | head -1",
          "the sound of " + scene + " changed" + wav};
}

// The fingerprints of one run: the whole show's trace, console and sound,
// then the frames and sound outside the scenes and of each scene.
Prints fingerprints(const std::string& config, const ShowOutput& out) {
  Prints prints = {
      {config + "/trace", hex(fnv1a(out.trace.data(), out.trace.size())), "the whole show's trace changed."},
      {config + "/console", hex(fnv1a(out.console.data(), out.console.size())), "the whole show's console changed."},
      {config + "/sound", hex(out.sound_hash) + " " + std::to_string(out.sound_frames) + " frames",
       "the whole show's sound changed."},
  };
  for (const ShowPart& part : out.parts) {
    const std::string name = config + (part.scene.empty() ? "/outside_scenes" : "/scene/" + part.scene);
    auto [frames, sound] = where(config, part);
    prints.push_back({name + "/frames", hex(part.frames_hash) + " " + std::to_string(part.frames) + " frames",
                      std::move(frames)});
    prints.push_back({name + "/sound", hex(part.sound_hash) + " " + std::to_string(part.samples) + " samples",
                      std::move(sound)});
  }
  return prints;
}

std::string config_of(const std::string& name) { return name.substr(0, name.find('/')); }

Prints read_golden() {
  Prints golden;
  std::ifstream in(kGoldenFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    golden.push_back({line.substr(0, space), line.substr(space + 1), ""});
  }
  return golden;
}

// Replaces one configuration's fingerprints in the file, keeping the others.
void write_golden(const Prints& prints) {
  Prints all = read_golden();
  const std::string config = config_of(prints.front().name);
  std::erase_if(all, [&](const Print& p) { return config_of(p.name) == config; });
  all.insert(all.end(), prints.begin(), prints.end());
  std::ranges::stable_sort(all, {}, [](const Print& p) { return config_of(p.name); });
  std::ofstream out(kGoldenFile);
  out << "# Fingerprints of the whole show's output (64-bit FNV-1a), checked by test_golden: per configuration\n"
         "# the whole trace, console and sound, then the frames and sound outside the scenes and of each scene\n"
         "# (frames hashed with their numbers, in order; a sample is one left and right pair of the card).\n"
         "# Regenerate only on purpose: TESSERA_UPDATE_GOLDEN=1 build/tessera_show_tests --gtest_filter='*Golden*'\n";
  for (const Print& p : all) out << p.name << ' ' << p.value << '\n';
}

struct GoldenCase {
  const char* name;
  bool card;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class Golden : public testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, WholeShowMatchesItsFingerprints) {
  const ShowOutput out = run_whole_show({.card = GetParam().card});
  ASSERT_EQ(out.status, 0);
  const auto prints = fingerprints(GetParam().name, out);
  if (std::getenv("TESSERA_UPDATE_GOLDEN")) {
    write_golden(prints);
    GTEST_SKIP() << "fingerprints written to " << kGoldenFile;
  }
  const Prints golden = read_golden();
  for (const Print& expected : golden) {
    if (config_of(expected.name) != GetParam().name) continue;
    const Print* actual = find(prints, expected.name);
    if (actual == nullptr) {
      ADD_FAILURE() << "golden output '" << expected.name << "' is no longer produced.\n" << kRegenerate;
      continue;
    }
    EXPECT_EQ(actual->value, expected.value) << "golden output '" << expected.name << "': " << actual->where << "\n"
                                             << kRegenerate;
  }
  for (const Print& actual : prints)
    EXPECT_TRUE(find(golden, actual.name))
        << "golden output '" << actual.name << "' is new (" << actual.value << ").\n" << kRegenerate;
}

INSTANTIATE_TEST_SUITE_P(Show, Golden, testing::Values(GoldenCase{"card", true}, GoldenCase{"no_card", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A second show in the same process starts from nothing the first one left:
// after a run with the card and one without, a run with the card again gives
// the same trace, frames and sound as the first, and the fingerprints a
// fresh process gives (ctest runs every test in a process of its own).
TEST(ShowState, SecondShowInOneProcessMatchesAFreshOne) {
  const ShowOutput first = run_whole_show({.card = true});
  run_whole_show({.card = false});
  const ShowOutput again = run_whole_show({.card = true});
  EXPECT_EQ(again.trace, first.trace);
  EXPECT_EQ(again.console, first.console);
  EXPECT_EQ(again.frame_hashes, first.frame_hashes);
  EXPECT_EQ(again.sound_hash, first.sound_hash);
  EXPECT_EQ(again.sound_frames, first.sound_frames);
  const auto golden = read_golden();
  for (const Print& print : fingerprints("card", again)) {
    const Print* expected = find(golden, print.name);
    ASSERT_NE(expected, nullptr) << print.name;
    EXPECT_EQ(print.value, expected->value) << print.name;
  }
}

}  // namespace
