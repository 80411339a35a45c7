// Records what the hardware receives: every port access of a machine while
// the recorder lives, with helpers that read a log as the devices do (also
// a log read back from a file).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

// Index/data pairs written to an index port and its data port (bytes or
// one word with the index in the low byte), as (index, value).
struct IndexedWrite {
  std::uint8_t index;
  std::uint8_t value;
  bool operator==(const IndexedWrite&) const = default;
};

// Values written to `port`, in order.
inline std::vector<std::uint16_t> writes_to(const std::vector<pc::PortAccess>& log, std::uint16_t port) {
  std::vector<std::uint16_t> values;
  for (const pc::PortAccess& a : log)
    if (a.write && a.port == port) values.push_back(a.value);
  return values;
}

inline std::vector<IndexedWrite> indexed_writes(const std::vector<pc::PortAccess>& log, std::uint16_t index_port) {
  std::vector<IndexedWrite> writes;
  std::uint8_t index = 0;
  for (const pc::PortAccess& a : log) {
    if (!a.write) continue;
    if (a.port == index_port && a.word) {
      writes.push_back({static_cast<std::uint8_t>(a.value), static_cast<std::uint8_t>(a.value >> 8)});
    } else if (a.port == index_port) {
      index = static_cast<std::uint8_t>(a.value);
    } else if (a.port == index_port + 1) {
      writes.push_back({index, static_cast<std::uint8_t>(a.value)});
    }
  }
  return writes;
}

class PortRecorder : private pc::PortLog {
 public:
  explicit PortRecorder(pc::Machine& m) : m_(m) { m_.port_log = this; }
  ~PortRecorder() override { m_.port_log = nullptr; }
  PortRecorder(const PortRecorder&) = delete;
  PortRecorder& operator=(const PortRecorder&) = delete;

  using IndexedWrite = ::IndexedWrite;
  std::vector<std::uint16_t> writes_to(std::uint16_t port) const { return ::writes_to(log, port); }
  std::vector<IndexedWrite> indexed_writes(std::uint16_t index_port) const { return ::indexed_writes(log, index_port); }

  std::vector<pc::PortAccess> log;

 private:
  void access(const pc::PortAccess& a) override { log.push_back(a); }

  pc::Machine& m_;
};

// A synthesizer register write as the card sees it: the voice selected at
// the time, the register, and the byte or word written.
struct CardRegisterWrite {
  int voice;
  std::uint8_t reg;
  std::uint16_t value;
  bool operator==(const CardRegisterWrite&) const = default;
};

// The card's register writes in a log, for the card at `base`.
inline std::vector<CardRegisterWrite> card_register_writes(const std::vector<pc::PortAccess>& log,
                                                           std::uint16_t base = 0x220) {
  std::vector<CardRegisterWrite> writes;
  int voice = 0;
  std::uint8_t reg = 0;
  for (const pc::PortAccess& a : log) {
    if (!a.write) continue;
    if (a.port == base + 0x102) voice = a.value & 31;
    if (a.port == base + 0x103) reg = static_cast<std::uint8_t>(a.value);
    if (a.port == base + 0x104 || a.port == base + 0x105) writes.push_back({voice, reg, a.value});
  }
  return writes;
}
