/*
 * Gives the show its extender services on top of the board: bump allocation from two pools,
 * default IRQ handlers and real-mode vectors, and mask control. The constructor records the
 * real-mode vectors and both controllers' masks. exit restores them and unwinds by throwing
 * ExtenderExit, so it undoes only changes made after construction.
 */
#include "platform/extender.h"

#include <utility>

#include "platform/board.h"

namespace pc {

namespace {

// What the BIOS leaves on each line: acknowledge the controller(s), return.
// Its keyboard handler takes the scan code off the controller as well.
template <int Irq>
void bios_irq_handler(Board& m) {
  // The read empties the keyboard's output buffer, which lets the next queued scan code in.
  if (Irq == 1) m.in_byte(Keyboard::kDataPort);
  // A secondary line is in service on both chips (its own input and the primary's cascade input
  // 2), so both need an EOI.
  if (Irq >= 8) m.out_byte(PicPair::kSecondaryCommand, PicPair::kEndOfInterrupt);
  m.out_byte(PicPair::kPrimaryCommand, PicPair::kEndOfInterrupt);
}

template <int... Irq>
std::array<IrqHandler, 16> bios_handlers(Board& m, std::integer_sequence<int, Irq...>) {
  return {irq_handler<bios_irq_handler<Irq>>(m)...};
}

bool fits(const std::uint8_t* current, const std::uint8_t* end, std::uint32_t size) {
  // Comparing the pointers first keeps the subtraction from going negative; with 10 bytes left,
  // size 10 fits and size 11 does not.
  return current <= end && static_cast<std::size_t>(end - current) >= size;
}

}  // namespace

Extender::Extender(Board& board, std::uint32_t low_pool_bytes, std::uint32_t high_pool_bytes)
    : board_(board), low_storage_(low_pool_bytes), high_storage_(high_pool_bytes + kHighPoolScratch) {
  pools.low_current = low_storage_.data();
  pools.low_end = pools.low_current + low_pool_bytes;
  pools.high_current = high_storage_.data();
  pools.high_end = pools.high_current + high_pool_bytes;
  board_.irq_vectors = bios_handlers(board_, std::make_integer_sequence<int, 16>{});
  for (int irq = 0; irq < 16; ++irq) real_vectors_[irq] = 0xF000'FF00u + static_cast<std::uint32_t>(irq);
  original_real_vectors_ = real_vectors_;
  saved_masks_ = {board_.pic.mask(0), board_.pic.mask(1)};
}

std::uint8_t* Extender::alloc_block(std::uint32_t size) {
  for (auto [current, end] : {std::pair{&pools.low_current, pools.low_end},
                              std::pair{&pools.high_current, pools.high_end}}) {
    if (fits(*current, end, size)) {
      // The block starts at the pool's current pointer, and that pointer moves past it.
      std::uint8_t* block = *current;
      *current += size;
      return block;
    }
  }
  return nullptr;
}

void Extender::set_irq_masked(int irq, bool masked) {
  const std::uint16_t port = irq >= 8 ? PicPair::kSecondaryData : PicPair::kPrimaryData;
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (irq & 7));
  const std::uint8_t mask = board_.in_byte(port);
  board_.out_byte(port, masked ? (mask | bit) : static_cast<std::uint8_t>(mask & ~bit));
}

std::uint32_t Extender::install_real_mode_stub(int irq, IrqHandler, std::uint8_t* conventional_memory) {
  const std::uint32_t previous = real_vectors_[irq & 15];
  // The stub's address in real-mode segment:offset form stands for the
  // routing; arrivals are delivered to the protected-mode vector anyway.
  const auto linear = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(conventional_memory) & 0xFFFFF);
  // Linear 0x12345 becomes segment 0x1234, offset 0x5, stored as 0x12340005.
  real_vectors_[irq & 15] = ((linear >> 4) << 16) | (linear & 0xF);
  return previous;
}

void Extender::exit(int code) {
  // Interrupts go off first, so no IRQ arrives while the masks are half restored.
  board_.disable_interrupts();
  board_.out_byte(PicPair::kPrimaryData, saved_masks_[0]);
  board_.out_byte(PicPair::kSecondaryData, saved_masks_[1]);
  real_vectors_ = original_real_vectors_;
  throw ExtenderExit{code};
}

}  // namespace pc
