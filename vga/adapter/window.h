// Display memory as the show's code sees it: the 64 KB window at linear
// 0xA0000 of the current machine, through the adapter's plane logic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

void video_write(std::uint32_t offset, std::uint8_t value);
std::uint8_t video_read(std::uint32_t offset);
// `count` bytes from `src` to offsets offset, offset + 1, ...; bytes past
// the end of the window are dropped.
void video_write_block(std::uint32_t offset, const std::uint8_t* src, std::size_t count);

}  // namespace pc
