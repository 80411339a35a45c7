// The I/O port bus: devices claim port ranges; unclaimed ports read 0xFF and
// ignore writes, as an empty ISA slot does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scheduler.h"

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t read(std::uint16_t port) = 0;
  virtual void write(std::uint16_t port, std::uint8_t value) = 0;
  // 16-bit accesses default to two byte accesses, low port first.
  virtual std::uint16_t read16(std::uint16_t port);
  virtual void write16(std::uint16_t port, std::uint16_t value);
  // A string output the machine hands over whole: `count` writes to `port`,
  // each first moving `clock` on by `step`. The machine calls it only where
  // no event falls due and no interrupt can be delivered; a device takes it
  // only for ports whose writes neither change its events nor raise a line.
  // Returns whether it took the string (else the machine writes byte by byte).
  virtual bool write_string(std::uint16_t, const std::uint8_t*, std::size_t, Scheduler&, Nanos) { return false; }
};

class PortBus {
 public:
  void map(std::uint16_t first, std::uint16_t last, PortDevice* device);
  void unmap(PortDevice* device);

  std::uint8_t read(std::uint16_t port) {
    PortDevice* d = find(port);
    return d ? d->read(port) : 0xFF;
  }
  void write(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = find(port)) d->write(port, value);
  }
  std::uint16_t read16(std::uint16_t port);
  void write16(std::uint16_t port, std::uint16_t value);
  PortDevice* device(std::uint16_t port) const { return find(port); }

 private:
  struct Range {
    std::uint16_t first;
    std::uint16_t last;
    PortDevice* device;
  };
  PortDevice* find(std::uint16_t port) const { return devices_[owner_[port]]; }
  void index_ports();
  std::vector<Range> ranges_;
  // The device answering each port, as an index into devices_ (0: none).
  std::vector<PortDevice*> devices_{nullptr};
  std::vector<std::uint8_t> owner_ = std::vector<std::uint8_t>(0x10000, 0);
};

}  // namespace pc
