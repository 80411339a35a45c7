// The four-channel module: its header, order list and patterns as the
// engine reads them, and its instruments uploaded to card memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/module_state.h"

struct Player;

// The module bytes load_module reads: the embedded ModuleImage unless a
// host chose another (the bytes must outlive playback). Bytes past `size`
// read as zero.
void use_module(Player& p, const std::uint8_t* bytes, std::size_t size);

// Resets the card, builds the structures above and uploads the samples:
// decoded when the module carries the delta tag (sample_form.h), as they
// stand otherwise.
void load_module(Player& p);
// Delta-decodes `count` bytes at `source` in place and writes them to card
// memory from `card_address` upward.
void upload_sample(Player& p, std::uint8_t* source, std::uint32_t card_address, std::uint32_t count);
