#include "platform/pic.h"

namespace pc {

namespace {
constexpr std::uint8_t kIcw1 = 0x10;        // command bit 4: initialisation word 1
constexpr std::uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr std::uint8_t kIcw1Single = 0x02;  // no cascade: no ICW3 follows
constexpr std::uint8_t kOcw3 = 0x08;        // command bits 4..3 = 01: OCW3
constexpr std::uint8_t kOcw3ReadRegister = 0x02;
constexpr std::uint8_t kOcw3ReadIsr = 0x01;
constexpr std::uint8_t kEoiNonSpecific = 0x20;
constexpr std::uint8_t kEoiSpecific = 0x60;
}  // namespace

PicPair::PicPair(std::uint8_t primary_mask, std::uint8_t secondary_mask) {
  chips_[0].imr = primary_mask;
  chips_[1].imr = secondary_mask;
}

void PicPair::raise(int irq) {
  if (irq < 0 || irq > 15) return;
  chips_[irq >> 3].irr |= static_cast<std::uint8_t>(1u << (irq & 7));
}

int PicPair::highest_deliverable(const Chip& chip, std::uint8_t requests) {
  const std::uint8_t active = requests & static_cast<std::uint8_t>(~chip.imr);
  for (int input = 0; input < 8; ++input) {
    // Fully nested mode: an input in service blocks itself and everything below it.
    if (chip.isr & (1u << input)) return -1;
    if (active & (1u << input)) return input;
  }
  return -1;
}

bool PicPair::secondary_signals() const { return highest_deliverable(chips_[1], chips_[1].irr) >= 0; }

bool PicPair::pending() const {
  if (!unmasked_request()) return false;
  const std::uint8_t cascade = secondary_signals() ? (1u << kCascadeInput) : 0;
  return highest_deliverable(chips_[0], chips_[0].irr | cascade) >= 0;
}

int PicPair::acknowledge() {
  if (!unmasked_request()) return -1;  // the usual case: nothing requested, or all masked
  const std::uint8_t cascade = secondary_signals() ? (1u << kCascadeInput) : 0;
  const int input = highest_deliverable(chips_[0], chips_[0].irr | cascade);
  if (input < 0) return -1;
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << input);
  chips_[0].isr |= bit;
  if (input != kCascadeInput || !cascade) {
    chips_[0].irr &= static_cast<std::uint8_t>(~bit);
    return input;
  }
  const int secondary = highest_deliverable(chips_[1], chips_[1].irr);
  const std::uint8_t sbit = static_cast<std::uint8_t>(1u << secondary);
  chips_[1].isr |= sbit;
  chips_[1].irr &= static_cast<std::uint8_t>(~sbit);
  return 8 + secondary;
}

std::uint8_t PicPair::read(std::uint16_t port) {
  Chip& chip = chips_[port >= kSecondaryCommand ? 1 : 0];
  if ((port & 1) == 0) return chip.read_isr ? chip.isr : chip.irr;
  return chip.imr;
}

void PicPair::write(std::uint16_t port, std::uint8_t value) {
  Chip& chip = chips_[port >= kSecondaryCommand ? 1 : 0];
  if ((port & 1) == 0)
    write_command(chip, value);
  else
    write_data(chip, value);
}

void PicPair::write_command(Chip& chip, std::uint8_t value) {
  if (value & kIcw1) {
    // Re-initialisation: the mask clears and ICW2, ICW3 (cascaded) and
    // maybe ICW4 follow on the data port; the vector base is not modelled.
    chip = Chip{};
    chip.init_step = 2;
    chip.expect_icw3 = (value & kIcw1Single) == 0;
    chip.expect_icw4 = (value & kIcw1NeedsIcw4) != 0;
    return;
  }
  if ((value & 0x18) == kOcw3) {
    if (value & kOcw3ReadRegister) chip.read_isr = (value & kOcw3ReadIsr) != 0;
    return;
  }
  // OCW2: end of interrupt, non-specific (highest in service) or specific.
  if ((value & 0xE0) == kEoiNonSpecific) {
    for (int input = 0; input < 8; ++input) {
      if (chip.isr & (1u << input)) {
        chip.isr &= static_cast<std::uint8_t>(~(1u << input));
        break;
      }
    }
  } else if ((value & 0xE0) == kEoiSpecific) {
    chip.isr &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  }
}

void PicPair::write_data(Chip& chip, std::uint8_t value) {
  if (chip.init_step == 0) {
    chip.imr = value;
    return;
  }
  // ICW2 (vector base), ICW3 (cascade wiring), ICW4 (mode): accepted, not modelled.
  ++chip.init_step;
  if (chip.init_step == 3 && !chip.expect_icw3) ++chip.init_step;
  if (chip.init_step == 4 && !chip.expect_icw4) chip.init_step = 0;
  if (chip.init_step == 5) chip.init_step = 0;
}

}  // namespace pc
