#include "vga/adapter/window.h"

#include "platform/machine.h"
#include "vga/adapter/adapter.h"

namespace pc {

void video_write(std::uint32_t offset, std::uint8_t value) { machine().vga->window_write(offset, value); }

std::uint8_t video_read(std::uint32_t offset) { return machine().vga->window_read(offset); }

void video_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count) {
  constexpr std::uint32_t kWindowBytes = 0x10000;
  if (offset >= kWindowBytes) return;
  if (count > kWindowBytes - offset) count = kWindowBytes - offset;
  Vga& vga = *machine().vga;
  for (std::size_t i = 0; i < count; ++i) vga.window_write(offset + static_cast<std::uint32_t>(i), src[i]);
}

}  // namespace pc
