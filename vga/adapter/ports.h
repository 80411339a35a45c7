// The VGA's I/O ports and the register bits behind them: one table for the
// adapter model and the show's routines that program it.
#pragma once

#include <cstdint>

namespace vga_port {

inline constexpr std::uint16_t kAttribute = 0x3C0;       // index and data, by flip-flop
inline constexpr std::uint16_t kAttributeRead = 0x3C1;
inline constexpr std::uint16_t kMiscOutput = 0x3C2;      // reads: input status 0
inline constexpr std::uint16_t kSequencerIndex = 0x3C4;
inline constexpr std::uint16_t kSequencerData = 0x3C5;
inline constexpr std::uint16_t kPelMask = 0x3C6;
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kMiscRead = 0x3CC;
inline constexpr std::uint16_t kGraphicsIndex = 0x3CE;
inline constexpr std::uint16_t kGraphicsData = 0x3CF;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;   // reading it also resets the attribute flip-flop

inline constexpr std::uint16_t kFirstPort = kAttribute;
inline constexpr std::uint16_t kLastPort = kInputStatus1;

inline constexpr std::uint8_t kVerticalRetrace = 0x08;  // input status 1, bit 3
inline constexpr std::uint8_t kDisplayDisabled = 0x01;  // input status 1, bit 0
inline constexpr std::uint8_t kMapMask = 0x02;          // sequencer register 2

}  // namespace vga_port
