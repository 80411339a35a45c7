// Every picture and text embedded in the show, by name, for the contact
// sheet. Each picture is stored in the ColoRIX layout: "RIX3", width and
// height (16-bit little endian), 0xAF, 0x00, a 768-byte palette of 6-bit
// components, then width x height pixel bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct EmbeddedPicture {
  const char* name;
  const std::uint8_t* data;
  std::size_t size;
  int zoom = 1;  // shown enlarged this many times on the contact sheet
};

// The list lives in assets/pictures/pictures.cpp: add a line there for
// each new picture.
const std::vector<EmbeddedPicture>& embedded_pictures();

// A text page's bytes (0xFF line breaks), shown on the contact sheet as the
// page lays it out.
struct EmbeddedText {
  const char* name;
  const std::uint8_t* data;
  std::uint32_t length;
};

const std::vector<EmbeddedText>& embedded_texts();
