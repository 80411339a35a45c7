/*
 * The board base is built first, then the extender and DOS, which refer to it.
 */
#include "platform/machine.h"

namespace pc {

Machine::Machine(const MachineConfig& config)
    : Board(config),
      extender(*this, config.low_pool_bytes, config.high_pool_bytes),
      dos(*this, config.environment) {}

}  // namespace pc
