// CRowPins: each reader thread's own handles on the rows of one cached table,
// so that handing a row out from many threads at once does not move one
// reference count between their cores. A pin is a row pointer with a
// reference count of its own that holds one reference of the row: the copies
// a reader hands out count on its pin, and the row's own count changes only
// when a pin is made or dropped. A row therefore lives while the table holds
// it or any handed-out copy is held, exactly as with plain copies; only
// weak_ptr and use_count() taken from a handed-out copy see the pin's count,
// not the row's.
//
// Pins are kept per reader slot of the cache lock (CCacheLock::OwnThreadSlot)
// and per position of the row in the table's slot array. A reader touches only
// its own slot's pins, while it holds that slot shared; writers, holding every
// slot, drop the pins of a position whose row they replace or erase, and all
// of them when the positions move, so a pin never keeps a row the table no
// longer holds.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/CacheLock.h"
#include "database/EntityMaps.h"

class CRowPins {
 public:
  CRowPins() = default;
  CRowPins(const CRowPins&) = delete;
  CRowPins& operator=(const CRowPins&) = delete;

  // `row` (not null, at position `at` of a table of `positions` positions) as
  // the reader of own slot `reader` hands it out: its pin, made on first use
  // or when the position holds another row than the pin. Only by that reader
  // under its shared hold, or under the exclusive hold.
  EntityPtr Pinned(int reader, size_t at, size_t positions, const EntityPtr& row);
  // Drops every reader's pin of position `at`. Exclusive hold only.
  void Drop(size_t at) {
    if (readers_.load(std::memory_order_relaxed) != 0) DropEach(at);
  }
  // Drops every pin. Exclusive hold only.
  void DropAll();
  // Exchanges the pins of two tables along with their rows. Exclusive hold only.
  void swap(CRowPins& other) noexcept;

 private:
  void DropEach(size_t at);

  // The pins of kPagePositions consecutive positions, made when a reader
  // first pins one of them: a thread that finds a few rows of a large table
  // keeps a few pages, not a pin's room for every position.
  static constexpr size_t kPageBits = 6;
  static constexpr size_t kPagePositions = size_t{1} << kPageBits;
  using Page = std::array<EntityPtr, kPagePositions>;
  // Per reader slot: empty, or one page (possibly not made) per
  // kPagePositions positions of the table.
  std::array<std::vector<std::unique_ptr<Page>>, CCacheLock::kSlots> pins_;
  // Bit r set once reader r has pins: a table no reader pinned (a fresh load)
  // costs its writers one test per change. Readers set bits under their
  // shared holds, so it is atomic; writers read it under the exclusive hold.
  std::atomic<uint32_t> readers_{0};
  static_assert(CCacheLock::kSlots <= 32, "one bit per reader slot");
};
