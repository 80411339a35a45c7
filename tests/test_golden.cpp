// Golden output: fingerprints of what the whole show produces, with and
// without the card. Any change to the picture, the sound or the trace fails
// here; regenerating the fingerprints is a deliberate commit that says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

// The frames worth keeping: the show's first and last, and the first,
// middle and last frame of every scene, as the trace places them.
std::set<std::uint64_t> chosen_frames(const ShowOutput& out) {
  std::set<std::uint64_t> frames = {out.frame_hashes.begin()->first, out.frame_hashes.rbegin()->first};
  const std::regex start(R"re("event":"scene_start","scene":"[a-z_0-9]+","frame":(\d+))re");
  const std::regex end(R"re("event":"scene_end","scene":"[a-z_0-9]+","frame":(\d+))re");
  std::vector<std::uint64_t> starts, ends;
  for (std::sregex_iterator it(out.trace.begin(), out.trace.end(), start), e; it != e; ++it)
    starts.push_back(std::stoull((*it)[1]));
  for (std::sregex_iterator it(out.trace.begin(), out.trace.end(), end), e; it != e; ++it)
    ends.push_back(std::stoull((*it)[1]));
  for (std::size_t i = 0; i < std::min(starts.size(), ends.size()); ++i) {
    frames.insert(starts[i] + 1);
    frames.insert((starts[i] + ends[i]) / 2);
    frames.insert(ends[i]);
  }
  return frames;
}

// name -> fingerprint of one run
std::map<std::string, std::string> fingerprints(const std::string& config, const ShowOutput& out) {
  std::map<std::string, std::string> prints;
  prints[config + "/trace"] = hex(fnv1a(out.trace.data(), out.trace.size()));
  prints[config + "/console"] = hex(fnv1a(out.console.data(), out.console.size()));
  prints[config + "/sound"] = hex(out.sound_hash) + " " + std::to_string(out.sound_frames) + " frames";
  for (const std::uint64_t f : chosen_frames(out)) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06llu", static_cast<unsigned long long>(f));
    prints[config + name] = out.frame_hashes.count(f) ? hex(out.frame_hashes.at(f)) : "missing";
  }
  return prints;
}

std::map<std::string, std::string> read_golden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(kGoldenFile);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    golden[line.substr(0, space)] = line.substr(space + 1);
  }
  return golden;
}

void write_golden(const std::map<std::string, std::string>& prints) {
  std::map<std::string, std::string> all = read_golden();
  const std::string config = prints.begin()->first.substr(0, prints.begin()->first.find('/') + 1);
  std::erase_if(all, [&](const auto& kv) { return kv.first.starts_with(config); });
  all.insert(prints.begin(), prints.end());
  std::ofstream out(kGoldenFile);
  out << "# Fingerprints of the whole show's output (64-bit FNV-1a), checked by test_golden.\n"
         "# Regenerate only on purpose: TESSERA_UPDATE_GOLDEN=1 build/tessera_show_tests --gtest_filter='*Golden*'\n";
  for (const auto& [name, print] : all) out << name << ' ' << print << '\n';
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
  const auto golden = read_golden();
  for (const auto& [name, expected] : golden) {
    if (!name.starts_with(std::string(GetParam().name) + "/")) continue;
    const auto it = prints.find(name);
    const std::string actual = it == prints.end() ? "not produced" : it->second;
    EXPECT_EQ(actual, expected) << "golden output '" << name << "' changed.\n" << kRegenerate;
  }
  for (const auto& [name, actual] : prints)
    EXPECT_TRUE(golden.count(name)) << "golden output '" << name << "' is new (" << actual << ").\n" << kRegenerate;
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
  for (const auto& [name, print] : fingerprints("card", again)) {
    const auto it = golden.find(name);
    ASSERT_NE(it, golden.end()) << name;
    EXPECT_EQ(print, it->second) << name;
  }
}

}  // namespace
