/*
 * Implements an int map and an int list that keep .NET-style counters and growth steps beside
 * their data. The map appends entries to one vector in insertion order and finds them through a
 * second vector, sorted by key, that holds their positions. Set and Add move the counters as they
 * go, while the Restore functions take over decoded counters and raise a size too small for the
 * contents.
 */
#include "persistence/save_record.h"

#include <algorithm>
#include <array>

namespace offroad {
namespace {

// The hash-table sizes a .NET Dictionary grows through.
constexpr std::array<int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,
    107,     131,     163,     197,     239,     293,     353,     431,     521,     631,     761,
    919,     1103,    1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,
    7013,    8419,    10103,   12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,
    52361,   62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,  324449,
    389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263, 1674319, 2009191, 2411033,
    2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(int64_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  // The divisor is 64-bit, so d * d cannot overflow for the int32-sized candidates tested here.
  for (int64_t d = 3; d * d <= n; d += 2)
    if (n % d == 0) return false;
  return true;
}

// Smallest table entry not below min; past the table, the first odd prime from min upwards, capped
// at INT32_MAX. A min of 6 gives 7.
int32_t GetPrime(int64_t min) {
  for (int32_t p : kPrimes)
    if (p >= min) return p;
  for (int64_t n = min | 1; n < INT32_MAX; n += 2)
    if (IsPrime(n)) return static_cast<int32_t>(n);
  return INT32_MAX;
}

// Size after adding `count` entries one by one to a fresh dictionary.
int32_t HashSizeFor(std::size_t count) {
  if (count == 0) return 0;
  // Replays the growth: for 20 entries the size goes 3, 7, 17, 37 and stops there.
  int64_t size = GetPrime(0);
  while (static_cast<int64_t>(count) > size) size = GetPrime(2 * size);
  return static_cast<int32_t>(size);
}

}  // namespace

namespace {

auto KeyLess = [](const std::pair<int32_t, uint32_t>& e, int32_t key) { return e.first < key; };

}  // namespace

void IntDictionary::Set(int32_t key, int32_t value) {
  ++version_;
  auto it = std::lower_bound(index_.begin(), index_.end(), key, KeyLess);
  if (it != index_.end() && it->first == key) {
    entries_[it->second].second = value;
    return;
  }
  if (hashSize_ == 0) hashSize_ = GetPrime(0);
  // Grows before the append, so the size stays at least the entry count: a fourth key raises 3 to
  // 7. Overwriting returns earlier and does not resize.
  if (static_cast<int64_t>(entries_.size()) == hashSize_) hashSize_ = GetPrime(2 * static_cast<int64_t>(hashSize_));
  // The index takes the position the entry is about to get, so this must come before the append.
  index_.insert(it, {key, static_cast<uint32_t>(entries_.size())});
  entries_.emplace_back(key, value);
}

// The pointer reaches into entries_, so a later Set that adds a key may invalidate it.
const int32_t* IntDictionary::Find(int32_t key) const {
  auto it = std::lower_bound(index_.begin(), index_.end(), key, KeyLess);
  return it == index_.end() || it->first != key ? nullptr : &entries_[it->second].second;
}

std::optional<IntDictionary> IntDictionary::Restore(int32_t version, int32_t hashSize,
                                                    std::vector<Entry> entries) {
  IntDictionary d;
  d.index_.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) d.index_[i] = {entries[i].first, static_cast<uint32_t>(i)};
  // Sorting brings equal keys together, so comparing neighbours is enough to find a repeat.
  std::sort(d.index_.begin(), d.index_.end());
  auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
  if (std::adjacent_find(d.index_.begin(), d.index_.end(), sameKey) != d.index_.end()) return std::nullopt;
  d.entries_ = std::move(entries);
  d.version_ = version;
  d.hashSize_ = std::max(hashSize, 0);
  if (static_cast<int64_t>(d.entries_.size()) > d.hashSize_) d.hashSize_ = HashSizeFor(d.entries_.size());
  return d;
}

IntList::IntList(std::initializer_list<int32_t> values) {
  // Going through Add sets the counters too: three values leave capacity 4 and version 3.
  for (int32_t v : values) Add(v);
}

void IntList::Add(int32_t value) {
  if (static_cast<int64_t>(items_.size()) == capacity_) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
  items_.push_back(value);
  ++version_;
}

bool IntList::Remove(int32_t value) {
  auto it = std::find(items_.begin(), items_.end(), value);
  if (it == items_.end()) return false;
  RemoveAt(static_cast<std::size_t>(it - items_.begin()));
  return true;
}

void IntList::RemoveAt(std::size_t index) {
  if (index >= items_.size()) return;
  // Capacity stays as it was; an index out of range returned above without counting as a change.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  ++version_;
}

bool IntList::Contains(int32_t value) const {
  return std::find(items_.begin(), items_.end(), value) != items_.end();
}

IntList IntList::Restore(std::vector<int32_t> values, int32_t capacity, int32_t version) {
  IntList l;
  l.items_ = std::move(values);
  l.capacity_ = std::max(capacity, static_cast<int32_t>(l.items_.size()));
  l.version_ = version;
  return l;
}

}  // namespace offroad
