// One listener on the machine's bus for every study output at once (the
// port log, the beam strips, the timeline): each access is named by its
// device and placed on the beam once, then handed to the outputs that asked
// for that device. Installed on the board only while an output listens, so
// a run without them does no work for it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/study/devices.h"
#include "pc/pc.h"

namespace host {

// Which device answers each port of a whole machine.
class DeviceMap {
 public:
  explicit DeviceMap(const pc::Pc& pc);
  Device operator[](std::uint16_t port) const { return devices_[port]; }

 private:
  std::array<Device, 0x10000> devices_;
};

// A port access or an interrupt, where the beam was when it came.
struct BusEvent {
  enum Kind : std::uint8_t { in, out, irq };
  pc::Nanos t = 0;
  Kind kind = out;
  bool word = false;
  Device device = Device::unmapped;  // an interrupt: unmapped
  std::uint16_t port = 0;            // an interrupt: its line, 0..15
  std::uint16_t value = 0;
  // The picture it first shows in: the frame the adapter finishes at the
  // next retrace start (pc::Frame::number), retraces so far plus one.
  std::uint64_t frame = 0;
  int line = 0;  // the beam's scan line (0: the first displayed line)
  int dot = 0;   // and its dot within the line
};

class BusListener {
 public:
  virtual ~BusListener() = default;
  virtual void event(const BusEvent& e) = 0;
};

class BusTap final : private pc::PortLog {
 public:
  explicit BusTap(pc::Pc& pc);
  ~BusTap() override;
  BusTap(const BusTap&) = delete;
  BusTap& operator=(const BusTap&) = delete;

  // `listener` gets the accesses to `devices`, and every interrupt when
  // `interrupts`; from now until it is removed.
  void add(BusListener* listener, DeviceSet devices, bool interrupts);
  void remove(BusListener* listener);
  const DeviceMap& devices() const { return map_; }

 private:
  struct Entry {
    BusListener* listener;
    DeviceSet devices;
    bool interrupts;
  };
  void access(const pc::PortAccess& a) override;
  bool wants(std::uint16_t port) const override { return (wanted_ & device_bit(map_[port])) != 0; }
  void interrupt(pc::Nanos t, int irq) override;
  BusEvent place(pc::Nanos t) const;
  void update();

  pc::Pc& pc_;
  DeviceMap map_;
  std::vector<Entry> entries_;
  DeviceSet wanted_ = 0;
  bool interrupts_ = false;
};

}  // namespace host
