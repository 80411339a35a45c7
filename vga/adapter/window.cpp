/*
 * Passes offsets in the 0xA0000 window to the current machine's VGA adapter, whose plane logic
 * does the work; each function forwards its arguments unchanged.
 */
#include "vga/adapter/window.h"

#include "platform/machine.h"
#include "vga/adapter/adapter.h"

namespace pc {

void video_write(std::uint32_t offset, std::uint8_t value) { machine().vga->window_write(offset, value); }

std::uint8_t video_read(std::uint32_t offset) { return machine().vga->window_read(offset); }

void video_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) {
  machine().vga->window_write_block(offset, src, count);
}

}  // namespace pc
