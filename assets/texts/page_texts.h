// The texts of the two text pages: one byte per character cell, 0xFF a line
// break (which starts the next line and takes its first cell), then a zero
// byte that is not read. Both start with a line break, so the top line
// stays empty. Made from assets/texts/pages.txt at build time.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kCreditsLength = 207;
inline constexpr std::uint32_t kGreetingsLength = 172;

extern const std::uint8_t CreditsText[kCreditsLength + 1];
extern const std::uint8_t GreetingsText[kGreetingsLength + 1];
