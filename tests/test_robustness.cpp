// The whole show under faults: ESC at any moment, pools of every size and
// ULTRASND values of every shape. Each run ends through the show's own exit
// path and leaves the machine as the exit event reports it: text mode, the
// 18.2 Hz timer, the interrupt masks found at start and the card stopped.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "show_run.h"

namespace {

std::string exit_event(const ShowOutput& out) {
  const auto at = out.trace.rfind("\"event\":\"exit\"");
  return at == std::string::npos ? std::string() : out.trace.substr(at, out.trace.find('\n', at) - at);
}

// The restored state, in the order the exit event writes it.
constexpr char kRestored[] =
    "\"video_mode\":3,\"pit_mode\":3,\"pit_count\":65536,\"pic_masks\":[184,255],\"card_running\":false";

std::string exit_reason(const ShowOutput& out) {
  const std::string event = exit_event(out);
  const auto at = event.find("\"reason\":\"");
  return at == std::string::npos ? std::string() : event.substr(at + 10, event.find('"', at + 10) - at - 10);
}

long song_position_at_exit(const ShowOutput& out) {
  const std::string event = exit_event(out);
  const auto at = event.find("\"song_position\":");
  return at == std::string::npos ? -1 : std::stol(event.substr(at + 16));
}

ShowOutput run(bool card, std::vector<std::string> args) {
  return run_whole_show({.card = card, .args = std::move(args), .hash_frames = false});
}

struct EscCase {
  const char* name;
  const char* seconds;
  // "end" when the key comes before the keyboard handler exists, or in the
  // closing scene's frame loop, which sees ESC itself and returns: the show
  // then ends as usual.
  const char* reason;
};

void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

class EscAt : public testing::TestWithParam<EscCase> {};

TEST_P(EscAt, LeavesWithStatusZeroAndTheRestoredState) {
  const ShowOutput out = run(true, {"--esc-at", GetParam().seconds});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(exit_reason(out), GetParam().reason);
  EXPECT_NE(exit_event(out).find(kRestored), std::string::npos) << exit_event(out);
}

// Times in virtual seconds, placed by the whole show's trace with the card.
// The closing scene's set-up runs with the handlers still listening.
INSTANTIATE_TEST_SUITE_P(
    Show, EscAt,
    testing::Values(EscCase{"start_up_before_the_keyboard_handler", "0.00005", "end"},
                    EscCase{"start_up_after_the_keyboard_handler", "0.002", "esc"},
                    EscCase{"opening_first_picture_rising", "1", "esc"},
                    EscCase{"opening_fade_to_black", "10.1", "esc"},
                    EscCase{"rotozoom_palette_fade_in", "11", "esc"},
                    EscCase{"rotozoom_running", "20", "esc"},
                    EscCase{"dot_cloud", "35", "esc"},
                    EscCase{"dot_cloud_white_fade", "42.95", "esc"},
                    EscCase{"first_text_page_particles", "50", "esc"},
                    EscCase{"first_text_page_break_up", "66.9", "esc"},
                    EscCase{"twin_cubes_reveal", "68.2", "esc"},
                    EscCase{"twin_cubes_waiting_for_the_music", "69.3", "esc"},
                    EscCase{"twin_cubes_turning", "75", "esc"},
                    EscCase{"torus_flying_in", "83", "esc"},
                    EscCase{"torus_fading_out", "103.5", "esc"},
                    EscCase{"second_text_page", "110", "esc"},
                    EscCase{"closing_set_up", "125.92", "esc"},
                    EscCase{"closing_frame_loop", "133.5", "end"},
                    EscCase{"closing_last_frames", "156.3", "end"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PoolCase {
  const char* name;
  const char* pools;  // LOW_KB,HIGH_KB
  int status;
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class Pools : public testing::TestWithParam<PoolCase> {};

TEST_P(Pools, CompleteOrLeaveThroughTheMemoryFailurePath) {
  const ShowOutput out = run(true, {"--pools", GetParam().pools});
  EXPECT_EQ(out.status, GetParam().status);
  EXPECT_EQ(exit_reason(out), GetParam().status == 0 ? "end" : "fatal");
  EXPECT_NE(exit_event(out).find(kRestored), std::string::npos) << exit_event(out);
  if (GetParam().status == 1) {
    EXPECT_TRUE(out.console.ends_with("Couldn't allocate memory for program!")) << out.console;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Show, Pools,
    testing::Values(PoolCase{"both_tiny", "16,16", 1}, PoolCase{"high_64_kb", "400,64", 1},
                    PoolCase{"high_512_kb", "400,512", 1}, PoolCase{"high_768_kb", "400,768", 1},
                    PoolCase{"high_1024_kb", "400,1024", 1}, PoolCase{"high_1280_kb", "400,1280", 1},
                    PoolCase{"high_1536_kb", "400,1536", 1}, PoolCase{"high_1792_kb", "400,1792", 0},
                    PoolCase{"low_pool_empty", "0,16384", 0}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Music { plays, silent };

struct UltrasndCase {
  const char* name;
  const char* value;  // NAME=VALUE as the show's environment holds it
  bool detected;      // the card is reported
  Music music;
};

void PrintTo(const UltrasndCase& c, std::ostream* os) { *os << c.name; }

class Ultrasnd : public testing::TestWithParam<UltrasndCase> {};

// ESC at 30 s: a show whose card never interrupts waits for the music in
// the second scene until then; with music it is in the third scene.
TEST_P(Ultrasnd, NeverCrashesAndLeavesOnEsc) {
  // A value given replaces the default ULTRASND; where no ULTRASND is to be
  // found, the run goes without the default one (and without the card).
  const ShowOutput out = run(GetParam().detected, {"--env", GetParam().value, "--esc-at", "30"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(exit_reason(out), "esc");
  EXPECT_NE(exit_event(out).find(kRestored), std::string::npos) << exit_event(out);
  EXPECT_EQ(out.console.starts_with("GUS environment variable was not found!"), !GetParam().detected) << out.console;
  if (GetParam().music == Music::plays) {
    EXPECT_GT(song_position_at_exit(out), 0);
  } else {
    EXPECT_EQ(song_position_at_exit(out), 0);
  }
}

// Numbers are neither probed nor checked: missing fields read as 0, a
// port where no card answers or a line without a latch code leaves the
// music at position 0. Line 0 is the system timer's, so the player's vector
// there is driven by the timer until the scenes install their own.
INSTANTIATE_TEST_SUITE_P(
    Show, Ultrasnd,
    testing::Values(UltrasndCase{"usual", "ULTRASND=220,1,1,11,7", true, Music::plays},
                    UltrasndCase{"missing", "BLASTER=A220", false, Music::silent},
                    UltrasndCase{"lower_case_name", "ultrasnd=220,1,1,11,7", false, Music::silent},
                    UltrasndCase{"empty", "ULTRASND=", true, Music::plays},
                    UltrasndCase{"garbage", "ULTRASND=x;y!z", true, Music::plays},
                    UltrasndCase{"port_only", "ULTRASND=220", true, Music::plays},
                    UltrasndCase{"no_line", "ULTRASND=220,1,1", true, Music::plays},
                    UltrasndCase{"huge_port", "ULTRASND=99999999999999999999,1,1,11,7", true, Music::silent},
                    UltrasndCase{"huge_line", "ULTRASND=220,1,1,99999999999,7", true, Music::silent},
                    UltrasndCase{"line_without_latch_code", "ULTRASND=220,1,1,9,7", true, Music::silent},
                    UltrasndCase{"line_2_served_as_9", "ULTRASND=220,1,1,2,7", true, Music::plays},
                    UltrasndCase{"line_5_primary_only", "ULTRASND=220,1,1,5,7", true, Music::plays},
                    UltrasndCase{"no_card_at_the_port", "ULTRASND=240,1,1,11,7", true, Music::silent}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
