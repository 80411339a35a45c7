#include "shell/video_mode.h"

#include "platform/dos.h"

void set_video_mode(pc::Machine& m, std::uint16_t mode) {
  pc::RealRegisters regs;
  regs.ax = mode;
  m.dos.real_int(pc::Dos::kVideoInterrupt, regs);
}
