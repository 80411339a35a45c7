// The outputs that show how the show drives the hardware: the port log read
// back, the beam strip and the timeline, each against what the machine did.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/study/beam_strip.h"
#include "host/study/timeline.h"
#include "host/run.h"
#include "host/session.h"
#include "host/study/port_log.h"
#include "host/study_outputs.h"
#include "platform/pit.h"
#include "port_recorder.h"

namespace {

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("tessera_study_" + std::to_string(getpid()) + "_" + name)).string();
}

host::Options options_for(const std::vector<std::string>& args) {
  std::string error;
  const auto options = host::parse_options(args, error);
  EXPECT_TRUE(options) << error;
  return options.value_or(host::Options{});
}

// Runs the show as the command line does with the study outputs the options ask for.
void run_with_study(const host::Options& options) {
  host::Session session(options, true);
  host::StudyOutputs study(session, options);
  std::string error;
  ASSERT_TRUE(study.open(error)) << error;
  EXPECT_EQ(session.run(), host::kExitOk);
  EXPECT_TRUE(session.finish_outputs().empty());
  EXPECT_TRUE(study.finish().empty());
}

// The text page's first quarter second: palette, CRTC, sequencer, graphics
// controller and card writes, and the retrace polled.
const std::vector<std::string> kTextPageSpan = {"--start-at", "43.05", "--esc-at", "43.3"};

TEST(PortLog, ReadBackItGivesThePortRecordersDecodersWhatRecordingDirectlyGives) {
  const std::string path = temp_path("span.jsonl");
  std::vector<std::string> args = kTextPageSpan;
  args.insert(args.end(), {"--port-log", path});
  run_with_study(options_for(args));

  std::vector<pc::PortAccess> read_back;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    host::PortLogEntry entry;
    ASSERT_TRUE(host::parse_port_log_line(line, entry)) << line;
    read_back.push_back(entry.access);
  }
  std::filesystem::remove(path);

  const host::Options direct_options = options_for(kTextPageSpan);
  host::Session direct(direct_options, true);
  std::unique_ptr<PortRecorder> recorder;
  direct.on_start([&](pc::Nanos) { recorder = std::make_unique<PortRecorder>(direct.machine()); });
  EXPECT_EQ(direct.run(), host::kExitOk);
  ASSERT_TRUE(recorder);
  const std::vector<pc::PortAccess>& recorded = recorder->log;

  ASSERT_EQ(read_back.size(), recorded.size());
  EXPECT_EQ(writes_to(read_back, 0x3C9), writes_to(recorded, 0x3C9));
  EXPECT_EQ(writes_to(read_back, 0x3DA), writes_to(recorded, 0x3DA));
  for (const std::uint16_t index_port : {0x3C4, 0x3CE, 0x3D4}) {
    EXPECT_EQ(indexed_writes(read_back, index_port), indexed_writes(recorded, index_port)) << index_port;
    EXPECT_FALSE(indexed_writes(recorded, index_port).empty()) << index_port;
  }
  EXPECT_FALSE(writes_to(recorded, 0x3C9).empty());
  EXPECT_EQ(card_register_writes(read_back), card_register_writes(recorded));
  EXPECT_FALSE(card_register_writes(recorded).empty());
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const pc::PortAccess& a = read_back[i];
    const pc::PortAccess& b = recorded[i];
    ASSERT_TRUE(a.t == b.t && a.port == b.port && a.value == b.value && a.write == b.write && a.word == b.word)
        << "access " << i << " differs";
  }
}

// The closing scene's panel: from each retrace, 44 bands, each restarting
// the timer as a stopwatch, uploading colours 1..44 and waiting until the
// stopwatch has run 245 clocks.
TEST(BeamStrip, AClosingFrameShowsItsFortyFourBandUploadsWhereTheBeamWas) {
  const std::string path = temp_path("closing_beam.png");
  const host::Options options = options_for({"--start", "closing", "--esc-at", "127.5", "--beam", "127.4:" + path});
  host::Session session(options, true);
  host::BusTap tap(session.pc());
  host::BeamShooter shooter(session, tap, options.beams);
  session.drawing = host::Drawing::always;
  EXPECT_EQ(session.run(), host::kExitOk);
  EXPECT_TRUE(shooter.problems().empty());
  EXPECT_TRUE(std::filesystem::remove(path));
  ASSERT_EQ(shooter.strips().size(), 1u);
  const host::BeamStrip& strip = shooter.strips()[0];

  const std::vector<host::BeamMark> uploads = strip.of_kind(host::BeamMark::dac_upload);
  ASSERT_EQ(uploads.size(), 44u);
  // A band: the stopwatch's restart (three accesses), a clock to load its
  // count, its 245 clocks, and up to two turns of the loop polling it (four
  // accesses each).
  const double clock_ns = 1e9 / pc::Pit::kInputHz;
  const double shortest = 3 * pc::Board::kIoTime + 245 * clock_ns;
  const double longest = shortest + clock_ns + 8 * pc::Board::kIoTime;
  const double line_ns = strip.timing.line_ns();
  // The first begins as the retrace does: the strip's first row.
  EXPECT_LE(uploads[0].row, 1);
  for (std::size_t k = 0; k < uploads.size(); ++k) {
    SCOPED_TRACE("band " + std::to_string(k));
    EXPECT_EQ(uploads[k].value, 1);
    EXPECT_EQ(uploads[k].count, 44);
    if (k == 0) continue;
    const pc::Nanos period = uploads[k].t - uploads[k - 1].t;
    EXPECT_GE(period, shortest);
    EXPECT_LE(period, longest);
    // So each band is on the rows the beam had reached by then.
    EXPECT_GE(uploads[k].row - uploads[0].row, static_cast<int>(k * shortest / line_ns));
    EXPECT_LE(uploads[k].row - uploads[0].row, static_cast<int>(k * longest / line_ns) + 1);
    EXPECT_GT(uploads[k].row, uploads[k - 1].row);
  }
}

// The number after "KEY": in a trace line, or -1.
std::int64_t trace_number(const std::string& line, const std::string& key) {
  const auto at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 3));
}

std::string trace_scene(const std::string& line) {
  const auto at = line.find("\"scene\":\"");
  return line.substr(at + 9, line.find('"', at + 9) - at - 9);
}

// From within the first text page to just into the torus: two scene changes
// and both waits of the cube scene for the song.
TEST(Timeline, ItsScenesAndSongWaitsAreThoseTheTraceGives) {
  const std::string trace_path = temp_path("timeline.jsonl");
  const std::string picture_path = temp_path("timeline.png");
  const host::Options options =
      options_for({"--start-at", "60", "--esc-at", "82", "--trace", trace_path, "--timeline", picture_path});
  host::Session session(options, true);
  host::StudyOutputs study(session, options);
  std::string error;
  ASSERT_TRUE(session.open_trace(error) && study.open(error)) << error;
  EXPECT_EQ(session.run(), host::kExitOk);
  const host::Timeline timeline = study.timeline();
  EXPECT_TRUE(session.finish_outputs().empty());
  EXPECT_TRUE(study.finish().empty());
  EXPECT_TRUE(std::filesystem::remove(picture_path));

  std::vector<host::Timeline::Scene> scenes;
  std::vector<host::Timeline::Wait> syncs;
  pc::Nanos exit = -1;
  std::ifstream in(trace_path);
  for (std::string line; std::getline(in, line);) {
    const pc::Nanos t = trace_number(line, "t_ns");
    if (line.find("\"scene_start\"") != std::string::npos) scenes.push_back({trace_scene(line), t, -1});
    if (line.find("\"scene_end\"") != std::string::npos) scenes.back().end = t;
    if (line.find("\"exit\"") != std::string::npos) exit = t;
    if (line.find("\"song_sync\"") != std::string::npos && t >= 60'000'000'000) {
      syncs.push_back({"", static_cast<std::uint32_t>(trace_number(line, "position")), 0,
                       trace_number(line, "reached_ns"), t});
    }
  }
  std::filesystem::remove(trace_path);

  EXPECT_EQ(timeline.from, 60'000'000'000);
  EXPECT_EQ(timeline.to, exit);
  // The trace's scenes within the span, cut at its ends.
  std::vector<std::string> expected;
  for (host::Timeline::Scene s : scenes) {
    if (s.end == -1) s.end = exit;
    if (s.end <= timeline.from) continue;
    expected.push_back(s.name + " " + std::to_string(std::max(s.start, timeline.from)) + ".." + std::to_string(s.end));
  }
  std::vector<std::string> lanes;
  for (const host::Timeline::Scene& s : timeline.scenes) {
    lanes.push_back(s.name + " " + std::to_string(s.start) + ".." + std::to_string(s.end));
  }
  EXPECT_EQ(lanes, expected);
  EXPECT_EQ(lanes.size(), 3u);

  ASSERT_EQ(timeline.waits.size(), 2u);
  ASSERT_EQ(syncs.size(), 2u);
  for (std::size_t i = 0; i < syncs.size(); ++i) {
    const host::Timeline::Wait& w = timeline.waits[i];
    EXPECT_EQ(w.scene, "twin_cubes");
    EXPECT_EQ(w.position, syncs[i].position);
    EXPECT_EQ(w.reached, syncs[i].reached);
    EXPECT_EQ(w.released, syncs[i].released);
    EXPECT_LE(w.asked, w.released);
  }
}

}  // namespace
