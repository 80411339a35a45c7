/*
 * Maps I/O ports to devices through a 64K table of one-byte indices into a device list. The table
 * is rebuilt from all ranges on each map or unmap, so an access costs one lookup.
 */
#include "platform/port_bus.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

std::uint16_t PortDevice::read16(std::uint16_t port) {
  const std::uint8_t low = read(port);
  // The low port is read first, which matters to devices that alternate bytes.
  return static_cast<std::uint16_t>(low | (read(static_cast<std::uint16_t>(port + 1)) << 8));
}

void PortDevice::write16(std::uint16_t port, std::uint16_t value) {
  write(port, static_cast<std::uint8_t>(value));
  write(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void PortBus::map(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  ranges_.push_back({first, last, device});
  index_ports();
}

void PortBus::unmap(PortDevice* device) {
  ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(),
                               [device](const Range& r) { return r.device == device; }),
                ranges_.end());
  index_ports();
}

// The latest mapping wins, so a device can stand in for part of another.
void PortBus::index_ports() {
  // Slot 0 stays null, so ports with owner 0 find no device.
  devices_.assign(1, nullptr);
  std::fill(owner_.begin(), owner_.end(), 0);
  for (const Range& r : ranges_) {
    auto known = std::find(devices_.begin(), devices_.end(), r.device);
    if (known == devices_.end()) {
      // Owner entries are one byte, so 255 devices fit beside the null slot.
      if (devices_.size() > 0xFF) throw std::length_error("more than 255 devices on the port bus");
      known = devices_.insert(devices_.end(), r.device);
    }
    const auto index = static_cast<std::uint8_t>(known - devices_.begin());
    // A 32-bit counter lets a range ending at 0xFFFF stop instead of wrapping.
    for (std::uint32_t port = r.first; port <= r.last; ++port) owner_[port] = index;
  }
}

std::uint16_t PortBus::read16(std::uint16_t port) {
  PortDevice* d = find(port);
  return d ? d->read16(port) : 0xFFFF;
}

void PortBus::write16(std::uint16_t port, std::uint16_t value) {
  if (PortDevice* d = find(port)) d->write16(port, value);
}

}  // namespace pc
