// What the show's code does to the processor and the bus: port accesses,
// the interrupt flag, and letting time pass in busy-waits.
#pragma once

#include <cstdint>

namespace pc {

std::uint8_t in_byte(std::uint16_t port);
void out_byte(std::uint16_t port, std::uint8_t value);
std::uint16_t in_word(std::uint16_t port);
void out_word(std::uint16_t port, std::uint16_t value);

void enable_interrupts();
void disable_interrupts();

// Every busy-wait loop calls one of these, or it would wait forever: the
// first when what it waits for can only change at a device event (a port
// bit, a counter an interrupt handler changes), the second when it watches a
// running count.
void idle_until_event();
void idle_for_io();

}  // namespace pc
