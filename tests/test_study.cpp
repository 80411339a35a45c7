// The outputs that show how the show drives the hardware: the port log read
// back, the beam strip and the timeline, each against what the machine did.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/run.h"
#include "host/session.h"
#include "host/study/port_log.h"
#include "host/study_outputs.h"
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

}  // namespace
