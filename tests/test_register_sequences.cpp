// What the hardware receives, port by port: the card's volume ramps and
// levels, the register select a card interrupt leaves behind, card memory
// addresses across a bank, the retrace timer's calibration, and the adapter's
// register sets for each mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "module_builder.h"
#include "platform/pit.h"
#include "player/card/registers.h"
#include "player/driver.h"
#include "player/engine.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"
#include "player/tables.h"
#include "port_recorder.h"
#include "scenes/opening/opening_scene.h"
#include "shell/retrace_timer.h"
#include "show_fixture.h"
#include "vga_fixture.h"

namespace {

using namespace pc::card_reg;

// One instrument playing on channel 0, its ticks called directly.
struct PlayingCard : CardMachine {
  PlayingCard() {
    ModuleBuilder m;
    m.instrument(1, {.length_words = 1000, .volume = 40}).cell(0, 0, 0, 1, 428);
    bytes = m.build();
    start_module(player, bytes.data(), bytes.size());
    machine.extender.set_irq_masked(11, true);
    for (int i = 0; i < 3; ++i) player_tick(player);
  }
  // The register writes the card receives for voice 0 while `apply_voices`
  // moves channel 0 from volume `from` to `to`.
  std::vector<CardRegisterWrite> volume_change(int from, int to) {
    VoiceState& v = player.engine.Voices[0];
    v.previous_volume = static_cast<std::uint16_t>(from);
    v.volume = static_cast<std::uint16_t>(to);
    PortRecorder rec(machine);
    apply_voices(player);
    std::vector<CardRegisterWrite> writes;
    for (const CardRegisterWrite& w : card_register_writes(rec.log))
      if (w.voice == 0 && (w.reg == kRampControl || w.reg == kRampStart || w.reg == kRampEnd || w.reg == kLevel))
        writes.push_back(w);
    return writes;
  }
  std::unique_ptr<Player> owned = std::make_unique<Player>(machine);
  Player& player = *owned;
  std::vector<std::uint8_t> bytes;
};

struct VolumeCase {
  const char* name;
  int from, to;
  std::vector<CardRegisterWrite> expected;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

// Levels of the volumes below after scaling by the master volume 54:
// (v * 54 + 32) / 64.
const std::uint16_t kLevel63 = LevelTable[53], kLevel41 = LevelTable[35], kLevel40 = LevelTable[34],
                    kLevel10 = LevelTable[8], kLevel0 = LevelTable[0];

std::vector<VolumeCase> volume_cases() {
  const auto hi = [](std::uint16_t level) { return static_cast<std::uint16_t>(level >> 8); };
  return {
      {"LouderRampsUpFromTheOldLevelToTheNew", 10, 63,
       {{0, kRampControl, kStop}, {0, kRampStart, hi(kLevel10)}, {0, kRampEnd, hi(kLevel63)}, {0, kRampControl, 0x00}}},
      {"SofterRampsDownBetweenTheSameBounds", 63, 10,
       {{0, kRampControl, kStop}, {0, kRampStart, hi(kLevel10)}, {0, kRampEnd, hi(kLevel63)}, {0, kRampControl, kRampDown}}},
      {"ToSilenceRampsDownToLevelZero", 40, 0,
       {{0, kRampControl, kStop}, {0, kRampStart, hi(kLevel0)}, {0, kRampEnd, hi(kLevel40)}, {0, kRampControl, kRampDown}}},
      {"SameUpperByteSetsTheLevelWithoutARamp", 40, 41, {{0, kRampControl, kStop}, {0, kLevel, kLevel41}}},
  };
}

class CardVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(CardVolume, RampDirectionBoundsAndScaledLevel) {
  PlayingCard f;
  EXPECT_EQ(f.volume_change(GetParam().from, GetParam().to), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ramps, CardVolume, testing::ValuesIn(volume_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CardInterrupt, LeavesTheRegisterSelectAsTheInterruptedUploadHadIt) {
  PlayingCard f;
  // An upload had selected the memory-low register when the tick came.
  f.player.driver.register_shadow = kMemoryLow;
  PortRecorder rec(f.machine);
  player_tick(f.player);
  const std::vector<std::uint16_t> selects = rec.writes_to(0x220 + pc::card_port::kRegisterSelect);
  ASSERT_FALSE(selects.empty());
  EXPECT_EQ(selects.back(), kMemoryLow);
  // The select is the tick's last access to the card's registers.
  ASSERT_FALSE(rec.log.empty());
  EXPECT_EQ(rec.log.back().port, 0x220 + pc::card_port::kRegisterSelect);
}

TEST(CardMemory, UploadAcrossA256KBBankMovesTheHighAddressAtTheCrossing) {
  PlayingCard f;
  std::vector<std::uint8_t> bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x40 + i);
  PortRecorder rec(f.machine);
  write_card_memory(f.player, bytes.data(), 0x3FFF0, 32);

  std::vector<std::uint16_t> high, low;
  for (const CardRegisterWrite& w : card_register_writes(rec.log)) {
    if (w.reg == kMemoryHigh) high.push_back(w.value);
    if (w.reg == kMemoryLow) low.push_back(w.value);
  }
  EXPECT_EQ(high, (std::vector<std::uint16_t>{0x03, 0x04}));
  ASSERT_EQ(low.size(), 32u);
  EXPECT_EQ(low[0], 0xFFF0);
  EXPECT_EQ(low[15], 0xFFFF);
  EXPECT_EQ(low[16], 0x0000);
  EXPECT_EQ(low[31], 0x000F);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(static_cast<std::uint8_t>(f.card.memory()[0x3FFF0 + i]), bytes[i]) << i;
  EXPECT_EQ(f.player.driver.register_shadow, kMemoryLow);
}

TEST(RetraceTimer, CalibrationLoadsOneFrameLessTheLead) {
  FreshShow f;
  f.machine.set_video_mode(0x13);
  PortRecorder rec(f.machine);
  calibrate_retrace_timer(f.show);

  EXPECT_EQ(rec.writes_to(pc::Pit::kControl), (std::vector<std::uint16_t>{0x30}));
  std::vector<std::uint8_t> reads;
  for (const pc::PortAccess& a : rec.log)
    if (!a.write && a.port == pc::Pit::kChannel0) reads.push_back(static_cast<std::uint8_t>(a.value));
  ASSERT_EQ(reads.size(), 2u);
  // The count ran down from 65,536 over one frame, give or take the few
  // port accesses (about 1.2 clocks each) between the retrace and the count.
  const int frame_clocks = 65536 - (reads[0] | reads[1] << 8);
  const double expected_clocks = 1'193'182.0 / f.pc.vga->timing().frame_hz();
  EXPECT_NEAR(frame_clocks, expected_clocks, 4.0);
  // Count 0 to start the measurement, then the frame less 0xC0 clocks.
  const int period = frame_clocks - 0xC0;
  EXPECT_EQ(rec.writes_to(pc::Pit::kChannel0),
            (std::vector<std::uint16_t>{0, 0, static_cast<std::uint16_t>(period & 0xFF),
                                        static_cast<std::uint16_t>(period >> 8)}));
  EXPECT_EQ(f.show.shell.retrace_period, period);
}

TEST(AdapterRegisters, Unchained320x240IsWrittenInItsOrder) {
  FreshShow f;
  PortRecorder rec(f.machine);
  set_mode_320x240(f.machine);
  using W = PortRecorder::IndexedWrite;
  EXPECT_EQ(rec.indexed_writes(0x3C4), (std::vector<W>{{0x00, 0x01}, {0x00, 0x03}, {0x04, 0x06}, {0x02, 0x0F}}));
  EXPECT_EQ(rec.writes_to(0x3C2), (std::vector<std::uint16_t>{0xE3}));
  const std::vector<W> crtc = rec.indexed_writes(0x3D4);
  ASSERT_FALSE(crtc.empty());
  EXPECT_EQ(crtc.front(), (W{0x11, 0x0E}));  // protection off, the rest of the byte kept
  EXPECT_EQ(std::vector<W>(crtc.begin() + 1, crtc.end()),
            (std::vector<W>{{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
                            {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}}));
}

// The registers a BIOS mode set leaves, as the show reads them back through
// the ports.
struct ModeCase {
  const char* name;
  std::uint8_t mode;
  std::uint8_t misc;
  std::vector<std::uint8_t> sequencer;  // registers 1..4
  std::vector<std::uint8_t> crtc;       // registers 0..0x18
  std::vector<std::uint8_t> graphics;   // registers 5..6
  std::uint8_t attribute_mode;          // attribute register 0x10
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class BiosModes : public testing::TestWithParam<ModeCase> {};

TEST_P(BiosModes, LoadTheStandardRegisterSet) {
  const ModeCase& c = GetParam();
  VgaMachine f(c.mode);
  pc::Machine& m = f.machine;
  const auto read_indexed = [&](std::uint16_t port, std::uint8_t index) {
    m.out_byte(port, index);
    return m.in_byte(static_cast<std::uint16_t>(port + 1));
  };
  EXPECT_EQ(m.in_byte(0x3CC), c.misc);
  for (std::size_t i = 0; i < c.sequencer.size(); ++i)
    EXPECT_EQ(read_indexed(0x3C4, static_cast<std::uint8_t>(1 + i)), c.sequencer[i]) << "sequencer " << i + 1;
  for (std::size_t i = 0; i < c.crtc.size(); ++i)
    EXPECT_EQ(read_indexed(0x3D4, static_cast<std::uint8_t>(i)), c.crtc[i]) << "CRTC " << i;
  for (std::size_t i = 0; i < c.graphics.size(); ++i)
    EXPECT_EQ(read_indexed(0x3CE, static_cast<std::uint8_t>(5 + i)), c.graphics[i]) << "graphics " << i + 5;
  m.in_byte(0x3DA);
  m.out_byte(0x3C0, 0x30);  // register 0x10 with the display left on
  EXPECT_EQ(m.in_byte(0x3C1), c.attribute_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BiosModes,
    testing::Values(
        ModeCase{"Mode13Chunky256Colours", 0x13, 0x63, {0x01, 0x0F, 0x00, 0x0E},
                 {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
                 {0x40, 0x05}, 0x41},
        ModeCase{"Mode0DPlanar16Colours", 0x0D, 0x63, {0x09, 0x0F, 0x00, 0x06},
                 {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
                 {0x00, 0x05}, 0x01},
        ModeCase{"Mode03Text", 0x03, 0x67, {0x00, 0x03, 0x00, 0x02},
                 {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                  0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
                 {0x10, 0x0E}, 0x0C}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
