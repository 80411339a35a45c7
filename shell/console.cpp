/*
 * Writes text to the console through DOS functions 9 and 2, called via the machine's real-mode
 * interrupt.
 */
#include "shell/console.h"

#include <cstdint>

#include "platform/dos.h"

void print_dos(pc::Machine& m, const char* text) {
  pc::RealRegisters regs;
  // AH = 9 with DS:DX at the text.
  regs.ax = 0x0900;
  regs.ds_dx = text;
  m.dos.real_int(pc::Dos::kDosInterrupt, regs);
}

void print_char(pc::Machine& m, char c) {
  pc::RealRegisters regs;
  regs.ax = 0x0200;
  // Function 2 takes its character in DL.
  regs.dx = static_cast<std::uint8_t>(c);
  m.dos.real_int(pc::Dos::kDosInterrupt, regs);
}
