#include "database/RowPins.h"

#include <utility>

namespace {

// The deleter of a pin: it holds the pin's one reference of the row and lets
// it go when the pin's own count reaches zero (not later, when a weak_ptr of
// the pin would free the deleter).
struct PinRelease {
  EntityPtr row;
  void operator()(CDBEntity*) { row.reset(); }
};

}  // namespace

EntityPtr CRowPins::Pinned(int reader, size_t at, size_t positions, const EntityPtr& row) {
  std::vector<EntityPtr>& pins = pins_[static_cast<size_t>(reader)];
  if (pins.size() != positions) {
    pins.clear();
    pins.resize(positions);
    readers_.fetch_or(1u << reader, std::memory_order_relaxed);
  }
  EntityPtr& pin = pins[at];
  // A live pin keeps its row, so no other row can have its address: the same
  // pointer is the same row.
  if (pin.get() != row.get()) pin = EntityPtr(row.get(), PinRelease{row});
  return pin;
}

void CRowPins::DropEach(size_t at) {
  for (std::vector<EntityPtr>& pins : pins_) {
    if (at < pins.size()) pins[at].reset();
  }
}

void CRowPins::DropAll() {
  if (readers_.load(std::memory_order_relaxed) == 0) return;
  for (std::vector<EntityPtr>& pins : pins_) std::vector<EntityPtr>().swap(pins);
  readers_.store(0, std::memory_order_relaxed);
}

void CRowPins::swap(CRowPins& other) noexcept {
  pins_.swap(other.pins_);
  const uint32_t mine = readers_.load(std::memory_order_relaxed);
  readers_.store(other.readers_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.readers_.store(mine, std::memory_order_relaxed);
}
