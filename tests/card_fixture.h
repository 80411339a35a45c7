// A machine with the card, and the register accesses tests make on it.
#pragma once

#include <cstdint>
#include <vector>

#include "machine_fixture.h"
#include "player/card/sound_card.h"

struct CardMachine : FreshMachine {
  static constexpr std::uint16_t kBase = 0x220;

  CardMachine() : FreshMachine(config()), card(*pc.card) {}

  static pc::PcConfig config() {
    pc::PcConfig c;
    c.machine.environment = {"ULTRASND=220,1,1,11,7"};
    return c;
  }

  void select(int voice) { machine.out_byte(kBase + 0x102, static_cast<std::uint8_t>(voice)); }
  void reg8(std::uint8_t reg, std::uint8_t value) {
    machine.out_byte(kBase + 0x103, reg);
    machine.out_byte(kBase + 0x105, value);
  }
  void reg16(std::uint8_t reg, std::uint16_t value) {
    machine.out_byte(kBase + 0x103, reg);
    machine.out_word(kBase + 0x104, value);
  }
  std::uint16_t read16(std::uint8_t reg) {
    machine.out_byte(kBase + 0x103, reg);
    return machine.in_word(kBase + 0x104);
  }
  // An address pair in the 8-bit sample encoding.
  void address(std::uint8_t high, std::uint32_t a) {
    reg16(high, static_cast<std::uint16_t>(a >> 7));
    reg16(static_cast<std::uint8_t>(high + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
  }
  // Voice `voice` from sample address `from`, looping back to `loop`, up to
  // `end`, at `frequency`, started with voice control `control`.
  void start_voice(int voice, std::uint32_t from, std::uint32_t loop, std::uint32_t end, std::uint16_t frequency,
                   std::uint8_t control) {
    select(voice);
    address(0x0A, from);
    address(0x02, loop);
    address(0x04, end);
    reg16(0x01, frequency);
    reg8(0x00, control);
  }
  void poke(std::uint32_t address, const std::vector<std::int8_t>& bytes) {
    reg8(0x44, static_cast<std::uint8_t>(address >> 16));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      reg16(0x43, static_cast<std::uint16_t>(address + i));
      machine.out_byte(kBase + 0x107, static_cast<std::uint8_t>(bytes[i]));
    }
  }
  void run_synth() { reg8(0x4C, 0x03); }
  void wait(pc::Nanos t) { machine.advance_to(machine.now() + t); }

  pc::SoundCard& card;
};

// Collects the card's output frames.
struct CollectSink : pc::AudioSink {
  std::vector<std::int16_t> samples;
  void write(const std::int16_t* frames, std::size_t count) override { samples.insert(samples.end(), frames, frames + 2 * count); }
};
