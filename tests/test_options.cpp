// The command line: accepted forms, defaults and one-line errors.
#include <gtest/gtest.h>

#include "host/options.h"

using host::parse_options;

TEST(Options, DefaultsGiveTheCardAndItsVariable) {
  std::string error;
  const auto o = parse_options({}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->headless);
  EXPECT_EQ(o->environment, std::vector<std::string>{"ULTRASND=220,1,1,11,7"});
}

TEST(Options, EnvironmentOverridesAndNoCard) {
  std::string error;
  auto o = parse_options({"--env", "ULTRASND=240,1,1,5,7", "--env", "BLASTER=A220", "--headless"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->environment, (std::vector<std::string>{"ULTRASND=240,1,1,5,7", "BLASTER=A220"}));
  o = parse_options({"--no-card", "--esc-at", "2.5", "--pools", "64,1024", "--trace", "-"}, error);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->card);
  EXPECT_TRUE(o->environment.empty());
  EXPECT_EQ(o->esc_at, std::vector<pc::Nanos>{2'500'000'000});
  EXPECT_EQ(o->low_pool_kb, 64u);
  EXPECT_EQ(o->high_pool_kb, 1024u);
  EXPECT_EQ(*o->trace_path, "-");
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},          {"--esc-at"},           {"--esc-at", "soon"}, {"--esc-at", "-1"},
      {"--esc-at", "nan"},  {"--pools", "64"},      {"--pools", "a,b"},   {"--pools", "1,99999999"},
      {"--env", "NOVALUE"}, {"--env", "=x"},        {"--trace"},
  };
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}
