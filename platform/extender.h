// The DOS extender's services as the show uses them: two memory pools, IRQ
// vectors and masks, real-mode routing stubs, and the exit back to DOS.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/board.h"

namespace pc {

// The pools' pointers are plain variables the show reads and writes.
struct MemoryPools {
  std::uint8_t* low_current;
  std::uint8_t* low_end;
  std::uint8_t* high_current;
  std::uint8_t* high_end;
};

// Thrown by the extender's exit; unwinds whatever runs back to the host.
struct ExtenderExit {
  int code;
};

class Extender {
 public:
  // Room past the high pool's end that the show may use as scratch at the
  // pool's current pointer without allocating it.
  static constexpr std::uint32_t kHighPoolScratch = 768;

  Extender(Board& board, std::uint32_t low_pool_bytes, std::uint32_t high_pool_bytes);

  MemoryPools pools;

  // Low pool first, then high; nullptr when neither has `size` bytes left.
  std::uint8_t* alloc_block(std::uint32_t size);

  IrqHandler get_irq_vector(int irq) const { return board_.irq_vectors[irq & 15]; }
  void set_irq_vector(int irq, IrqHandler handler) { board_.irq_vectors[irq & 15] = handler; }
  void set_irq_masked(int irq, bool masked);

  // Routes a real-mode arrival of the IRQ to the protected-mode handler (a
  // record only: no real-mode code runs here); returns the replaced vector.
  std::uint32_t install_real_mode_stub(int irq, IrqHandler handler, std::uint8_t* conventional_memory);
  std::uint32_t real_mode_vector(int irq) const { return real_vectors_[irq & 15]; }
  void set_real_mode_vector(int irq, std::uint32_t vector) { real_vectors_[irq & 15] = vector; }

  // Mask bytes of both controllers as read when the show started.
  std::array<std::uint8_t, 2> saved_masks() const { return saved_masks_; }

  // Restores the masks and real-mode vectors, disables interrupts and
  // returns to DOS with `code`; never returns.
  [[noreturn]] void exit(int code);

 private:
  Board& board_;
  std::vector<std::uint8_t> low_storage_;
  std::vector<std::uint8_t> high_storage_;
  std::array<std::uint32_t, 16> real_vectors_{};
  std::array<std::uint32_t, 16> original_real_vectors_{};
  std::array<std::uint8_t, 2> saved_masks_{};
};

}  // namespace pc
