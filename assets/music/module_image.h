// The show's music module, made at build time from the score in this folder.
#pragma once

#include <cstddef>
#include <cstdint>

extern const std::uint8_t ModuleImage[];
extern const std::size_t ModuleImageSize;
