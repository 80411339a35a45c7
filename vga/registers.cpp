#include "vga/registers.h"

#include "platform/io.h"
#include "vga/ports.h"

using namespace vga_port;

namespace {

constexpr std::uint8_t kDisplayOn = 0x20;  // attribute index bit 5
constexpr std::uint8_t kOverscanRegister = 0x11;

}  // namespace

void write_indexed(std::uint16_t index_port, std::uint16_t data_port, std::uint8_t index, std::uint8_t value) {
  pc::out_byte(index_port, index);
  pc::out_byte(data_port, value);
}

bool in_vertical_retrace() { return (pc::in_byte(kInputStatus1) & kVerticalRetrace) != 0; }

void wait_retrace() {
  while (in_vertical_retrace()) pc::idle_until_event();
  while (!in_vertical_retrace()) pc::idle_until_event();
}

void set_overscan(std::uint8_t colour) {
  pc::in_byte(kInputStatus1);  // attribute controller back to its index state
  pc::out_byte(kAttribute, kOverscanRegister | kDisplayOn);
  pc::out_byte(kAttribute, colour);
}

void reset_attribute_palette() {
  pc::in_byte(kInputStatus1);
  for (std::uint8_t i = 0; i < 16; ++i) {
    pc::out_byte(kAttribute, i);  // bit 5 clear: the screen is blank meanwhile
    pc::out_byte(kAttribute, i);
  }
  pc::out_byte(kAttribute, kDisplayOn);
}

void set_write_planes(std::uint8_t mask, std::uint8_t value) {
  write_indexed(kSequencerIndex, kSequencerData, 0x02, mask);
  write_indexed(kGraphicsIndex, kGraphicsData, 0x01, mask);
  write_indexed(kGraphicsIndex, kGraphicsData, 0x00, value);
}

void set_bit_mask(std::uint8_t mask) { write_indexed(kGraphicsIndex, kGraphicsData, 0x08, mask); }

void set_start_address(std::uint16_t address) {
  write_indexed(kCrtcIndex, kCrtcData, 0x0C, static_cast<std::uint8_t>(address >> 8));
  write_indexed(kCrtcIndex, kCrtcData, 0x0D, static_cast<std::uint8_t>(address));
}
