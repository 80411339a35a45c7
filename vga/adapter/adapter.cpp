#include "vga/adapter/adapter.h"

#include "platform/machine.h"

namespace pc {

Vga::Vga(Machine& machine) : machine_(machine) {}
Vga::~Vga() = default;

void Vga::bios_set_mode(std::uint8_t) {}

}  // namespace pc
