/*
 * Builds the per-table name lists from a column array, works out column member offsets once per
 * class, and derives an accessor suffix from a column name. The constructor fills the load names
 * first and the lookup names from them. GetMemberOffsets fills its vector on the first call and
 * returns the same vector after that.
 */
#include "entities/base/TableDescriptor.h"

#include "foundation/StringUtil.h"

CTableDescriptor::CTableDescriptor(const char* tableName, EntityKeyKind keyKind, const char* keyColumnName,
                                   uint32_t flags, const CColumnDescriptor* columns, size_t columnCount,
                                   int* (*hiddenRowId)(CDBEntity* row))
    : tableName_(tableName),
      keyKind_(keyKind),
      keyColumnName_(keyColumnName ? keyColumnName : ""),
      flags_(flags),
      columns_(columns),
      columnCount_(columnCount),
      hiddenRowId_(hiddenRowId) {
  loadNames_.reserve(columnCount);
  for (size_t i = 0; i < columnCount; ++i) {
    const CColumnDescriptor& column = columns[i];
    loadNames_.push_back(column.options.load_name ? std::string(column.options.load_name)
                                                   : StrToLower(column.name));
  }
  // Lookup entry i below columnCount is column i's load name; legacy names follow, and
  // legacyColumns_ maps each one back to its column.
  lookupNames_ = loadNames_;
  for (size_t i = 0; i < columnCount; ++i) {
    if (columns[i].options.legacy_name == nullptr) continue;
    lookupNames_.push_back(columns[i].options.legacy_name);
    legacyColumns_.push_back(i);
  }
}

const std::vector<std::ptrdiff_t>& CTableDescriptor::GetMemberOffsets(CDBEntity* row) const {
  // Only the first caller's row is measured; later calls ignore `row`, and concurrent first calls
  // wait for it.
  std::call_once(offsetsOnce_, [&] {
    memberOffsets_.reserve(columnCount_);
    for (size_t i = 0; i < columnCount_; ++i) {
      memberOffsets_.push_back(static_cast<char*>(columns_[i].member(row)) - reinterpret_cast<char*>(row));
    }
  });
  return memberOffsets_;
}

std::string AccessorSuffixFor(const std::string& columnName) {
  std::string suffix;
  bool partStart = true;
  for (char c : columnName) {
    if (c == '_') {
      partStart = true;
      continue;
    }
    // Only lower-case ASCII letters are raised, and any other byte also ends a part's start:
    // "a_1b" gives "A1b".
    suffix.push_back(partStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    partStart = false;
  }
  return suffix;
}
