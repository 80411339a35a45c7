// The sound card model at the register level.
#include <gtest/gtest.h>

#include <algorithm>

#include "card_fixture.h"
#include "platform/extender.h"
#include "player/card/voice.h"

namespace {

constexpr pc::Nanos kFrame = pc::kNanosPerSecond / 44100;

int interrupts = 0;

// Counts the interrupt and ends it at both controllers, without
// acknowledging the card's timer.
void unacknowledging_handler(pc::Machine& m) {
  ++interrupts;
  m.out_byte(pc::PicPair::kSecondaryCommand, pc::PicPair::kEndOfInterrupt);
  m.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

// Acknowledges timer 2 as the player does, then counts and ends the interrupt.
void counting_handler(pc::Machine& m) {
  m.out_byte(0x323, 0x45);
  m.out_byte(0x325, 0x00);
  m.out_byte(0x323, 0x45);
  m.out_byte(0x325, 0x08);
  unacknowledging_handler(m);
}

// Timer 2 at count 0xCC, routed through latch `code`, handler on `line`.
void start_timer(CardMachine& f, std::uint8_t code, int line) {
  interrupts = 0;
  f.machine.extender.set_irq_vector(line, pc::irq_handler<counting_handler>(f.machine));
  f.machine.extender.set_irq_masked(line, false);
  f.machine.out_byte(0x220, 0x4B);
  f.machine.out_byte(0x22B, code);
  f.machine.out_byte(0x220, 0x09);
  f.run_synth();
  f.reg8(0x47, 0xCC);
  f.reg8(0x45, 0x08);
  f.machine.out_byte(0x228, 0x04);
  f.machine.out_byte(0x229, 0x02);
  f.machine.enable_interrupts();
}

TEST(CardTimer, Count0xCCInterrupts60Point1TimesASecond) {
  CardMachine f;
  start_timer(f, 0x45, 11);
  f.wait(10 * pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, 600);  // 10 s / 16.64 ms = 600.96
  f.wait(6 * pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, 961);
}

TEST(CardTimer, Line2ArrivesAsLine9) {
  CardMachine f;
  start_timer(f, 0x41, 9);
  f.wait(pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, 60);
}

TEST(CardTimer, LatchCode0LeavesTheInterruptUnconnected) {
  CardMachine f;
  for (int line : {2, 3, 5, 7, 9, 10, 11, 12, 15}) {
    f.machine.extender.set_irq_vector(line, pc::irq_handler<counting_handler>(f.machine));
    f.machine.extender.set_irq_masked(line, false);
  }
  start_timer(f, 0x00, 11);
  f.wait(pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, 0);
}

TEST(CardTimer, WithoutAcknowledgeNoFurtherInterrupt) {
  CardMachine f;
  start_timer(f, 0x45, 11);
  f.machine.extender.set_irq_vector(11, pc::irq_handler<unacknowledging_handler>(f.machine));
  f.wait(pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, 1);
}

TEST(CardReset, StopsSynthesizerAndTimer) {
  CardMachine f;
  start_timer(f, 0x45, 11);
  EXPECT_TRUE(f.card.running());
  f.wait(pc::kNanosPerSecond / 10);
  const int before = interrupts;
  f.reg8(0x4C, 0x00);
  EXPECT_FALSE(f.card.running());
  f.wait(pc::kNanosPerSecond);
  EXPECT_EQ(interrupts, before);
}

TEST(CardRamp, Moves63UnitsPerFrameAndStopsAtTheBound) {
  CardMachine f;
  f.run_synth();
  f.select(3);
  f.reg16(0x09, 0x0E00);
  f.reg8(0x06, 0x3F);
  f.reg8(0x07, 0x0E);
  f.reg8(0x08, 0xFF);
  f.reg8(0x0D, 0x00);  // upward
  const std::int64_t start = f.card.frames_rendered();
  f.wait(20 * kFrame);
  const int level = f.read16(0x89) >> 4;
  const auto frames = f.card.frames_rendered() - start;
  EXPECT_NEAR(level, 0xE0 + 63 * frames, 63);
  f.wait(62 * kFrame);  // 3,856 units: about 1.4 ms for the whole swing
  EXPECT_EQ(f.read16(0x89), 0xFF00);
  EXPECT_TRUE(f.read16(0x8D) & 0x01);  // stopped
  f.reg8(0x0D, 0x40);                    // downward to the ramp start
  f.wait(100 * kFrame);
  EXPECT_EQ(f.read16(0x89), 0x0E00);
}

TEST(CardVoice, StopsAtTheEndAddressOrLoops) {
  CardMachine f;
  f.poke(0x100, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
  f.run_synth();
  for (int voice : {0, 1}) {
    f.select(voice);
    f.address(0x0A, 0x100);
    f.address(0x02, 0x104);
    f.address(0x04, 0x10A);
    f.reg16(0x01, 1024);  // one sample per frame
    f.reg8(0x00, voice == 0 ? 0x00 : 0x08);
  }
  f.wait(200 * kFrame);
  f.select(0);
  EXPECT_EQ(f.read16(0x8A), 0x10A >> 7);
  EXPECT_EQ(f.read16(0x8B), (0x10A & 0x7F) << 9);
  EXPECT_TRUE(f.read16(0x80) & 0x01);
  f.select(1);
  const std::uint32_t position = (f.read16(0x8A) << 7) | (f.read16(0x8B) >> 9);
  EXPECT_GE(position, 0x104u);
  EXPECT_LT(position, 0x10Au);
  EXPECT_FALSE(f.read16(0x80) & 0x01);
}

TEST(CardVoice, ControlThreeFreezesTheVoice) {
  CardMachine f;
  f.run_synth();
  f.select(2);
  f.address(0x0A, 0x50);
  f.address(0x04, 0x5000);
  f.reg16(0x01, 2048);
  f.reg8(0x00, 0x00);
  f.wait(50 * kFrame);
  f.reg8(0x00, 0x03);
  const std::uint16_t low = f.read16(0x8B), high = f.read16(0x8A);
  f.wait(50 * kFrame);
  EXPECT_EQ(f.read16(0x8B), low);
  EXPECT_EQ(f.read16(0x8A), high);
}

TEST(CardVoice, AddressReadsBackAs16BitsOfTheSampleAddress) {
  CardMachine f;
  f.select(5);
  f.address(0x0A, 0x12345);
  const std::uint16_t high = f.read16(0x8A), low = f.read16(0x8B);
  EXPECT_EQ(static_cast<std::uint16_t>((high << 7) | ((low >> 9) & 0x7F)), 0x2345);
}

TEST(CardOutput, FullLevelSaturatesWithoutWrapping) {
  CardMachine f;
  CollectSink sink;
  f.card.set_output(&sink, 256);
  std::vector<std::int8_t> loud(64, 127);
  f.poke(0, loud);
  f.machine.out_byte(0x220, 0x09);  // line output on
  f.run_synth();
  for (int voice = 0; voice < 14; ++voice) {
    f.select(voice);
    f.address(0x0A, 0);
    f.address(0x02, 0);
    f.address(0x04, 60);
    f.reg16(0x09, 0xFFF0);
    f.reg8(0x0C, 15);
    f.reg16(0x01, 512);
    f.reg8(0x00, 0x08);
  }
  const std::size_t before = sink.samples.size();
  f.wait(pc::kNanosPerSecond / 100);
  ASSERT_GT(sink.samples.size(), before + 200);
  for (std::size_t i = before + 100; i < sink.samples.size(); i += 2) {
    EXPECT_EQ(sink.samples[i + 1], 32767);  // right: saturated, never wrapped
    EXPECT_GE(sink.samples[i], 0);         // left: pan 15 gives nothing
  }
}

TEST(CardOutput, OneVoiceAtFullLevelIsUnclippedAndInterpolated) {
  CardMachine f;
  CollectSink sink;
  f.card.set_output(&sink, 64);
  f.poke(0, {0, 100, 0, -100});
  f.machine.out_byte(0x220, 0x09);
  f.run_synth();
  f.select(0);
  f.address(0x0A, 0);
  f.address(0x02, 0);
  f.address(0x04, 4);
  f.reg16(0x09, 0xFFF0);
  f.reg8(0x0C, 0);
  f.reg16(0x01, 512);  // half a sample per frame: every other frame lies between two bytes
  const std::size_t start = sink.samples.size();
  f.reg8(0x00, 0x08);
  f.wait(pc::kNanosPerSecond / 100);
  std::int16_t peak = 0;
  bool halfway = false;
  for (std::size_t i = start; i < sink.samples.size(); i += 2) {
    peak = std::max(peak, sink.samples[i]);
    halfway |= std::abs(sink.samples[i] - peak / 2) < 200 && sink.samples[i] > 1000;
  }
  EXPECT_GT(peak, 9000);
  EXPECT_LT(peak, 32767);
  EXPECT_TRUE(halfway);
}

// A rising ramp played hard left at one sample a frame comes out rising, in
// time order, with nothing on the right: the output frames are interleaved
// left, right and never reordered.
TEST(CardOutput, FramesComeOutInTimeOrder) {
  CardMachine f;
  CollectSink sink;
  f.card.set_output(&sink, 64);
  std::vector<std::int8_t> ramp(120);
  for (int k = 0; k < 120; ++k) ramp[k] = static_cast<std::int8_t>(k);
  f.poke(0, ramp);
  f.machine.out_byte(0x220, 0x09);
  f.run_synth();
  f.select(0);
  f.address(0x0A, 0);
  f.address(0x02, 0);
  f.address(0x04, 119);
  f.reg16(0x09, 0xFFF0);
  f.reg8(0x0C, 0);
  f.reg16(0x01, 1024);  // one sample a frame
  const std::size_t start = sink.samples.size();
  f.reg8(0x00, 0x00);
  f.wait(pc::kNanosPerSecond / 100);
  ASSERT_GT(sink.samples.size(), start + 2 * 110);
  // The first two frames may still fall before the start, or on the ramp's 0.
  for (std::size_t i = start + 6; i < start + 2 * 110; i += 2) {
    EXPECT_EQ(sink.samples[i + 1], 0) << "frame " << (i - start) / 2;
    EXPECT_GT(sink.samples[i], sink.samples[i - 2]) << "frame " << (i - start) / 2;
  }
}

// A constant sample looping hard left, then a pan write through the 8-bit
// data port: every frame before the write's time is left only, every frame
// after it right only.
TEST(CardOutput, ARegisterWriteTakesEffectFromItsOwnFrame) {
  CardMachine f;
  CollectSink sink;
  f.card.set_output(&sink, 64);
  f.poke(0, std::vector<std::int8_t>(64, 100));
  f.machine.out_byte(0x220, 0x09);
  f.run_synth();
  f.select(0);
  f.address(0x0A, 0);
  f.address(0x02, 0);
  f.address(0x04, 60);
  f.reg16(0x09, 0xFFF0);
  f.reg8(0x0C, 0);
  f.reg16(0x01, 1024);
  f.reg8(0x00, 0x08);  // looping
  f.wait(pc::kNanosPerSecond / 1000 + 7'000);
  f.reg8(0x0C, 15);
  const auto switched = static_cast<std::size_t>(pc::ticks_at(f.machine.now(), pc::SoundCard::kOutputHz));
  f.wait(pc::kNanosPerSecond / 1000);
  f.card.catch_up(f.machine.now());
  ASSERT_GT(sink.samples.size() / 2, switched + 10);
  for (std::size_t k = 10; k < sink.samples.size() / 2; ++k) {
    const bool right = k >= switched;
    EXPECT_EQ(sink.samples[2 * k] != 0, !right) << "frame " << k << ", the write at frame " << switched;
    EXPECT_EQ(sink.samples[2 * k + 1] != 0, right) << "frame " << k;
  }
}

// An 8-bit read of the current address sees where the voice is now, however
// long the card has gone without an access.
TEST(CardVoice, AnEightBitAddressReadSeesTheVoiceMoveOn) {
  CardMachine f;
  f.run_synth();
  f.select(0);
  f.address(0x0A, 0);
  f.address(0x02, 0);
  f.address(0x04, 0xFFFF);
  f.reg16(0x01, 1000);  // a little under a sample a frame: the fraction moves
  f.reg8(0x00, 0x00);
  f.machine.out_byte(CardMachine::kBase + 0x103, 0x8B);  // current address, low half
  const std::uint8_t before = f.machine.in_byte(CardMachine::kBase + 0x104);
  f.wait(pc::kNanosPerSecond / 1000);
  const std::uint8_t after = f.machine.in_byte(CardMachine::kBase + 0x104);
  EXPECT_NE(after, before);  // the low byte: the fraction, 44 frames on
}

// A run of frames mixed in one call (four frames at a time where it can)
// sums exactly what the same frames mixed one by one do, for slow and fast
// pitches, looping and stopping voices, ramps and pans.
TEST(CardMix, ARunInOneCallEqualsFrameByFrame) {
  std::vector<std::int8_t> memory(pc::kCardMemoryBytes + pc::kGuardBytes);
  for (std::size_t i = 0; i < 4096; ++i) memory[i] = static_cast<std::int8_t>((i * 37 + (i >> 3) * 11) & 0xFF);
  memory[pc::kCardMemoryBytes] = memory[0];
  struct Case {
    std::uint16_t frequency;
    std::uint8_t control;
    std::uint8_t ramp_control;
    std::uint8_t pan;
  };
  const Case cases[] = {
      {2, 0x08, 0x03, 7},      // the slowest step, looping
      {700, 0x08, 0x03, 0},    // below one sample a frame, hard left
      {1024, 0x00, 0x03, 15},  // exactly one sample a frame, stops at the end
      {3001, 0x08, 0x00, 4},   // three samples a frame, ramping up
      {65535, 0x08, 0x40, 11},  // 64 samples a frame, ramping down
  };
  for (const Case& c : cases) {
    pc::Voice start;
    start.position = 10 << 9;
    start.loop_start = 100 << 9;
    start.end = 600 << 9 | 77;
    start.frequency = c.frequency;
    start.control = c.control;
    start.level = 0xC40;
    start.ramp_rate = 0x45;  // a step of 5 every 8 frames
    start.ramp_start = 0x20;
    start.ramp_end = 0xF0;
    start.ramp_control = c.ramp_control;
    start.pan = c.pan;
    constexpr int kFrames = 1003;  // not a multiple of four
    std::vector<std::int32_t> left(kFrames), right(kFrames), left1(kFrames), right1(kFrames);
    pc::Voice whole = start, single = start;
    pc::mix_voice(whole, memory.data(), left.data(), right.data(), kFrames, pc::best_mix_path());
    for (int k = 0; k < kFrames; ++k) pc::mix_voice(single, memory.data(), &left1[k], &right1[k], 1, pc::best_mix_path());
    EXPECT_EQ(left, left1) << "frequency " << c.frequency;
    EXPECT_EQ(right, right1) << "frequency " << c.frequency;
    EXPECT_EQ(whole.position, single.position);
    EXPECT_EQ(whole.level, single.level);
    EXPECT_EQ(whole.control, single.control);
    const auto sounds = [](const std::vector<std::int32_t>& v) { return std::any_of(v.begin(), v.end(), [](int x) { return x != 0; }); };
    EXPECT_TRUE(sounds(left) || sounds(right));
  }
}

TEST(CardPorts, UnknownPortsAndRegistersAreIgnored) {
  CardMachine f;
  for (int reg = 0; reg < 256; ++reg) f.reg16(static_cast<std::uint8_t>(reg), 0xFFFF);
  for (int port = 0x220; port <= 0x22F; ++port) f.machine.out_byte(static_cast<std::uint16_t>(port), 0xFF);
  EXPECT_EQ(f.machine.in_byte(0x22E), 0xFF);
  f.wait(pc::kNanosPerSecond / 10);
}

}  // namespace
