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
  std::vector<std::unique_ptr<Page>>& pages = pins_[static_cast<size_t>(reader)];
  const size_t pageCount = (positions + kPagePositions - 1) >> kPageBits;
  if (pages.size() != pageCount) {
    pages.clear();
    pages.resize(pageCount);
    readers_.fetch_or(1u << reader, std::memory_order_relaxed);
  }
  std::unique_ptr<Page>& page = pages[at >> kPageBits];
  if (!page) page = std::make_unique<Page>();
  EntityPtr& pin = (*page)[at & (kPagePositions - 1)];
  // A live pin keeps its row, so no other row can have its address: the same
  // pointer is the same row.
  if (pin.get() != row.get()) pin = EntityPtr(row.get(), PinRelease{row});
  return pin;
}

void CRowPins::DropEach(size_t at) {
  for (std::vector<std::unique_ptr<Page>>& pages : pins_) {
    const size_t page = at >> kPageBits;
    if (page < pages.size() && pages[page]) (*pages[page])[at & (kPagePositions - 1)].reset();
  }
}

void CRowPins::DropAll() {
  if (readers_.load(std::memory_order_relaxed) == 0) return;
  for (std::vector<std::unique_ptr<Page>>& pages : pins_) std::vector<std::unique_ptr<Page>>().swap(pages);
  readers_.store(0, std::memory_order_relaxed);
}

void CRowPins::swap(CRowPins& other) noexcept {
  pins_.swap(other.pins_);
  const uint32_t mine = readers_.load(std::memory_order_relaxed);
  readers_.store(other.readers_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.readers_.store(mine, std::memory_order_relaxed);
}
