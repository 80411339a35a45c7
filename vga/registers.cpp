#include "vga/registers.h"

#include "platform/io.h"

namespace {

constexpr std::uint16_t kAttribute = 0x3C0;
constexpr std::uint16_t kSequencerIndex = 0x3C4;
constexpr std::uint16_t kSequencerData = 0x3C5;
constexpr std::uint16_t kGraphicsIndex = 0x3CE;
constexpr std::uint16_t kGraphicsData = 0x3CF;
constexpr std::uint16_t kCrtcIndex = 0x3D4;
constexpr std::uint16_t kCrtcData = 0x3D5;
constexpr std::uint16_t kInputStatus1 = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint8_t kDisplayOn = 0x20;  // attribute index bit 5
constexpr std::uint8_t kOverscanRegister = 0x11;

bool in_retrace() { return (pc::in_byte(kInputStatus1) & kVerticalRetrace) != 0; }

void write_indexed(std::uint16_t index_port, std::uint16_t data_port, std::uint8_t index, std::uint8_t value) {
  pc::out_byte(index_port, index);
  pc::out_byte(data_port, value);
}

}  // namespace

void wait_retrace() {
  while (in_retrace()) pc::idle_until_event();
  while (!in_retrace()) pc::idle_until_event();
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
