/*
 * Implements the base row entity behind every table entity. A table descriptor gives each column's
 * kind and member address, and the methods here read, load, copy and convert those members to text
 * generically by switching on that kind. Numeric members are read and written through relaxed
 * atomic_ref, while string setters and whole-row passes hold rowLock_. The record of changed
 * columns, changes_, is kept apart under entityLock_. Setters store the new value, record the
 * column's first old text, then notify subscribers, whereas loading and copying fill members
 * directly. Key access picks, in order, a hidden row id, a 64-bit key in column 0, or an int
 * column 0.
 */
#include "entities/base/DBEntity.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "entities/base/DBEntityFactory.h"
#include "foundation/IDCreater.h"
#include "foundation/StringUtil.h"

namespace {

// A numeric member may be read by one thread while another sets it, so every access here goes
// through a relaxed atomic_ref: the value is never torn, but no ordering with other members is
// implied.
template <typename T>
T LoadNumber(const void* member) {
  return std::atomic_ref<T>(*const_cast<T*>(static_cast<const T*>(member))).load(std::memory_order_relaxed);
}

template <typename T>
void StoreNumber(void* member, T value) {
  std::atomic_ref<T>(*static_cast<T*>(member)).store(value, std::memory_order_relaxed);
}

// Calls `visit` with std::type_identity of the member type of `kind`.
template <typename Visit>
void VisitMemberType(ColumnKind kind, Visit&& visit) {
  // Bool columns live in an int member and the date and time kinds in a string member, so they
  // share those paths; kColumnKindNone calls nothing.
  switch (kind) {
    case kColumnKindInt:
    case kColumnKindBool:
      return visit(std::type_identity<int>());
    case kColumnKindUInt32:
      return visit(std::type_identity<uint32_t>());
    case kColumnKindUInt64:
      return visit(std::type_identity<uint64_t>());
    case kColumnKindFloat:
      return visit(std::type_identity<float>());
    case kColumnKindDouble:
      return visit(std::type_identity<double>());
    case kColumnKindString:
    case kColumnKindDateTime:
    case kColumnKindDate:
    case kColumnKindTime:
      return visit(std::type_identity<std::string>());
    case kColumnKindNone:
      return;
  }
}

// The value text of a column member; the caller holds the row lock.
std::string MemberText(ColumnKind kind, const void* member) {
  // A kColumnKindNone column leaves the text empty.
  std::string text;
  VisitMemberType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    if constexpr (std::is_arithmetic_v<T>) {
      text = ColumnText(LoadNumber<T>(member));
    } else {
      text = *static_cast<const std::string*>(member);
    }
  });
  return text;
}

// The member value a loaded text gives (null: as empty).
template <typename T>
T ParseColumnText(const char* text);
template <>
int ParseColumnText<int>(const char* text) { return ParseIntColumnText(text); }
template <>
uint32_t ParseColumnText<uint32_t>(const char* text) { return ParseUInt32ColumnText(text); }
template <>
uint64_t ParseColumnText<uint64_t>(const char* text) { return ParseUInt64ColumnText(text); }
template <>
float ParseColumnText<float>(const char* text) { return ParseFloatColumnText(text); }
template <>
double ParseColumnText<double>(const char* text) { return ParseDoubleColumnText(text); }

// The value of a text of 1 to 18 decimal digits (after a minus for a signed
// type), which is what the number readers give for it: such a text cannot
// overflow 64 bits. False for any other text, which the readers then parse.
template <typename T>
bool ParsePlainDecimal(std::string_view text, T* value) {
  // Floating kinds always go to the number readers.
  if constexpr (!std::is_integral_v<T>) {
    return false;
  } else {
    const bool negative = std::is_signed_v<T> && !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    // At most 18 digits keep magnitude below 10^18, under the int64 limit of about 9.22e18, so the
    // loop cannot overflow. Longer texts, a lone minus, and a minus before an unsigned type (it
    // fails the digit test) all fall to the readers.
    if (text.empty() || text.size() > 18) return false;
    int64_t magnitude = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      magnitude = magnitude * 10 + (c - '0');
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    // Example: "3000000000" into an int gives INT_MAX 2147483647 and "-42" gives -42; into a
    // uint32, "4294967301" keeps 5.
    if constexpr (std::is_same_v<T, int>) {
      // Held at the ends of the 32-bit range, as ParseIntColumnText holds it.
      *value = static_cast<int>(std::clamp<int64_t>(signedValue, INT_MIN, INT_MAX));
    } else {
      *value = static_cast<T>(signedValue);  // uint32: the low 32 bits, as ParseUInt32ColumnText keeps
    }
    return true;
  }
}

// Sets a column member from a loaded text (null: as empty); the caller holds the row lock.
void LoadMember(ColumnKind kind, void* member, const std::string_view* text) {
  VisitMemberType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    if constexpr (std::is_arithmetic_v<T>) {
      // A null or empty cell stores the readers' value for null instead of keeping the old member,
      // so a reload also resets a column the row leaves blank.
      if (!text || text->empty()) {
        StoreNumber(member, ParseColumnText<T>(nullptr));
        return;
      }
      T value;
      if (ParsePlainDecimal(*text, &value)) {
        StoreNumber(member, value);
        return;
      }
      // The number readers take a terminated text; a cell read in place has
      // none, so a short one is terminated on the stack (no allocation).
      char buffer[64];
      // Below 64 bytes the terminator still fits: a 63-character text fills buffer[0..62] and the
      // '\0' goes into buffer[63]. Longer texts take a temporary string.
      if (text->size() < sizeof buffer) {
        text->copy(buffer, text->size());
        buffer[text->size()] = '\0';
        StoreNumber(member, ParseColumnText<T>(buffer));
      } else {
        StoreNumber(member, ParseColumnText<T>(std::string(*text).c_str()));
      }
    } else if (!text || text->empty()) {
      // A null or empty cell clears a string member.
      static_cast<std::string*>(member)->clear();
    } else {
      static_cast<std::string*>(member)->assign(text->data(), text->size());
    }
  });
}

// Copies one column member; the caller holds both rows' row locks.
void CopyMember(ColumnKind kind, const void* from, void* to) {
  // String members are assigned whole; the caller's two row locks keep either side from changing
  // mid-copy.
  VisitMemberType(kind, [&](auto type) {
    using T = typename decltype(type)::type;
    if constexpr (std::is_arithmetic_v<T>) {
      StoreNumber(to, LoadNumber<T>(from));
    } else {
      *static_cast<std::string*>(to) = *static_cast<const std::string*>(from);
    }
  });
}

bool IsIntKind(ColumnKind kind) { return kind == kColumnKindInt || kind == kColumnKindBool; }

// The member of column `index` when the table has such a column of an int kind.
int* IntColumn(const CTableDescriptor& table, size_t index, const CDBEntity* row) {
  // Null when the index is past the last column or the column is not int or bool, so callers treat
  // such a key as absent.
  if (index >= table.GetColumnCount() || !IsIntKind(table.GetColumn(index).kind)) return nullptr;
  return static_cast<int*>(table.GetColumn(index).member(const_cast<CDBEntity*>(row)));
}

uint64_t* UInt64KeyColumn(const CTableDescriptor& table, const CDBEntity* row) {
  // Only a table flagged with a 64-bit key whose column 0 is a uint64 member has such a key;
  // otherwise null.
  if (!table.HasInt64Key() || table.GetColumnCount() == 0 || table.GetColumn(0).kind != kColumnKindUInt64) {
    return nullptr;
  }
  return static_cast<uint64_t*>(table.GetColumn(0).member(const_cast<CDBEntity*>(row)));
}

}  // namespace

// Copies the store number, the owner store and the change record, the last under other's
// entityLock_ so that a concurrent RecordChange on other is not seen half done; column members are
// not touched here.
CDBEntity::CDBEntity(const CDBEntity& other)
    : INotifyPropertyChanged(other),
      storeNo_(other.storeNo_.load(std::memory_order_relaxed)),
      ownerStore_(other.ownerStore_.load(std::memory_order_relaxed)) {
  CScopedLock hold(other.entityLock_);
  changes_ = other.changes_;
}

CDBEntity::~CDBEntity() = default;

const char* CDBEntity::GetTableName() const { return GetTableDescriptor().GetTableName(); }

const char* CDBEntity::GetKeyColumnName() const { return GetTableDescriptor().GetKeyColumnName(); }

bool CDBEntity::HasKeyColumn() const {
  // A null key column name and an empty one both mean no key column.
  const char* name = GetKeyColumnName();
  return name != nullptr && *name != '\0';
}

bool CDBEntity::IsAutoIncrementKey() const { return GetTableDescriptor().IsAutoIncrement(); }

bool CDBEntity::HasCompositeKey() const { return GetTableDescriptor().GetKeyKind() == EntityKeyKind::kComposite; }

CColumnValue CDBEntity::GetCompositeKeyPart1() const {
  const CTableDescriptor& table = GetTableDescriptor();
  const int* member = IntColumn(table, 0, this);
  // An empty value unless the key is composite and column 0 is an int or bool member; the text is
  // always given kind int.
  if (table.GetKeyKind() != EntityKeyKind::kComposite || !member) return CColumnValue();
  return CColumnValue(table.GetColumn(0).name, ColumnText(ReadColumn(*member)), kColumnKindInt);
}

CColumnValue CDBEntity::GetCompositeKeyPart2() const {
  const CTableDescriptor& table = GetTableDescriptor();
  const int* member = IntColumn(table, 1, this);
  if (table.GetKeyKind() != EntityKeyKind::kComposite || !member) return CColumnValue();
  return CColumnValue(table.GetColumn(1).name, ColumnText(ReadColumn(*member)), kColumnKindInt);
}

bool CDBEntity::IsExcludedFromCache() const { return GetTableDescriptor().HasFlag(kEntityExcludedFromCache); }

bool CDBEntity::IsMemoryOnly() const { return GetTableDescriptor().HasFlag(kEntityMemoryOnly); }

std::vector<CRelationInfo> CDBEntity::GetRelationInfos() const { return {}; }

int CDBEntity::GetID() const {
  const CTableDescriptor& table = GetTableDescriptor();
  // A hidden row id takes precedence over any key column.
  if (table.HasHiddenRowId()) return ReadColumn(*table.HiddenRowId(const_cast<CDBEntity*>(this)));
  if (table.HasInt64Key()) {
    const uint64_t* key = UInt64KeyColumn(table, this);
    // Only the low 32 bits of a 64-bit key are kept, read as signed: 0x100000005 gives 5 and
    // 0xFFFFFFFF gives -1. A table without a uint64 column 0 gives 0.
    return key ? static_cast<int>(static_cast<uint32_t>(ReadColumn(*key))) : 0;
  }
  const int* key = IntColumn(table, 0, this);
  return key ? ReadColumn(*key) : 0;
}

void CDBEntity::SetID(int id) {
  const CTableDescriptor& table = GetTableDescriptor();
  if (table.HasHiddenRowId()) {
    AssignColumn(table.HiddenRowId(this), id);
  } else if (table.HasInt64Key()) {
    // A negative id is sign-extended: -1 is stored as 0xFFFFFFFFFFFFFFFF, which GetID reads back
    // as -1.
    if (uint64_t* key = UInt64KeyColumn(table, this)) {
      WriteColumn(table.GetColumn(0).name, table.GetColumn(0).options, key,
                  static_cast<uint64_t>(static_cast<int64_t>(id)));
    }
  } else if (int* key = IntColumn(table, 0, this)) {
    WriteColumn(table.GetColumn(0).name, table.GetColumn(0).options, key, id);
  }
}

std::vector<CColumnValue> CDBEntity::GetColumnValues() const {
  const CTableDescriptor& table = GetTableDescriptor();
  std::vector<CColumnValue> values;
  values.reserve(table.GetColumnCount());
  // One rowLock_ hold covers the whole pass and keeps string members steady; numeric setters take
  // no row lock, so one number may change between two columns.
  CScopedLock hold(rowLock_);
  for (size_t i = 0; i < table.GetColumnCount(); ++i) {
    const CColumnDescriptor& column = table.GetColumn(i);
    values.emplace_back(column.name, MemberText(column.kind, column.member(const_cast<CDBEntity*>(this))),
                        column.kind);
  }
  return values;
}

void CDBEntity::WriteColumns(CKeyValueData& row) const {
  // Names are lower-cased, matching the lower-cased names Deserialize looks up.
  for (const CColumnValue& value : GetColumnValues()) row.SetValue(StrToLower(value.GetName()), value.GetValue());
}

void CDBEntity::LoadFrom(CKeyValueData& row) {
  const CTableDescriptor& table = GetTableDescriptor();
  // Members are reached by adding the table's offset for this object to its address.
  const std::vector<std::ptrdiff_t>& offsets = table.GetMemberOffsets(this);
  char* const base = reinterpret_cast<char*>(this);
  CScopedLock hold(rowLock_);
  // Holds, per lookup name, where that name sits in row or a negative value. The first columnCount
  // entries are the columns' load names, and those after them are the legacy names in
  // GetLegacyColumn order.
  const std::vector<int>& positions = row.ResolveNames(
      &table, table.GetLookupNameCount(), [&](size_t i) -> const std::string& { return table.GetLookupName(i); });
  const size_t columnCount = table.GetColumnCount();
  auto load = [&](size_t column, int position) {
    // A negative position leaves the member untouched. A name that is found but has no text is
    // loaded as null, which resets the member.
    if (position < 0) return;
    std::string_view text;
    const bool inRow = row.GetText(static_cast<size_t>(position), &text);
    LoadMember(table.GetColumn(column).kind, base + offsets[column], inRow ? &text : nullptr);
  };
  for (size_t i = 0; i < columnCount && i < positions.size(); ++i) load(i, positions[i]);
  // A column the row lacks under its load name, read under its legacy name.
  for (size_t k = 0; k < table.GetLegacyColumnCount() && columnCount + k < positions.size(); ++k) {
    const size_t column = table.GetLegacyColumn(k);
    // Example: with 5 columns and legacy column 2, the legacy name's position is positions[5]. It
    // is used only if positions[2] is negative, so the load name wins when both are present.
    if (positions[column] < 0) load(column, positions[columnCount + k]);
  }
}

void CDBEntity::CopyTo(CDBEntity* target) const {
  // A null target, the row itself, or a row of another table is ignored without notice.
  if (target == nullptr || target == this) return;
  const CTableDescriptor& table = GetTableDescriptor();
  if (&target->GetTableDescriptor() != &table) return;
  // Both row locks, always the lower address first, so two copies in opposite
  // directions cannot wait on each other.
  const bool thisFirst = std::less<const CDBEntity*>()(this, target);
  CScopedLock first(thisFirst ? rowLock_ : target->rowLock_);
  CScopedLock second(thisFirst ? target->rowLock_ : rowLock_);
  CDBEntity* source = const_cast<CDBEntity*>(this);
  for (size_t i = 0; i < table.GetColumnCount(); ++i) {
    const CColumnDescriptor& column = table.GetColumn(i);
    // Members are copied directly, so the target records no changes and raises no notifications.
    CopyMember(column.kind, column.member(source), column.member(target));
  }
  // The hidden row id is not among the columns, so it is copied on its own, unless the table is
  // flagged to keep the target's own id.
  if (table.HasHiddenRowId() && !table.HasFlag(kEntityKeepHiddenRowIdOnCopy)) {
    StoreNumber(table.HiddenRowId(target), LoadNumber<int>(table.HiddenRowId(source)));
  }
}

int CDBEntity::GetStoreNo() const { return storeNo_.load(std::memory_order_relaxed); }

void CDBEntity::SetStoreNo(int storeNo) { storeNo_.store(storeNo, std::memory_order_relaxed); }

// Pairs with the release store in SetDataStore, so a reader that sees the store also sees what was
// written before it was set.
IEntityOwnerStore* CDBEntity::GetDataStore() const { return ownerStore_.load(std::memory_order_acquire); }

void CDBEntity::SetDataStore(IEntityOwnerStore* store) {
  ownerStore_.store(store, std::memory_order_release);
  // A null store clears the owner but leaves the store number unchanged.
  if (store != nullptr) SetStoreNo(store->GetStoreId());
}

std::string CDBEntity::GetDisplayText() const { return std::string(); }

bool CDBEntity::HasInt64ID() const { return GetTableDescriptor().HasInt64Key(); }

uint64_t CDBEntity::GetID64() const {
  const CTableDescriptor& table = GetTableDescriptor();
  if (table.HasInt64Key()) {
    const uint64_t* key = UInt64KeyColumn(table, this);
    return key ? ReadColumn(*key) : 0;
  }
  // Without a 64-bit key the int id is sign-extended: -1 gives 0xFFFFFFFFFFFFFFFF.
  return static_cast<uint64_t>(static_cast<int64_t>(GetID()));
}

void CDBEntity::SetID64(uint64_t id) {
  const CTableDescriptor& table = GetTableDescriptor();
  if (table.HasInt64Key()) {
    if (uint64_t* key = UInt64KeyColumn(table, this)) {
      WriteColumn(table.GetColumn(0).name, table.GetColumn(0).options, key, id);
    }
    return;
  }
  // Only the low 32 bits reach a 32-bit key: 0x100000007 sets 7.
  SetID(static_cast<int>(static_cast<uint32_t>(id)));
}

CDBEntity* CDBEntity::Clone() const {
  // Null when the factory makes nothing for the table name. Otherwise the new row gets every
  // column and, by CopyTo's rule, the hidden row id.
  CDBEntity* copy = CDBEntityFactory::CreateEntity(GetTableName());
  if (copy != nullptr) CopyTo(copy);
  return copy;
}

std::string CDBEntity::GetOriginalValue(const std::string& column) const {
  CScopedLock hold(entityLock_);
  // Gives the value from before the first change since the last ClearChanges. An unchanged column
  // also gives empty text, as does one changed from empty, so IsColumnChanged is what tells these
  // apart.
  auto it = changes_.find(column);
  return it == changes_.end() ? std::string() : it->second;
}

bool CDBEntity::IsColumnChanged(const std::string& column) const {
  CScopedLock hold(entityLock_);
  return changes_.count(column) != 0;
}

bool CDBEntity::HasChanges() const {
  CScopedLock hold(entityLock_);
  return !changes_.empty();
}

void CDBEntity::ClearChanges() {
  CScopedLock hold(entityLock_);
  changes_.clear();
}

void* CDBEntity::GetInterface(const std::string& name) {
  (void)name;
  return nullptr;
}

const char* CDBEntity::GetTypeName() const { return GetTableName(); }

void CDBEntity::Serialize(CSerializationInfo& node) const {
  node.SetName(GetTableName());
  for (const CColumnValue& value : GetColumnValues()) {
    // Empty values are left out of the node.
    if (!value.GetValue().empty()) node.AddValue(value.GetName(), value.GetValue());
  }
}

void CDBEntity::Deserialize(const CSerializationInfo& node) {
  CKeyValueData values;
  for (const CColumnValue& column : GetColumnValues()) {
    std::string name = StrToLower(column.GetName());
    int position = node.IndexOf(name);
    // Only names found in the node go into values; LoadFrom skips any column whose resolved
    // position is negative.
    if (position >= 0) values.SetValue(name, node.GetValueAt(position));
  }
  LoadFrom(values);
}

std::vector<std::string> CDBEntity::GetChangedColumns() const {
  std::vector<std::string> names;
  CScopedLock hold(entityLock_);
  names.reserve(changes_.size());
  for (const auto& entry : changes_) names.push_back(entry.first);
  return names;
}

template <typename T>
void CDBEntity::SetNumberProperty(const char* column, T* member, T value) {
  std::atomic_ref<T> ref(*member);
  if (ref.load(std::memory_order_relaxed) == value) return;  // NaN is never equal
  // The exchange returns the value it replaced, so each of two racing threads storing different
  // values records what it saw; RecordChange keeps only the first text.
  T old = ref.exchange(value, std::memory_order_relaxed);
  if (old == value) return;  // another thread stored the same value first and recorded it
  // The old number becomes text through the same ColumnText that GetColumnValues uses, and the
  // notification goes out after the store.
  RecordChange(column, ColumnText(old));
  RaisePropertyChanged(column);
}

void CDBEntity::SetIntProperty(const char* column, int* member, int value) {
  SetNumberProperty(column, member, value);
}

void CDBEntity::SetUIntProperty(const char* column, uint32_t* member, uint32_t value) {
  SetNumberProperty(column, member, value);
}

void CDBEntity::SetUInt64Property(const char* column, uint64_t* member, uint64_t value) {
  SetNumberProperty(column, member, value);
}

void CDBEntity::SetFloatProperty(const char* column, float* member, float value) {
  SetNumberProperty(column, member, value);
}

void CDBEntity::SetDoubleProperty(const char* column, double* member, double value) {
  SetNumberProperty(column, member, value);
}

void CDBEntity::SetStringProperty(const char* column, std::string* member, const std::string& value) {
  std::string old;
  {
    // The compare and swap happen under rowLock_, so GetColumnValues and CopyTo never see a
    // half-assigned string; the old text is moved out rather than copied.
    CScopedLock hold(rowLock_);
    if (*member == value) return;
    old = std::move(*member);
    *member = value;
  }
  // Recording and notifying happen after the row lock is released, so subscribers run without it
  // held and the two locks are never held together here.
  RecordChange(column, std::move(old));
  RaisePropertyChanged(column);
}

void CDBEntity::RaisePropertyChanged(const char* column) { NotifySubscribers(this, column); }

void CDBEntity::RecordChange(const char* column, std::string oldText) {
  CScopedLock hold(entityLock_);
  // try_emplace keeps the first old text: setting 1, then 2, then 3 leaves "1" recorded until
  // ClearChanges.
  changes_.try_emplace(column, std::move(oldText));
}

int CDBEntity::InitialHiddenRowId(const char* tableName, EntityKeyKind keyKind) {
  // Only tables with a composite key or no key draw a hidden row id, a non-temporary one from the
  // id source keyed by table name; others start at 0.
  if (keyKind != EntityKeyKind::kComposite && keyKind != EntityKeyKind::kNone) return 0;
  return TakeIdFromSource(tableName, false);
}

int CDBEntity::TakeIdFromSource(const char* key, bool temporary) {
  // Draws the next id for key from the CIDCreater instance, passing on whether it is temporary.
  return CIDCreater::GetInstance()->NextID(key, temporary);
}
