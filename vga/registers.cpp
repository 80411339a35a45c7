/*
 * Programs VGA registers through the machine's port I/O: indexed pairs written as index then data,
 * retrace polling that idles the machine between samples of input status 1, attribute writes that
 * first read input status 1 so the next write to 0x3C0 is an index, and the unchained 320 x 240
 * set-up.
 */
#include "vga/registers.h"

#include "vga/adapter/ports.h"

using namespace vga_port;

namespace {

// Set in an attribute index write, bit 5 keeps the screen showing; clear, it blanks.
constexpr std::uint8_t kDisplayOn = 0x20;  // attribute index bit 5
constexpr std::uint8_t kOverscanRegister = 0x11;

// CRTC register and value, in the order they are written: 240 doubled
// lines of 320 pixels at 60 Hz, byte addressing, 80 bytes per line.
constexpr std::uint8_t kCrtc320x240[][2] = {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC},
                                            {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};

}  // namespace

void write_indexed(pc::Machine& m, std::uint16_t index_port, std::uint16_t data_port, std::uint8_t index, std::uint8_t value) {
  m.out_byte(index_port, index);
  m.out_byte(data_port, value);
}

bool in_vertical_retrace(pc::Machine& m) { return (m.in_byte(kInputStatus1) & kVerticalRetrace) != 0; }

void wait_retrace_end(pc::Machine& m) {
  while (in_vertical_retrace(m)) m.idle_until_event();
}

void wait_retrace_start(pc::Machine& m) {
  while (!in_vertical_retrace(m)) m.idle_until_event();
}

// Ending any current retrace first means the return comes at a fresh retrace start, never midway
// through one.
void wait_retrace(pc::Machine& m) {
  wait_retrace_end(m);
  wait_retrace_start(m);
}

void set_overscan(pc::Machine& m, std::uint8_t colour) {
  m.in_byte(kInputStatus1);  // attribute controller back to its index state
  // 0x11 | 0x20 = 0x31; the flip-flop then takes the colour as data.
  m.out_byte(kAttribute, kOverscanRegister | kDisplayOn);
  m.out_byte(kAttribute, colour);
}

void reset_attribute_palette(pc::Machine& m) {
  m.in_byte(kInputStatus1);
  for (std::uint8_t i = 0; i < 16; ++i) {
    // Index then data, as the flip-flop alternates; entry i gets value i.
    m.out_byte(kAttribute, i);  // bit 5 clear: the screen is blank meanwhile
    m.out_byte(kAttribute, i);
  }
  m.out_byte(kAttribute, kDisplayOn);
}

void set_write_planes(pc::Machine& m, std::uint8_t mask, std::uint8_t value) {
  set_map_mask(m, mask);
  // Enable set/reset equals the mask, so in write mode 0 each reached plane takes its bit of value
  // instead of the CPU byte.
  write_indexed(m, kGraphicsIndex, kGraphicsData, 0x01, mask);
  write_indexed(m, kGraphicsIndex, kGraphicsData, 0x00, value);
}

void set_map_mask(pc::Machine& m, std::uint8_t planes) { write_indexed(m, kSequencerIndex, kSequencerData, kMapMask, planes); }

void set_bit_mask(pc::Machine& m, std::uint8_t mask) { write_indexed(m, kGraphicsIndex, kGraphicsData, 0x08, mask); }

void set_start_address(pc::Machine& m, std::uint16_t address) {
  write_indexed(m, kCrtcIndex, kCrtcData, 0x0C, static_cast<std::uint8_t>(address >> 8));
  write_indexed(m, kCrtcIndex, kCrtcData, 0x0D, static_cast<std::uint8_t>(address));
}

void program_unchained_320x240(pc::Machine& m) {
  // The sequencer is held in reset while the miscellaneous output changes the clock.
  write_indexed(m, kSequencerIndex, kSequencerData, 0x00, 0x01);  // synchronous reset
  m.out_byte(kMiscOutput, 0xE3);                                  // 25 MHz dot clock, 480-line sync
  write_indexed(m, kSequencerIndex, kSequencerData, 0x00, 0x03);  // run
  write_indexed(m, kSequencerIndex, kSequencerData, 0x04, 0x06);  // chain-4 and odd/even off
  m.out_byte(kCrtcIndex, 0x11);
  // Clearing bit 7 of CRTC 0x11 lets the table rewrite 0x06 and 0x07; the table's later 0x11 value
  // 0xAC sets bit 7 again.
  m.out_byte(kCrtcData, m.in_byte(kCrtcData) & 0x7F);  // unprotect registers 0..7
  for (const auto& [reg, value] : kCrtc320x240) write_indexed(m, kCrtcIndex, kCrtcData, reg, value);
}
