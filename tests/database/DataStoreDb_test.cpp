// The cache store over the real database: loading, look-ups from memory,
// writes database-first, transactions, relation deletes and versions.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CacheStoreFixture.h"
#include "CacheTestRows.h"
#include "database/MariaAdapter.h"

namespace {

template <typename Row>
std::unique_ptr<Row> NewRow() {
  return std::make_unique<Row>();
}

std::unique_ptr<CTCSParent> DbParent(const std::string& name) {
  auto row = NewRow<CTCSParent>();
  row->SetName(name);
  return row;
}

std::string DbNameOf(const EntityPtr& row) {
  auto* parent = dynamic_cast<CTCSParent*>(row.get());
  return parent ? parent->GetName() : "<none>";
}

TEST_F(CacheStoreTest, LoadsATableOnceAndAnswersLaterLookupsFromMemory) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Parent (Name, Size) VALUES ('a', 1), ('b', 2), ('c', 3)"));
  LogCapture log;
  // Default-level capture is on only around this first lookup, so the INFO lines checked below
  // come from the load that this lookup starts.
  CaptureDefaultLevel(true);
  EntityPtr b = store_->FindCachedEntity("TCS_Parent", 2);
  CaptureDefaultLevel(false);
  EXPECT_EQ(DbNameOf(b), "b");
  // Each loaded row points back to the store that holds it.
  EXPECT_EQ(b->GetDataStore(), static_cast<IEntityOwnerStore*>(store_.get()));
  EXPECT_TRUE(log.Contains("INFO - 'TCS_Parent' Start")) << log.Text();
  EXPECT_TRUE(log.Contains("INFO - Load 'TCS_Parent' Entity List.")) << log.Text();
  EXPECT_TRUE(log.Contains("INFO - 'TCS_Parent' Total Delay : ")) << log.Text();
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), 1);

  // SentCount stays the same across these reads, which shows that the hit, the miss and both list
  // calls were answered without sending a statement.
  const size_t sent = SentCount();
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", 2).get(), b.get());
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", 9), nullptr);
  // HasEntityList returns the number of cached rows (3 here), not just whether the table is
  // loaded.
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 3);
  EXPECT_EQ(store_->GetCachedEntityList("TCS_Parent").size(), 3u);
  EXPECT_EQ(SentCount(), sent);

  // A reload refills the table in place and counts the version up by one.
  ASSERT_TRUE(raw_.Run("DELETE FROM TCS_Parent WHERE ParentID = 3"));
  store_->LoadEntityList("TCS_Parent");
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), 2);
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 2);
  // A reload builds new row objects, so the b held from before is no longer the cached row.
  EXPECT_NE(store_->FindCachedEntity("TCS_Parent", 2).get(), b.get());

  // Another letter case is another table: its own entry and version.
  EXPECT_EQ(store_->GetTableVersion("tcs_parent"), 0);
  // The look-up loads the lowercase entry, so its version starts at 1 while the original stays at
  // 2.
  store_->HasEntityList("tcs_parent");
  EXPECT_EQ(store_->GetTableVersion("tcs_parent"), 1);
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), 2);

  // Unloading keeps the version; the next look-up loads again.
  store_->UnloadEntityList("TCS_Parent");
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), 2);
  // After the unload, the look-up loads the table again with its 2 rows, which moves the version
  // from 2 to 3.
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 2);
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), 3);
  EXPECT_EQ(store_->HasEntityList("TCS_Empty"), 0);  // unknown to the registry: cached empty
}

// A reload lets go of every replaced row before it returns, except the ones
// callers still hold, which stay whole and as they were.
TEST_F(CacheStoreTest, AReloadReleasesTheReplacedRowsBeforeItReturns) {
  std::string insert = "INSERT INTO TCS_Parent (Name, Size) VALUES ";
  // This builds one multi-row insert, ('1', 1), ('2', 2) through ('300', 300), so the table loads
  // with 300 rows.
  for (int i = 1; i <= 300; ++i) insert += (i == 1 ? "('" : ", ('") + std::to_string(i) + "', " + std::to_string(i) + ")";
  ASSERT_TRUE(raw_.Run(insert));
  ASSERT_EQ(store_->HasEntityList("TCS_Parent"), 300);
  std::vector<std::weak_ptr<CDBEntity>> replaced;
  // Weak pointers watch each replaced row without keeping it alive.
  for (const auto& [id, row] : store_->GetCachedEntityList("TCS_Parent")) replaced.push_back(row);
  EntityPtr held = store_->FindCachedEntity("TCS_Parent", 7);
  ASSERT_TRUE(raw_.Run("UPDATE TCS_Parent SET Name = 'renamed' WHERE ParentID = 7"));

  store_->LoadEntityList("TCS_Parent");
  size_t alive = 0;
  for (const auto& row : replaced) alive += !row.expired();
  // Of the 300 old rows, only row 7 is still alive, because `held` keeps it. The other 299 must
  // already be freed when LoadEntityList returns.
  EXPECT_EQ(alive, 1u);
  // The held copy keeps the name it had before the reload.
  EXPECT_EQ(DbNameOf(held), "7");
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", 7)), "renamed");
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 300);
}

TEST_F(CacheStoreTest, WritesReachTheDatabaseFirstThenTheCache) {
  auto row = DbParent("first");
  row->SetSize(5);
  // With transaction 0 the add is written at once, and the row gets the id that the database
  // assigned.
  ASSERT_TRUE(store_->AddEntity(row.get(), 0));
  const int id = row->GetID();
  ASSERT_GT(id, 0);
  EXPECT_EQ(raw_.Value("SELECT Name FROM TCS_Parent WHERE ParentID = " + std::to_string(id)), "first");
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", id)), "first");
  const int version = store_->GetTableVersion("TCS_Parent");

  row->SetName("second");
  row->SetSize(6);
  const ColumnList columns = {"Size"};
  // Only Size is listed, so the name "second" set above never reaches the database or the cache.
  ASSERT_TRUE(store_->UpdateEntity(row.get(), &columns, 0));
  // Only the listed column is written, so the database and the cache stay alike.
  EXPECT_EQ(raw_.Value("SELECT CONCAT(Name, ' ', Size) FROM TCS_Parent WHERE ParentID = " + std::to_string(id)),
            "first 6");
  auto* cached = static_cast<CTCSParent*>(store_->FindCachedEntity("TCS_Parent", id).get());
  EXPECT_EQ(cached->GetName(), "first");
  EXPECT_EQ(cached->GetSize(), 6);
  // Each successful write counts the version up by one: the update gives version + 1 and the
  // delete below gives version + 2.
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), version + 1);

  ASSERT_TRUE(store_->DeleteEntity(row.get(), 0));
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "0");
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", id), nullptr);
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), version + 2);

  // Deleting by table, key column and id leaves the cached copy in place.
  auto kept = DbParent("kept");
  ASSERT_TRUE(store_->AddEntity(kept.get(), 0));
  ASSERT_TRUE(store_->DeleteEntity("TCS_Parent", "ParentID", kept->GetID()));
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "0");
  EXPECT_NE(store_->FindCachedEntity("TCS_Parent", kept->GetID()), nullptr);
}

TEST_F(CacheStoreTest, RefusedWritesLeaveTheCacheAlone) {
  auto row = DbParent("there");
  ASSERT_TRUE(store_->AddEntity(row.get(), 0));
  const int version = store_->GetTableVersion("TCS_Parent");
  // With the table dropped, every database write after this fails.
  ASSERT_TRUE(raw_.Run("DROP TABLE TCS_Parent"));
  LogCapture log;
  auto refused = DbParent("refused");
  EXPECT_FALSE(store_->AddEntity(refused.get(), 0));
  row->SetName("changed");
  EXPECT_EQ(store_->UpdateEntity(row.get(), 0).outcome(), DBWriteResult::kFailed);
  EXPECT_EQ(store_->DeleteEntity(row.get(), 0).outcome(), DBWriteResult::kFailed);
  EXPECT_TRUE(log.Contains("ERROR - Error riased when add 'TCS_Parent' entity.")) << log.Text();
  EXPECT_TRUE(log.Contains("ERROR - Error riased when update 'TCS_Parent:")) << log.Text();
  EXPECT_TRUE(log.Contains("ERROR - Error riased when delete 'TCS_Parent:")) << log.Text();
  // The failed writes left the cached row, the row count and the version exactly as they were.
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", row->GetID())), "there");
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 1);
  EXPECT_EQ(store_->GetTableVersion("TCS_Parent"), version);
}

TEST_F(CacheStoreTest, DatabaseTransactionsReachTheCacheOnlyOnCommit) {
  auto kept = DbParent("kept");
  ASSERT_TRUE(store_->AddEntity(kept.get(), 0));

  // BeginTransaction gives a positive id for a database transaction; NewTransactionId, used
  // further down, gives a negative one.
  const int tx = store_->BeginTransaction();
  ASSERT_GT(tx, 0);
  auto added = DbParent("added");
  ASSERT_TRUE(store_->AddEntity(added.get(), tx));
  kept->SetName("renamed");
  ASSERT_TRUE(store_->UpdateEntity(kept.get(), tx));
  // While the transaction is open, the cache has neither the added row nor the new name.
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", added->GetID()), nullptr);
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", kept->GetID())), "kept");
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "1");  // not committed yet
  EXPECT_TRUE(store_->CommitTransaction(tx));
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "2");
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", added->GetID())), "added");
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", kept->GetID())), "renamed");

  const int rolled = store_->BeginTransaction();
  auto dropped = DbParent("dropped");
  ASSERT_TRUE(store_->AddEntity(dropped.get(), rolled));
  ASSERT_TRUE(store_->DeleteEntity(kept.get(), rolled));
  // Rollback discards both the add and the delete, in the database and in the cache: the count
  // stays 2 and kept is still cached.
  store_->RollbackTransaction(rolled);
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "2");
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 2);
  EXPECT_NE(store_->FindCachedEntity("TCS_Parent", kept->GetID()), nullptr);

  // A commit reaches the database even when the store recorded nothing under the id.
  const int bare = store_->BeginTransaction();
  auto direct = DbParent("direct");
  // The row is written through service_ instead of the store, so the store holds no pending cache
  // change under `bare`.
  ASSERT_TRUE(service_->AddEntity(direct.get(), bare));
  EXPECT_TRUE(store_->CommitTransaction(bare));
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "3");
}

// Column-limited updates in one transaction each change only their columns,
// in the database and, at commit, in the cache.
TEST_F(CacheStoreTest, ColumnLimitedUpdatesInATransactionKeepTheOtherColumns) {
  auto row = DbParent("start");
  row->SetSize(1);
  ASSERT_TRUE(store_->AddEntity(row.get(), 0));
  const std::string id = std::to_string(row->GetID());
  auto sizeWriter = DbParent("stale name");
  // Both writers carry the row's id, and each holds a stale value in the column it does not list.
  sizeWriter->SetID(row->GetID());
  sizeWriter->SetSize(2);
  auto nameWriter = DbParent("new name");
  nameWriter->SetID(row->GetID());
  nameWriter->SetSize(99);  // stale: not listed
  const ColumnList sizeOnly = {"Size"}, nameOnly = {"Name"};

  const int tx = store_->BeginTransaction();
  ASSERT_GT(tx, 0);
  ASSERT_TRUE(store_->UpdateEntity(sizeWriter.get(), &sizeOnly, tx));
  ASSERT_TRUE(store_->UpdateEntity(nameWriter.get(), &nameOnly, tx));
  // Before the commit, the cache still has the name from the first add.
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", row->GetID())), "start");
  ASSERT_TRUE(store_->CommitTransaction(tx));
  // The result takes Name from the second update and Size from the first; "stale name" and 99
  // never land.
  EXPECT_EQ(raw_.Value("SELECT CONCAT(Name, ' ', Size) FROM TCS_Parent WHERE ParentID = " + id), "new name 2");
  auto* cached = static_cast<CTCSParent*>(store_->FindCachedEntity("TCS_Parent", row->GetID()).get());
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetName() + " " + std::to_string(cached->GetSize()), "new name 2");
}

TEST_F(CacheStoreTest, StoreOnlyTransactionsWriteAtOnceAndDeferTheCache) {
  const int tx = store_->NewTransactionId();
  // A negative id marks a transaction of the store only, with no database transaction behind it.
  ASSERT_LT(tx, 0);
  // Nothing has loaded TCS_Parent yet, so it counts 0.
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 0);
  auto row = DbParent("soon");
  ASSERT_TRUE(store_->AddEntity(row.get(), tx));
  // The database already has the row before any commit.
  EXPECT_EQ(raw_.Value("SELECT Name FROM TCS_Parent"), "soon");
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", row->GetID()), nullptr);
  // The commit applies the cache change that was held back for tx.
  store_->CommitTransaction(tx);
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", row->GetID())), "soon");

  const int other = store_->NewTransactionId();
  auto late = DbParent("late");
  ASSERT_TRUE(store_->AddEntity(late.get(), other));
  // Rolling back drops only the held-back cache add.
  store_->RollbackTransaction(other);
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "2");  // written, and stays written
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", late->GetID()), nullptr);
}

TEST_F(CacheStoreTest, DeletesFollowRelationsInTheDatabaseAndTheCache) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Parent (ParentID, Name) VALUES (1, 'p'), (2, 'q')"));
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Child (ChildID, ParentID) VALUES (10, 1), (11, 1), (12, 2)"));
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Grandchild (GrandchildID, ChildID) VALUES (100, 11), (101, 12)"));
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Link (LinkID, ParentID) VALUES (20, 1), (21, 2)"));
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Note (NoteID, ParentID) VALUES (30, 1)"));
  // A child added through the store after the relation index was first built is found too.
  EXPECT_EQ(store_->GetRelatedEntityList("TCS_Parent", 1, "TCS_Child", "ParentID").size(), 2u);
  auto late = NewRow<CTCSChild>();
  late->SetParentID(1);
  ASSERT_TRUE(store_->AddEntity(late.get(), 0));
  // The count rises from 2 to 3 right after the add, without a reload.
  EXPECT_EQ(store_->GetRelatedEntityList("TCS_Parent", 1, "TCS_Child", "ParentID").size(), 3u);

  EntityPtr parent = store_->FindCachedEntity("TCS_Parent", 1);
  ASSERT_NE(parent, nullptr);
  // Deleting parent 1 removes children 10 and 11 and grandchild 100 (a child of 11). It sets link
  // 20's ParentID to 0 and leaves note 30 alone, which gives "12", "101", "0,2" and "1" below.
  ASSERT_TRUE(store_->DeleteEntity(parent.get(), 0));
  EXPECT_EQ(raw_.Value("SELECT GROUP_CONCAT(ChildID ORDER BY ChildID) FROM TCS_Child"), "12");
  EXPECT_EQ(raw_.Value("SELECT GROUP_CONCAT(GrandchildID) FROM TCS_Grandchild"), "101");
  EXPECT_EQ(raw_.Value("SELECT GROUP_CONCAT(ParentID ORDER BY LinkID) FROM TCS_Link"), "0,2");
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Note"), "1");
  EXPECT_EQ(store_->HasEntityList("TCS_Child"), 1);
  EXPECT_EQ(store_->FindCachedEntity("TCS_Grandchild", 100), nullptr);
  // The cached link also shows ParentID 0, not only the database row.
  EXPECT_EQ(static_cast<CTCSLink*>(store_->FindCachedEntity("TCS_Link", 20).get())->GetParentID(), 0);
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", 1), nullptr);
}

TEST_F(CacheStoreTest, ACycleOfDeletingRelationsEnds) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_CycleA (AID, PeerID) VALUES (1, 1), (2, 1)"));
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_CycleB (BID, PeerID) VALUES (1, 1), (2, 2)"));
  EntityPtr a = store_->FindCachedEntity("TCS_CycleA", 1);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(store_->DeleteEntity(a.get(), 0));
  // A1 deletes B1 (PeerID 1), B1 deletes A2 (PeerID 1; A1 is already being deleted), A2 deletes B2.
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_CycleA"), "0");
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_CycleB"), "0");
  // The cache of TCS_CycleA ends empty as well.
  EXPECT_EQ(store_->HasEntityList("TCS_CycleA"), 0);
}

TEST_F(CacheStoreTest, ExcludedMemoryOnlyAndCacheOnlyWrites) {
  auto log = NewRow<CTCSLog>();
  log->SetText("line");
  ASSERT_TRUE(store_->AddEntity(log.get(), 0));
  EXPECT_EQ(raw_.Value("SELECT Text FROM TCS_Log"), "line");
  // TCS_Log gets the write in the database, but it is never cached, so its version stays 0.
  EXPECT_EQ(store_->GetTableVersion("TCS_Log"), 0);  // the write brought nothing into the cache

  auto status = NewRow<CTCSStatus>();
  status->SetDeviceID(7);
  ASSERT_TRUE(store_->AddEntity(status.get(), 0));
  EXPECT_NE(store_->FindCachedEntity("LTCS_Status", 7), nullptr);
  store_->LoadEntityList("LTCS_Status");
  // A reload of LTCS_Status drops the row that only the cache had.
  EXPECT_EQ(store_->FindCachedEntity("LTCS_Status", 7), nullptr);

  store_->SetCacheOnly(true);
  auto memory = DbParent("memory");
  // The id is set by hand because in this mode no database assigns one.
  memory->SetID(50);
  // The table still loads from the database, with 0 rows.
  EXPECT_EQ(store_->HasEntityList("TCS_Parent"), 0);
  const size_t sent = SentCount();
  ASSERT_TRUE(store_->AddEntity(memory.get(), 0));
  memory->SetName("changed");
  ASSERT_TRUE(store_->UpdateEntity(memory.get(), 0));
  EXPECT_EQ(DbNameOf(store_->FindCachedEntity("TCS_Parent", 50)), "changed");
  ASSERT_TRUE(store_->DeleteEntity(memory.get(), 0));
  EXPECT_EQ(store_->FindCachedEntity("TCS_Parent", 50), nullptr);
  store_->SetCacheOnly(false);
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Parent"), "0");
  // Reads still load tables (the delete's relations); no write reached the database.
  auto info = service_->GetConnection(0);
  auto all = StatementsOf(static_cast<CMariaAdapter*>(info->GetAdapter())->GetSessionId());
  // Every statement sent from `sent` onward must start with SELECT; rfind at position 0 tests for
  // that prefix.
  for (size_t i = sent; i < all.size(); ++i) EXPECT_EQ(all[i].rfind("SELECT", 0), 0u) << all[i];
}

// A row without a single key is cached under an ID of its own; an add that
// first loads its table finds the row there already and must not cache it twice.
TEST_F(CacheStoreTest, AddingAKeylessRowToAnUnloadedTableCachesItOnce) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Pair (`Left`, `Right`, Name) VALUES (1, 1, 'there')"));
  auto pair = [](int left, int right) {
    auto row = NewRow<CTCSPair>();
    row->SetLeft(left);
    row->SetRight(right);
    return row;
  };
  auto loading = pair(1, 2);
  ASSERT_TRUE(store_->AddEntity(loading.get(), 0));
  // This add loaded TCS_Pair first, so the table holds (1,1) from the database and the new (1,2):
  // two rows, not three.
  EXPECT_EQ(store_->HasEntityList("TCS_Pair"), 2);
  auto cached = pair(1, 3);
  // The table is already loaded, so this add only puts the row into the cache.
  ASSERT_TRUE(store_->AddEntity(cached.get(), 0));
  EXPECT_EQ(store_->HasEntityList("TCS_Pair"), 3);

  // The same through a transaction whose commit loads the table.
  store_->UnloadEntityList("TCS_Pair");
  const int tx = store_->BeginTransaction();
  ASSERT_GT(tx, 0);
  auto committed = pair(2, 1);
  ASSERT_TRUE(store_->AddEntity(committed.get(), tx));
  ASSERT_TRUE(store_->CommitTransaction(tx));
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Pair"), "4");
  // The commit loaded the table, and the count matches the database's 4.
  EXPECT_EQ(store_->HasEntityList("TCS_Pair"), 4);
}

// Threads of their own connections write while others look rows up.
TEST_F(CacheStoreTest, ManyThreadsReadAndWriteThroughTheDatabase) {
  ASSERT_TRUE(raw_.Run("INSERT INTO TCS_Parent (ParentID, Name) VALUES (1, 'one')"));
  constexpr int kWriters = 4;
  constexpr int kReaders = 4;
  constexpr int kRows = 25;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&] {
      // Each writer opens its own connection and closes it when it is done.
      store_->OpenConnection();
      for (int i = 0; i < kRows; ++i) {
        auto child = NewRow<CTCSChild>();
        child->SetParentID(1);
        if (!store_->AddEntity(child.get(), 0)) ++failures;
        // The adds at i = 0, 5, 10, 15 and 20 are deleted again, so each writer keeps 25 - 5 = 20
        // children.
        if (i % 5 == 0 && !store_->DeleteEntity(child.get(), 0)) ++failures;
      }
      store_->CloseConnection(0);
    });
  }
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRows * 4; ++i) {
        // Readers check that parent 1 stays whole while its children change around it.
        if (DbNameOf(store_->FindCachedEntity("TCS_Parent", 1)) != "one") ++failures;
        store_->GetRelatedEntityList("TCS_Parent", 1, "TCS_Child", "ParentID");
        store_->GetTableVersion("TCS_Child");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // 4 writers times 20 kept children gives 80, in the cache, in the database and in the relation
  // list.
  const int expected = kWriters * (kRows - kRows / 5);
  EXPECT_EQ(store_->HasEntityList("TCS_Child"), expected);
  EXPECT_EQ(raw_.Value("SELECT COUNT(*) FROM TCS_Child"), std::to_string(expected));
  EXPECT_EQ(store_->GetRelatedEntityList("TCS_Parent", 1, "TCS_Child", "ParentID").size(),
            static_cast<size_t>(expected));
}

}  // namespace
