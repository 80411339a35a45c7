// The command line: accepted forms, defaults and one-line errors.
#include <gtest/gtest.h>

#include "host/options.h"

using host::parse_options;

// With no arguments parsing succeeds with a windowed run and a single environment entry, the
// card's variable with its default value.
TEST(Options, DefaultsGiveTheCardAndItsVariable) {
  std::string error;
  const auto o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->environment, std::vector<std::string>{"ULTRASND=220,1,1,11,7"});
}

// The first call shows an --env entry for the same variable taking the default's place, with other
// variables added after it in the order given.
TEST(Options, EnvironmentOverridesAndNoCard) {
  std::string error;
  auto o = parse_options({"--env", "ULTRASND=240,1,1,5,7", "--env", "BLASTER=A220", "--headless"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->environment, (std::vector<std::string>{"ULTRASND=240,1,1,5,7", "BLASTER=A220"}));
  // With --no-card and no --env the environment ends up empty, so the default entry goes with the
  // card; --esc-at seconds become nanoseconds, 2.5 giving 2'500'000'000, and --pools splits at the
  // comma into low and high sizes.
  o = parse_options({"--no-card", "--esc-at", "2.5", "--pools", "64,1024", "--trace", "-"}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->card);
  EXPECT_TRUE(o->environment.empty());
  EXPECT_EQ(o->esc_at, std::vector<pc::Nanos>{2'500'000'000});
  EXPECT_EQ(o->low_pool_kb, 64u);
  EXPECT_EQ(o->high_pool_kb, 1024u);
  EXPECT_EQ(*o->trace_path, "-");
}

// A snap's time is cut off at its first colon only, so "0:dir/b:c.png" gives time 0 and the path
// "dir/b:c.png", while 12.5 seconds becomes 12'500'000'000 nanoseconds.
TEST(Options, PictureOutputs) {
  std::string error;
  const auto o = parse_options({"--snap", "12.5:a.png", "--snap", "0:dir/b:c.png", "--frames", "out", "--every", "7",
                                "--raw"},
                               error);
  ASSERT_TRUE(o) << error;
  ASSERT_EQ(o->snaps.size(), 2u);
  EXPECT_EQ(o->snaps[0].at, 12'500'000'000);
  EXPECT_EQ(o->snaps[0].path, "a.png");
  EXPECT_EQ(o->snaps[1].at, 0);
  EXPECT_EQ(o->snaps[1].path, "dir/b:c.png");
  EXPECT_EQ(*o->frames_dir, "out");
  EXPECT_EQ(o->frames_every, 7);
  EXPECT_TRUE(o->raw);
}

// --start names a scene and leaves start_at unset, and --record takes both .mp4 and .mkv, while
// the refused cases below turn away .avi.
TEST(Options, StartPointsAndRecording) {
  std::string error;
  auto o = parse_options({"--start", "closing", "--record", "show.mp4", "--esc-at", "100"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->start_scene, "closing");
  EXPECT_FALSE(o->start_at);
  EXPECT_EQ(*o->record_path, "show.mp4");
  o = parse_options({"--record", "archive.mkv"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->record_path, "archive.mkv");
  // --start-at 81.5 is 81'500'000'000 nanoseconds, and an --esc-at of 90 after it is accepted,
  // unlike an earlier one.
  o = parse_options({"--start-at", "81.5", "--esc-at", "90", "--verbose"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->start_at, 81'500'000'000);
  EXPECT_TRUE(o->verbose);
  // --list-scenes goes with --no-card and --pools; its refused cases are output files and --start.
  o = parse_options({"--list-scenes", "--no-card", "--pools", "64,1024"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->list_scenes);
}

// Options that make no sense alone or together, named for the mistake.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  // Checked with find as a substring of the error, so it may be a whole phrase such as "--wav is
  // given twice".
  const char* message_names;  // an option the message must name
};

// Lets googletest print a case by its name in failure output rather than as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedOptions : public testing::TestWithParam<RefusedCase> {};

// Each case must fail, name its option somewhere in the error and keep the error on one line.
TEST_P(RefusedOptions, AreRefusedWithOneLineNamingThem) {
  std::string error;
  EXPECT_FALSE(parse_options(GetParam().args, error));
  EXPECT_NE(error.find(GetParam().message_names), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The last argument names each generated test after the case's name field, so those names must
// stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Combinations, RefusedOptions,
    testing::Values(RefusedCase{"every_without_frames", {"--headless", "--every", "3"}, "--frames"},
                    RefusedCase{"start_and_start_at", {"--start", "closing", "--start-at", "5"}, "--start-at"},
                    RefusedCase{"esc_before_start_at", {"--start-at", "20", "--esc-at", "10"}, "--esc-at"},
                    RefusedCase{"list_scenes_with_output", {"--list-scenes", "--wav", "a.wav"}, "--wav"},
                    RefusedCase{"list_scenes_with_start", {"--start", "closing", "--list-scenes"}, "--start"},
                    RefusedCase{"contact_sheet_with_run", {"--contact-sheet", "s.png", "--headless"}, "--headless"},
                    RefusedCase{"raw_without_pictures", {"--headless", "--raw"}, "--raw"},
                    RefusedCase{"record_not_mp4", {"--record", "show.avi"}, "mp4"},
                    RefusedCase{"start_without_scene", {"--start", ""}, "--start"},
                    RefusedCase{"start_unknown_scene", {"--headless", "--start", "nosuchscene"}, "text_page_1"},
                    RefusedCase{"wav_twice", {"--wav", "a.wav", "--wav", "b.wav"}, "--wav is given twice"},
                    RefusedCase{"record_twice", {"--record", "a.mp4", "--record", "b.mkv"}, "--record is given twice"},
                    RefusedCase{"start_twice", {"--start", "closing", "--start", "opening"}, "--start is given twice"},
                    RefusedCase{"headless_twice", {"--headless", "--headless"}, "--headless is given twice"},
                    RefusedCase{"verbose_twice_in_both_forms", {"-v", "--verbose"}, "--verbose is given twice"},
                    RefusedCase{"seconds_with_exponent", {"--start-at", "1e9"}, "plain decimal seconds"},
                    RefusedCase{"seconds_in_hexadecimal", {"--esc-at", "0x10"}, "plain decimal seconds"},
                    RefusedCase{"seconds_past_a_day", {"--start-at", "86401"}, "0 to 86400"},
                    RefusedCase{"snap_not_png", {"--headless", "--snap", "20:x.jpg"}, ".png"},
                    RefusedCase{"snap_png_folder_only", {"--headless", "--snap", "20:out/.png"}, ".png"},
                    RefusedCase{"contact_sheet_not_png", {"--contact-sheet", "sheet.jpg"}, ".png"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Repeated --snap, --esc-at and --env all accumulate in order; ".5" and "4." are taken as plain
// decimals, and the environment holds three entries, the default one plus A and B.
TEST(Options, RepeatableOptionsRepeatAndSecondsArePlainDecimal) {
  std::string error;
  const auto o = parse_options({"--headless", "--snap", "1:a.png", "--snap", ".5:b.png", "--esc-at", "3", "--esc-at", "4.",
                                "--env", "A=1", "--env", "B=2"},
                               error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->snaps[1].at, 500'000'000);
  EXPECT_EQ(o->esc_at, (std::vector<pc::Nanos>{3'000'000'000, 4'000'000'000}));
  EXPECT_EQ(o->environment.size(), 3u);
}

// Each line here fails on its own: missing values, words, signs, nan, inf or exponents for
// seconds, pools without a comma or out of range, env without a name or '=', snaps without a path
// or time, and a non-positive --every.
TEST(Options, BadCommandLinesSayWhatIsWrong) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},          {"--esc-at"},           {"--esc-at", "soon"}, {"--esc-at", "-1"},
      {"--esc-at", "nan"},  {"--pools", "64"},      {"--pools", "a,b"},   {"--pools", "1,99999999"},
      {"--env", "NOVALUE"}, {"--env", "=x"},        {"--trace"},
      {"--snap", "3"},      {"--snap", "3:"},       {"--snap", "x:a.png"}, {"--every", "0"},
      {"--every", "-2"},    {"--frames"},           {"--contact-sheet"},
      {"--start-at", "x"},  {"--record"},           {"--start"},          {"--start-at", "."},
      {"--start-at", "+5"}, {"--start-at", "1.2.3"}, {"--esc-at", "inf"},
  };
  for (const auto& args : bad) {
    std::string error;
    // Naming args[0] in the failure message tells which command line passed when it should not
    // have.
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}
