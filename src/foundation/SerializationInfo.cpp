/*
 * Keeps a node's values as (name, text) pairs in the order added and finds the first value under a
 * name by scanning when the node holds at most kScanLimit values, otherwise through first_index_,
 * an open-addressing table of positions + 1 that IndexValues updates after each append. The number
 * adders format their text and pass it on through AddValue and TakeValue, while the typed getters
 * parse the text IndexOf finds, clamping or falling back instead of failing. A node owns its first
 * child, and the first node of a sibling chain owns every node after it.
 */
#include "foundation/SerializationInfo.h"

#include <bit>
#include <charconv>
#include <limits>

#include "foundation/StringUtil.h"
#include "platform/LargeBlocks.h"

namespace {

const std::string& EmptyText() {
  // Leaked on purpose so the references that GetValue and GetValueAt return stay valid even during
  // static destruction.
  static const std::string* empty = new std::string();  // never destroyed
  return *empty;
}

std::string_view SkipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  return text.substr(i);
}

// strtoll-like: blanks, an optional sign, digits; clamped to [low, high].
int64_t LeadingInteger(std::string_view text, int64_t low, int64_t high) {
  text = SkipBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Accumulate towards the sign's limit so that the most negative value fits.
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    int digit = c - '0';
    if (negative) {
      // (low + digit) / 10 truncates toward zero, e.g. with low = INT32_MIN, value -214748364 and
      // digit 9 the bound is -214748363, so "-2147483649" returns low, while digit 8 still fits
      // and gives exactly -2147483648.
      if (value < (low + digit) / 10) return low;
      value = value * 10 - digit;
    } else {
      // E.g. "2147483648" against INT32_MAX: value 214748364 exceeds (2147483647 - 8) / 10 =
      // 214748363, so it returns high.
      if (value > (high - digit) / 10) return high;
      value = value * 10 + digit;
    }
  }
  // Stops at the first non-digit ("12abc" gives 12); no digits at all gives 0.
  return value;
}

}  // namespace

CSerializationInfo::~CSerializationInfo() {
  delete first_child_;
  // Only a chain head walks the chain; the nodes it deletes have a previous_, so each frees just
  // its children and deletion never recurses along a chain.
  if (previous_ == nullptr) {
    CSerializationInfo* node = next_;
    while (node) {
      CSerializationInfo* after = node->next_;
      delete node;  // not a chain head: frees only its own children
      node = after;
    }
  }
}

void CSerializationInfo::AddValue(std::string_view name, std::string_view text) {
  TakeValue(std::string(name), std::string(text));
}

void CSerializationInfo::TakeValue(std::string name, std::string text) {
  values_.emplace_back(std::move(name), std::move(text));
  // The capacity as room sizes a rebuilt table for the values the vector already has space for,
  // e.g. the 17th value with capacity 32 gives bit_ceil(66) = 128 slots.
  IndexValues(values_.size() - 1, values_.capacity());
}

void CSerializationInfo::TakeValues(std::vector<Value> values) {
  const size_t from = values_.size();
  // An empty node takes the whole vector without copying its strings.
  if (from == 0) {
    values_ = std::move(values);
  } else {
    values_.insert(values_.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  }
  IndexValues(from, values_.size());
}

namespace {

size_t NameSlot(std::string_view name, size_t slots) { return std::hash<std::string_view>()(name) & (slots - 1); }

}  // namespace

void CSerializationInfo::IndexValues(size_t from, size_t room) {
  // Up to kScanLimit values IndexOf scans, so no table is kept.
  if (values_.size() <= kScanLimit) return;
  // True on the first build (empty table) or when fewer than two slots per value remain, which
  // keeps the table at most half full so probing always reaches a free slot.
  if (first_index_.size() < 2 * values_.size()) {
    // Crossing the limit, or the table half full: every value again, in
    // order (first positions win), into a table sized for the room the
    // caller expects, so that values reserved ahead need no rebuild.
    const size_t slots = std::bit_ceil(2 * std::max(room, values_.size()) + 2);
    // Swapping with an empty vector frees the old table, so reserve gets a fresh block that can be
    // advised before assign writes its zeros.
    std::vector<int>().swap(first_index_);
    first_index_.reserve(slots);
    platform::AdviseLargeBlock(first_index_.data(), slots * sizeof(int));
    first_index_.assign(slots, 0);
    // The old table is gone, so every value is entered again.
    from = 0;
  }
  // The slots of the next values are looked up ahead of their entry, so that
  // a large table's cache misses overlap instead of following each other.
  constexpr size_t kAhead = 16;
  size_t home[kAhead];
  const size_t count = values_.size();
  const size_t mask = first_index_.size() - 1;
  auto look_ahead = [&](size_t i) {
    const size_t slot = NameSlot(values_[i].first, first_index_.size());
    __builtin_prefetch(&first_index_[slot]);
    home[i % kAhead] = slot;
  };
  // Fills the first kAhead cells of the ring home; cell i % kAhead is read for value i before
  // look_ahead(i + kAhead) overwrites it.
  for (size_t i = from; i < count && i < from + kAhead; ++i) look_ahead(i);
  for (size_t i = from; i < count; ++i) {
    size_t slot = home[i % kAhead];
    if (i + kAhead < count) look_ahead(i + kAhead);
    const std::string& name = values_[i].first;
    // Linear probing; mask works because the slot count is a power of two.
    for (;; slot = (slot + 1) & mask) {
      int& entry = first_index_[slot];
      if (entry == 0) {
        entry = static_cast<int>(i) + 1;
        break;
      }
      // A repeated name is not entered, so its entry keeps pointing at the first position and the
      // getters see the first value.
      if (values_[static_cast<size_t>(entry - 1)].first == name) break;  // an earlier value has the name
    }
  }
}

void CSerializationInfo::AddInt(std::string_view name, int32_t value) {
  // 11 characters at most for a 32-bit integer, 20 for a 64-bit one, so these buffers cannot run
  // short.
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  AddValue(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void CSerializationInfo::AddUInt(std::string_view name, uint32_t value) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  AddValue(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void CSerializationInfo::AddInt64(std::string_view name, int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  AddValue(name, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

void CSerializationInfo::AddDouble(std::string_view name, double value) {
  AddValue(name, StrFormat("%f", value));
}

void CSerializationInfo::AddFloat(std::string_view name, float value) {
  AddValue(name, StrFormat("%g", static_cast<double>(value)));
}

int CSerializationInfo::IndexOf(std::string_view name) const {
  if (values_.size() <= kScanLimit) {
    for (size_t i = 0; i < values_.size(); ++i) {
      if (values_[i].first == name) return static_cast<int>(i);
    }
    return -1;
  }
  const size_t mask = first_index_.size() - 1;
  // Probing stops at a free slot; since IndexValues enters values in order, the match found is the
  // earliest position.
  for (size_t slot = NameSlot(name, first_index_.size());; slot = (slot + 1) & mask) {
    const int entry = first_index_[slot];
    if (entry == 0) return -1;
    if (values_[static_cast<size_t>(entry - 1)].first == name) return entry - 1;
  }
}

const std::string& CSerializationInfo::GetValue(std::string_view name) const {
  return GetValueAt(IndexOf(name));
}

std::string CSerializationInfo::GetValue(std::string_view name, std::string_view fallback) const {
  int position = IndexOf(name);
  return position < 0 ? std::string(fallback) : values_[static_cast<size_t>(position)].second;
}

int32_t CSerializationInfo::GetInt(std::string_view name) const {
  return static_cast<int32_t>(LeadingInteger(GetValue(name), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

int64_t CSerializationInfo::GetInt64(std::string_view name) const {
  return LeadingInteger(GetValue(name), std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max());
}

double CSerializationInfo::GetFloat(std::string_view name, double fallback) const {
  int position = IndexOf(name);
  if (position < 0) return fallback;
  std::string_view text = SkipBlanks(values_[static_cast<size_t>(position)].second);
  // from_chars accepts neither leading blanks nor '+', so both are removed first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow; atof gives infinity or 0.
    bool negative = !text.empty() && text[0] == '-';
    size_t e = text.find_first_of("eE");
    // E.g. "1e999" gives infinity and "-1e-999" gives -0.0.
    bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) value = -value;
  } else if (result.ec != std::errc()) {
    value = 0;
  }
  return value;
}

// Only "1" is true; "true" or "2" read as false.
bool CSerializationInfo::GetBool(std::string_view name) const { return GetValue(name) == "1"; }

const std::string& CSerializationInfo::GetValueAt(int position) const {
  // Also turns IndexOf's -1 into "".
  if (position < 0 || static_cast<size_t>(position) >= values_.size()) return EmptyText();
  return values_[static_cast<size_t>(position)].second;
}

CSerializationInfo* CSerializationInfo::GetOrAddChild() {
  // A node has one first child, so later calls return the same node and further items go through
  // AppendSibling.
  if (!first_child_) {
    first_child_ = new CSerializationInfo();
    first_child_->parent_ = this;
    first_child_->depth_ = depth_ + 1;
  }
  return first_child_;
}

CSerializationInfo* CSerializationInfo::AppendSibling() {
  // E.g. head A: A→AppendSibling makes B (A.tail_ = B), again makes C after B (A.tail_ = C), so
  // growing through the head costs no walk.
  CSerializationInfo* after = this;
  if (next_) {
    after = tail_;
    if (!after) {
      // Nothing was appended through this node yet: its chain's end.
      after = this;
      while (after->next_) after = after->next_;
    }
  }
  auto* node = new CSerializationInfo();
  node->parent_ = parent_;
  node->depth_ = depth_;
  node->previous_ = after;
  node->next_ = after->next_;
  if (after->next_) after->next_->previous_ = node;
  after->next_ = node;
  tail_ = node;
  return node;
}

const CSerializationInfo* FindListChild(const CSerializationInfo& node, std::string_view name) {
  const CSerializationInfo* first = node.GetFirstChild();
  // Only the first child is checked, with names compared without regard to case.
  return first && StrEqualNoCase(first->GetName(), name) ? first : nullptr;
}
