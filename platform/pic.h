// Two cascaded 8259 interrupt controllers as a PC/AT wires them: the
// secondary's output drives input 2 of the primary. Both are in the state
// the BIOS leaves (fully nested priority, edge-triggered, normal EOI).
#pragma once

#include <array>
#include <cstdint>

#include "platform/port_bus.h"

namespace pc {

class PicPair : public PortDevice {
 public:
  static constexpr std::uint16_t kPrimaryCommand = 0x20;
  static constexpr std::uint16_t kPrimaryData = 0x21;
  static constexpr std::uint16_t kSecondaryCommand = 0xA0;
  static constexpr std::uint16_t kSecondaryData = 0xA1;
  // Non-specific end of interrupt, written to a command port.
  static constexpr std::uint8_t kEndOfInterrupt = 0x20;
  static constexpr int kCascadeInput = 2;

  PicPair(std::uint8_t primary_mask, std::uint8_t secondary_mask);

  // A rising edge on IRQ line 0..15 latches a request.
  void raise(int irq);

  // True when an interrupt would be delivered to a processor accepting them.
  bool pending() const;
  // False when no unmasked input has a request: then nothing can be
  // delivered, whatever is in service.
  bool unmasked_request() const {
    return ((chips_[0].irr & ~chips_[0].imr) | (chips_[1].irr & ~chips_[1].imr)) != 0;
  }

  // The processor's acknowledge cycle: the highest-priority deliverable line
  // moves from request to in-service and is returned; -1 when none is.
  int acknowledge();

  std::uint8_t mask(int chip) const { return chips_[chip].imr; }
  std::uint8_t in_service(int chip) const { return chips_[chip].isr; }
  std::uint8_t requests(int chip) const { return chips_[chip].irr; }

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;

 private:
  struct Chip {
    std::uint8_t irr = 0;  // interrupt request register
    std::uint8_t isr = 0;  // in-service register
    std::uint8_t imr = 0;  // interrupt mask register
    bool read_isr = false; // OCW3 selects what the command port reads
    int init_step = 0;     // the ICW the data port takes next (2..4), 0 for the mask
    bool expect_icw3 = true;
    bool expect_icw4 = false;
  };

  // Input (0..7) a chip would signal, given extra request bits, or -1.
  static int highest_deliverable(const Chip& chip, std::uint8_t requests);
  bool secondary_signals() const;
  void write_command(Chip& chip, std::uint8_t value);
  void write_data(Chip& chip, std::uint8_t value);

  std::array<Chip, 2> chips_;
};

}  // namespace pc
