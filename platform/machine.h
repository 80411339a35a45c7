// The virtual PC's core as the show sees it: the system board and processor
// (board.h) with the DOS and extender stand-ins running on it. Expansion
// cards (display adapter, sound card) attach through the bus, the scheduler
// and the video adapter slot; pc/pc.h puts a whole machine together.
#pragma once

#include "platform/board.h"
#include "platform/dos.h"
#include "platform/extender.h"

namespace pc {

class Machine : public Board {
 public:
  explicit Machine(const MachineConfig& config);

  Extender extender;
  Dos dos;
};

}  // namespace pc
