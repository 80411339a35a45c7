// DOS and video BIOS stand-ins reached through real-mode interrupt calls:
// console output (functions 9 and 2), video mode sets, and the program's
// environment block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Board;

// Register block of a real-mode interrupt call. DS:DX of a text to print is
// given by the flat pointer it stands for.
struct RealRegisters {
  std::uint16_t ax = 0;
  std::uint16_t dx = 0;
  const char* ds_dx = nullptr;
};

class Dos {
 public:
  static constexpr std::uint8_t kVideoInterrupt = 0x10;
  static constexpr std::uint8_t kDosInterrupt = 0x21;
  // Virtual time a real-mode call takes (mode switches and the call itself);
  // interrupts that fall due meanwhile are delivered.
  static constexpr std::int64_t kRealModeCallTime = 100'000;

  // `environment` holds "NAME=VALUE" strings in order.
  Dos(Board& board, const std::vector<std::string>& environment);

  void real_int(std::uint8_t interrupt, RealRegisters& regs);

  // The environment block: zero-terminated strings, then an empty one.
  const char* environment_block() const { return environment_.data(); }

  // Everything printed on the console so far.
  const std::string& console() const { return console_; }

 private:
  void print(std::string text);

  Board& board_;
  std::vector<char> environment_;
  std::string console_;
};

}  // namespace pc
