// Finding the card in the DOS environment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "player/card_detect.h"
#include "player/player.h"

namespace {

struct DetectCase {
  const char* name;
  std::vector<std::string> environment;
  bool found;
  std::uint16_t port;
  std::uint16_t irq;
};

// Cases print as their names, so the list of tests reads the same every run.
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

class DetectTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, ReadsPortAndLineOrReportsNone) {
  const DetectCase& c = GetParam();
  pc::PcConfig config;
  config.machine.environment = c.environment;
  FreshMachine f(config);
  const auto player = std::make_unique<Player>(f.machine);
  EXPECT_EQ(detect_card(*player), c.found);
  EXPECT_EQ(player->music_on, c.found ? 1 : 0);
  EXPECT_EQ(player->base_port, c.port);
  EXPECT_EQ(player->card_irq, c.irq);
}

INSTANTIATE_TEST_SUITE_P(
    Ultrasnd, DetectTest,
    testing::Values(DetectCase{"usual", {"PATH=C:\\", "ULTRASND=220,1,1,11,7"}, true, 0x220, 11},
                    DetectCase{"other_port_and_line", {"ULTRASND=240,3,3,5,5"}, true, 0x240, 5},
                    DetectCase{"lower_case_name", {"ultrasnd=240,1,1,5,7"}, false, 0x220, 11},
                    DetectCase{"name_inside_another", {"XULTRASND=240,1,1,5,7"}, false, 0x220, 11},
                    DetectCase{"missing", {"PATH=C:\\DOS"}, false, 0x220, 11},
                    // The value's end stops the parser: missing numbers read as 0,
                    // and the next string is never read.
                    DetectCase{"fewer_numbers", {"ULTRASND=260,1", "X=99"}, true, 0x260, 0},
                    DetectCase{"line_low_8_bits", {"ULTRASND=220,1,1,267,7"}, true, 0x220, 11}),
    [](const auto& info) { return info.param.name; });

TEST(ParseEnvNumber, SkipsToDigitsAndConsumesOneCharacterAfter) {
  const char text[] = "x220,1";
  const char* p = text;
  EXPECT_EQ(parse_env_number(p, 16), 0x220u);
  EXPECT_EQ(*p, '1');
  EXPECT_EQ(parse_env_number(p, 10), 1u);
  EXPECT_EQ(*p, '\0');
  // At the end of the string the position stays on its zero.
  EXPECT_EQ(parse_env_number(p, 10), 0u);
  EXPECT_EQ(*p, '\0');
}

TEST(ParseEnvNumber, OnlyDecimalDigitsCountEvenInBase16) {
  const char text[] = "2A0";
  const char* p = text;
  EXPECT_EQ(parse_env_number(p, 16), 2u);  // 'A' ends the number
  EXPECT_EQ(*p, '0');
}

}  // namespace
