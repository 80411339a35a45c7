// The core machine built and run with nothing but the core library linked:
// it needs no device model. Prints nothing; fails with a non-zero status.
#include "platform/machine.h"
#include "platform/pit.h"

int main() {
  pc::Machine machine(pc::MachineConfig{});
  machine.console_sink = nullptr;
  // Channel 0 at its 18.2 Hz default raises IRQ0; a second of virtual time
  // passes through the timer and the interrupt controllers alone.
  machine.out_byte(pc::Pit::kControl, 0x36);
  machine.out_byte(pc::Pit::kChannel0, 0);
  machine.out_byte(pc::Pit::kChannel0, 0);
  machine.advance_to(pc::kNanosPerSecond);
  // An empty slot reads 0xFF, as the display's ports do without an adapter.
  return machine.in_byte(0x3DA) == 0xFF && machine.video_read(0) == 0xFF && machine.retraces() == 0 ? 0 : 1;
}
