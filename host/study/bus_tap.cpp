/*
 * Names every port of the machine once, at construction, by the device the bus maps it to, then
 * hands port accesses and interrupts out to registered listeners. add and remove rebuild the union
 * of wanted devices and the interrupt flag. They install the tap as the machine's port log while
 * any listener is registered. Each access to a wanted device is placed on the beam once and given
 * only to the listeners whose set holds that device.
 */
#include "host/study/bus_tap.h"

#include <algorithm>

#include "vga/adapter/ports.h"

namespace host {

namespace {

// Splits the VGA's ports among its units; any other port the VGA answers counts as misc.
Device vga_unit(std::uint16_t port) {
  using namespace vga_port;
  switch (port) {
    case kAttribute:
    case kAttributeRead: return Device::attr;
    case kSequencerIndex:
    case kSequencerData: return Device::seq;
    case kPelMask:
    case kDacReadIndex:
    case kDacWriteIndex:
    case kDacData: return Device::dac;
    case kGraphicsIndex:
    case kGraphicsData: return Device::gc;
    case kCrtcIndex:
    case kCrtcData: return Device::crtc;
    case kInputStatus1: return Device::status;
    default: return Device::misc;
  }
}

}  // namespace

DeviceMap::DeviceMap(const pc::Pc& pc) {
  const pc::Machine& m = pc.machine;
  // Walks all 65536 ports, asking the bus which device answers each; a port answered by a device
  // not matched below keeps unmapped, like a port nobody answers.
  for (std::uint32_t port = 0; port < devices_.size(); ++port) {
    const pc::PortDevice* d = m.bus.device(static_cast<std::uint16_t>(port));
    Device name = Device::unmapped;
    if (d == nullptr) {
      name = Device::unmapped;
    } else if (d == pc.vga.get()) {
      name = vga_unit(static_cast<std::uint16_t>(port));
    } else if (d == pc.card.get()) {
      name = Device::card;
    } else if (d == &m.pit) {
      name = Device::timer;
    } else if (d == &m.pic) {
      name = Device::pic;
    } else if (d == &m.keyboard) {
      name = Device::keyboard;
    }
    devices_[port] = name;
  }
}

BusTap::BusTap(pc::Pc& pc) : pc_(pc), map_(pc) {}

BusTap::~BusTap() {
  // Uninstalls only if the machine still points at this tap, so a port log installed since is left
  // in place.
  if (pc_.machine.port_log == this) pc_.machine.port_log = nullptr;
}

void BusTap::add(BusListener* listener, DeviceSet devices, bool interrupts) {
  entries_.push_back({listener, devices, interrupts});
  update();
}

void BusTap::remove(BusListener* listener) {
  std::erase_if(entries_, [listener](const Entry& e) { return e.listener == listener; });
  update();
}

// On the board only while someone listens.
void BusTap::update() {
  // Rebuilt from scratch, so a removed listener's devices and interrupt wish drop out of the
  // filter.
  wanted_ = 0;
  interrupts_ = false;
  for (const Entry& e : entries_) {
    wanted_ |= e.devices;
    interrupts_ = interrupts_ || e.interrupts;
  }
  pc::PortLog* mine = this;
  if (!entries_.empty()) {
    pc_.machine.port_log = mine;
  } else if (pc_.machine.port_log == mine) {
    pc_.machine.port_log = nullptr;
  }
}

BusEvent BusTap::place(pc::Nanos t) const {
  BusEvent e;
  e.t = t;
  if (pc_.vga) {
    const pc::Vga::ScanPosition p = pc_.vga->scan_position(t);
    // Retraces so far plus one is the frame this access first shows in; without a VGA the frame,
    // line and dot stay 0.
    e.frame = pc_.vga->retraces() + 1;
    e.line = p.line;
    e.dot = p.dot;
  }
  return e;
}

void BusTap::access(const pc::PortAccess& a) {
  const Device device = map_[a.port];
  // Accesses to devices no listener asked for stop here, before the beam position is worked out.
  if ((wanted_ & device_bit(device)) == 0) return;
  BusEvent e = place(a.t);
  e.kind = a.write ? BusEvent::out : BusEvent::in;
  e.word = a.word;
  e.device = device;
  e.port = a.port;
  e.value = a.value;
  // Each listener sees only the devices in its own set, in the order the listeners were added.
  for (const Entry& entry : entries_) {
    if (entry.devices & device_bit(device)) entry.listener->event(e);
  }
}

void BusTap::interrupt(pc::Nanos t, int irq) {
  if (!interrupts_) return;
  BusEvent e = place(t);
  e.kind = BusEvent::irq;
  // An interrupt keeps device unmapped and carries its line in port.
  e.port = static_cast<std::uint16_t>(irq);
  for (const Entry& entry : entries_) {
    if (entry.interrupts) entry.listener->event(e);
  }
}

}  // namespace host
