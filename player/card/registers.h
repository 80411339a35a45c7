// The card's register map, shared by the card model and the driver: port
// offsets from the base port, synthesizer register numbers, the size of card
// memory and timer 2's unit.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace pc {
inline constexpr std::uint32_t kCardMemoryBytes = 1u << 20;  // 20-bit addresses
inline constexpr Nanos kCardTimerUnit = 320'000;             // timer 2 counts 320 us units up to 256
}  // namespace pc

namespace pc::card_port {
inline constexpr std::uint16_t kMixControl = 0x000;
inline constexpr std::uint16_t kIrqStatus = 0x006;
inline constexpr std::uint16_t kTimerSelect = 0x008;
inline constexpr std::uint16_t kTimerData = 0x009;
inline constexpr std::uint16_t kLatch = 0x00B;
inline constexpr std::uint16_t kRegisterControl = 0x00F;
inline constexpr std::uint16_t kVoiceSelect = 0x102;
inline constexpr std::uint16_t kRegisterSelect = 0x103;
inline constexpr std::uint16_t kDataLow = 0x104;
inline constexpr std::uint16_t kDataHigh = 0x105;
inline constexpr std::uint16_t kMemoryData = 0x107;
}  // namespace pc::card_port

namespace pc::card_reg {
// Per voice (the voice select port picks which).
inline constexpr std::uint8_t kVoiceControl = 0x00;
inline constexpr std::uint8_t kFrequency = 0x01;
inline constexpr std::uint8_t kLoopStart = 0x02;  // high; low is +1
inline constexpr std::uint8_t kEndAddress = 0x04;  // high; low is +1
inline constexpr std::uint8_t kRampRate = 0x06;
inline constexpr std::uint8_t kRampStart = 0x07;
inline constexpr std::uint8_t kRampEnd = 0x08;
inline constexpr std::uint8_t kLevel = 0x09;
inline constexpr std::uint8_t kCurrentAddress = 0x0A;  // high; low is +1
inline constexpr std::uint8_t kPan = 0x0C;
inline constexpr std::uint8_t kRampControl = 0x0D;
// Global.
inline constexpr std::uint8_t kActiveVoices = 0x0E;
inline constexpr std::uint8_t kDmaControl = 0x41;
inline constexpr std::uint8_t kMemoryLow = 0x43;
inline constexpr std::uint8_t kMemoryHigh = 0x44;
inline constexpr std::uint8_t kTimerControl = 0x45;
inline constexpr std::uint8_t kTimer2Count = 0x47;
inline constexpr std::uint8_t kSamplingControl = 0x49;
inline constexpr std::uint8_t kReset = 0x4C;
// Reads: a voice register's number plus kRead.
inline constexpr std::uint8_t kRead = 0x80;
inline constexpr std::uint8_t kIrqSource = 0x8F;

// Values.
inline constexpr std::uint8_t kStop = 0x03;        // voice and ramp control
inline constexpr std::uint8_t kRampDown = 0x40;
inline constexpr std::uint8_t kTimer2Interrupt = 0x08;
}  // namespace pc::card_reg
