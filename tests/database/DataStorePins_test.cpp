// Rows handed out by FindCachedEntity from many threads: each reader thread
// hands out copies counted on its own pin of the row, and a change of the
// table must still be seen by the next look-up, and a row the table let go
// must be freed as soon as its last holder lets go, however many readers
// pinned it (and on slots shared by several threads, past the lock's slots).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CacheStoreFixture.h"
#include "CacheTestRows.h"
#include "database/CacheLock.h"
#include "database/DataStore.h"

namespace {

constexpr const char* kTable = "TCS_Parent";

std::unique_ptr<CTCSParent> PinParent(int id, const std::string& name, int size = 0) {
  auto row = std::make_unique<CTCSParent>();
  row->SetID(id);
  row->SetName(name);
  row->SetSize(size);
  return row;
}

const CTCSParent* AsParent(const EntityPtr& row) { return dynamic_cast<const CTCSParent*>(row.get()); }

std::string PinNameOf(const EntityPtr& row) {
  const CTCSParent* parent = AsParent(row);
  return parent ? parent->GetName() : "<none>";
}

// The store's own reference of the cached row `id` (not a reader's pin), to
// watch when the row is freed.
std::weak_ptr<CDBEntity> StoresOwnRow(IDataStore& store, int id) {
  EntityMap rows = store.GetCachedEntityList(kTable);
  auto it = rows.find(id);
  return it == rows.end() ? std::weak_ptr<CDBEntity>() : std::weak_ptr<CDBEntity>(it->second);
}

// A barrier for `count` threads.
class Gate {
 public:
  explicit Gate(int count) : left_(count) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> hold(mutex_);
    if (--left_ == 0) open_.notify_all();
    open_.wait(hold, [this] { return left_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int left_;
};

// Looks row `id` up `times` times on each of `threads` threads alive together
// (so on slots of their own, pinning it on each), keeping no copy.
void PinOnThreads(IDataStore& store, int id, int threads, int times = 3) {
  std::vector<std::thread> readers;
  std::atomic<int> found{0};
  Gate allRead(threads);
  for (int t = 0; t < threads; ++t) {
    readers.emplace_back([&] {
      for (int n = 0; n < times; ++n) found += store.FindCachedEntity(kTable, id) != nullptr;
      allRead.ArriveAndWait();
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(found.load(), threads * times);
}

TEST(RowPinsTest, AChangedRowIsSeenAtOnceAndFreedWhenItsLastHolderLetsGo) {
  struct Case {
    const char* name;
    std::function<void(CDataStore&)> change;
    const char* after;  // the row's name the next look-up finds; null: no row
    bool sameRow;       // the cached object itself was changed, not replaced
  };
  const Case cases[] = {
      {"replaced by an add of its key", [](CDataStore& s) { s.AddEntity(PinParent(1, "new").get(), 0); }, "new",
       false},
      {"deleted", [](CDataStore& s) { s.DeleteEntity(PinParent(1, "old").get(), 0); }, nullptr, false},
      {"replaced at a transaction's commit",
       [](CDataStore& s) {
         const int tx = s.NewTransactionId();
         s.AddEntity(PinParent(1, "new").get(), tx);
         s.CommitTransaction(tx);
       },
       "new", false},
      {"table unloaded", [](CDataStore& s) { s.UnloadEntityList(kTable); }, nullptr, false},
      {"store cleared", [](CDataStore& s) { s.Clear(); }, nullptr, false},
      {"table reloaded (no database: empty)", [](CDataStore& s) { s.LoadEntityList(kTable); }, nullptr, false},
      {"table grown past its slots", [](CDataStore& s) {
         for (int id = 100; id < 400; ++id) s.AddEntity(PinParent(id, "more").get(), 0);
       },
       "old", true},
      {"table grown past its slots, then the row deleted",
       [](CDataStore& s) {
         for (int id = 100; id < 400; ++id) s.AddEntity(PinParent(id, "more").get(), 0);
         s.DeleteEntity(PinParent(1, "old").get(), 0);
       },
       nullptr, false},
      {"updated in place", [](CDataStore& s) { s.UpdateEntity(PinParent(1, "new").get(), 0); }, "new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataStore store(nullptr);
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(store.AddEntity(PinParent(id, "old").get(), 0));
    ASSERT_GE(CCacheLock::OwnThreadSlot(), 0) << "this thread reads on a slot of its own: it pins";
    PinOnThreads(store, 1, 4);
    EntityPtr held = store.FindCachedEntity(kTable, 1);
    ASSERT_EQ(PinNameOf(held), "old");
    const std::weak_ptr<CDBEntity> own = StoresOwnRow(store, 1);
    ASSERT_FALSE(own.expired());

    c.change(store);

    // The next look-up sees the change, on this thread and on others.
    EntityPtr now = store.FindCachedEntity(kTable, 1);
    EntityPtr elsewhere;
    std::thread([&] { elsewhere = store.FindCachedEntity(kTable, 1); }).join();
    if (c.after) {
      EXPECT_EQ(PinNameOf(now), c.after);
      EXPECT_EQ(PinNameOf(elsewhere), c.after);
      EXPECT_EQ(now.get() == held.get(), c.sameRow);
    } else {
      EXPECT_EQ(now, nullptr);
      EXPECT_EQ(elsewhere, nullptr);
    }
    EXPECT_EQ(now.get(), elsewhere.get());
    now.reset();
    elsewhere.reset();

    // The row handed out before stays whole while held, and goes with its
    // last holder unless the table still has it.
    EXPECT_FALSE(own.expired());
    EXPECT_EQ(held->GetID(), 1);
    held.reset();
    EXPECT_EQ(own.expired(), !c.sameRow);
  }
}

TEST(RowPinsTest, ReadersBeyondTheSlotsSeeEveryWriteAndKeepNoReplacedRow) {
  // More readers alive together than the lock has slots: the further ones
  // share slots and read without pins. One writer replaces rows with ever
  // higher sizes while they read; a look-up that starts after a write
  // returned must see that write or a later one.
  constexpr int kReaders = CCacheLock::kSlots + 8;
  constexpr int kRows = 16;
  constexpr int kLookUps = 3000;
  CDataStore store(nullptr);
  std::atomic<int> written[kRows + 1];
  for (int id = 1; id <= kRows; ++id) {
    ASSERT_TRUE(store.AddEntity(PinParent(id, "row", 0).get(), 0));
    written[id] = 0;
  }
  std::vector<std::weak_ptr<CDBEntity>> replaced;  // the writer's only
  std::atomic<int> readersLeft{kReaders};
  std::atomic<int> stale{0}, missing{0}, sharers{0};
  int writes = 0;
  Gate allAlive(kReaders + 1);
  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      // The slot is taken before the gate, while no reader can have ended
      // and given its slot back: past kSlots readers, some are sure to share.
      sharers += CCacheLock::OwnThreadSlot() < 0;
      allAlive.ArriveAndWait();
      EntityPtr kept;  // a row held across writes, as callers do
      unsigned seed = 17u + static_cast<unsigned>(r);
      for (int n = 0; n < kLookUps; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int id = 1 + static_cast<int>((seed >> 8) % kRows);
        const int before = written[id].load();
        EntityPtr row = store.FindCachedEntity(kTable, id);
        const CTCSParent* parent = AsParent(row);
        if (!parent) {
          ++missing;
        } else if (parent->GetSize() < before) {
          ++stale;
        }
        if (seed % 7 == 0) kept = row;
      }
      --readersLeft;
    });
  }
  threads.emplace_back([&] {
    allAlive.ArriveAndWait();
    while (readersLeft.load() > 0) {
      const int w = ++writes;
      const int id = 1 + w % kRows;
      replaced.push_back(StoresOwnRow(store, id));
      if (!store.AddEntity(PinParent(id, "row", w).get(), 0)) ++missing;
      written[id] = w;
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stale.load(), 0);
  EXPECT_EQ(missing.load(), 0);
  EXPECT_GT(sharers.load(), 0) << "some readers shared a slot";
  EXPECT_GT(writes, 0);
  // Every reader has ended and let go of what it kept: no replaced row is left.
  int alive = 0;
  for (const std::weak_ptr<CDBEntity>& row : replaced) alive += !row.expired();
  EXPECT_EQ(alive, 0);
}

// Over the real database: a reload gives new rows to every reader, and the
// rows it replaced go with their last holders.
TEST_F(CacheStoreTest, AReloadLetsEveryReadersPinnedRowsGo) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Parent (Name, Size) VALUES ('a', 1), ('b', 2), ('c', 3)"));
  for (int id = 1; id <= 3; ++id) PinOnThreads(*store_, id, 4);
  EntityPtr held = store_->FindCachedEntity(kTable, 2);
  ASSERT_EQ(PinNameOf(held), "b");
  std::vector<std::weak_ptr<CDBEntity>> before;
  for (int id = 1; id <= 3; ++id) before.push_back(StoresOwnRow(*store_, id));

  ASSERT_TRUE(raw_.Run("UPDATE TCS_Parent SET Name = CONCAT(Name, '2')"));
  store_->LoadEntityList(kTable);

  EXPECT_TRUE(before[0].expired());
  EXPECT_FALSE(before[1].expired()) << "still held";
  EXPECT_TRUE(before[2].expired());
  for (int id = 1; id <= 3; ++id) {
    EntityPtr elsewhere;
    std::thread([&] { elsewhere = store_->FindCachedEntity(kTable, id); }).join();
    EXPECT_EQ(PinNameOf(store_->FindCachedEntity(kTable, id)), std::string(1, static_cast<char>('a' + id - 1)) + "2");
    EXPECT_EQ(PinNameOf(elsewhere), std::string(1, static_cast<char>('a' + id - 1)) + "2");
  }
  EXPECT_EQ(PinNameOf(held), "b");
  held.reset();
  EXPECT_TRUE(before[1].expired());
}

}  // namespace
