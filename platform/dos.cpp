/*
 * Answers real-mode interrupt calls: each one first advances virtual time by a fixed cost,
 * delivering interrupts due meanwhile, then dispatches on the interrupt number and AH. Printed
 * text is appended to a kept transcript and also passed to the board's console output.
 */
#include "platform/dos.h"

#include "platform/board.h"

namespace pc {

Dos::Dos(Board& board, const std::vector<std::string>& environment) : board_(board) {
  for (const std::string& entry : environment) {
    environment_.insert(environment_.end(), entry.begin(), entry.end());
    environment_.push_back('\0');
  }
  // With {"A=1"} the block is "A=1\0\0"; with no entries it gets a second zero.
  environment_.push_back('\0');
  // A block with no strings still ends in an empty one after the terminator.
  if (environment.empty()) environment_.push_back('\0');
}

void Dos::print(std::string text) {
  console_ += text;
  board_.console_output(text);
}

void Dos::real_int(std::uint8_t interrupt, RealRegisters& regs) {
  board_.advance_to(board_.now() + kRealModeCallTime);
  const std::uint8_t ah = static_cast<std::uint8_t>(regs.ax >> 8);
  if (interrupt == kVideoInterrupt && ah == 0x00) {
    board_.set_video_mode(static_cast<std::uint8_t>(regs.ax));
  } else if (interrupt == kDosInterrupt && ah == 0x09 && regs.ds_dx) {
    std::string text;
    // The '$' ends function 9's text and is not printed.
    for (const char* p = regs.ds_dx; *p != '$'; ++p) text += *p;
    print(std::move(text));
  } else if (interrupt == kDosInterrupt && ah == 0x02) {
    print(std::string(1, static_cast<char>(regs.dx & 0xFF)));
  }
}

}  // namespace pc
