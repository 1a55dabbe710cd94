/*
 * Packs names end to end in one block, each closed by a NUL, and keeps their start offsets in a
 * second. The first name added with a kind creates two parallel blocks for kinds and file numbers;
 * from then on plain additions take that path too, so one index serves all.
 */
#include "name_list.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace qarn {

namespace {

// Doubles from 4096 elements until the need fits, so 10000 gives 16384. T must be trivially
// copyable, as realloc moves raw bytes.
template <typename T>
void Grow(T*& block, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return;
  std::size_t next = capacity == 0 ? 4096 : capacity;
  while (next < needed) next *= 2;
  void* grown = std::realloc(block, next * sizeof(T));
  // A failed realloc leaves the old block allocated, and block and capacity still describe it.
  if (grown == nullptr) throw std::bad_alloc();
  block = static_cast<T*>(grown);
  capacity = next;
}

}  // namespace

NameList::~NameList() {
  std::free(chars_);
  std::free(starts_);
  std::free(kinds_);
  std::free(numbers_);
}

// The null member defaults make the frees in the assignment do nothing here.
NameList::NameList(NameList&& other) noexcept { *this = std::move(other); }

NameList& NameList::operator=(NameList&& other) noexcept {
  if (this != &other) {
    std::free(chars_);
    std::free(starts_);
    std::free(kinds_);
    std::free(numbers_);
    chars_ = std::exchange(other.chars_, nullptr);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    starts_ = std::exchange(other.starts_, nullptr);
    count_ = std::exchange(other.count_, 0);
    startsCapacity_ = std::exchange(other.startsCapacity_, 0);
    kinds_ = std::exchange(other.kinds_, nullptr);
    numbers_ = std::exchange(other.numbers_, nullptr);
  }
  return *this;
}

void NameList::Add(TextView name) {
  if (kinds_ != nullptr) {
    Add(name, ListedKind::Unknown, 0);
    return;
  }
  AddName(name);
}

void NameList::AddName(TextView name) {
  // Growing both blocks before writing leaves the names unchanged if either call throws.
  Grow(chars_, capacity_, used_ + name.size() + 1);
  Grow(starts_, startsCapacity_, count_ + 1);
  if (!name.empty()) std::memcpy(chars_ + used_, name.data(), name.size() * sizeof(TChar));
  starts_[count_++] = used_;
  used_ += name.size();
  chars_[used_++] = TChar(0);
}

void NameList::Add(TextView name, ListedKind kind, std::uint64_t fileNumber) {
  const bool fresh = kinds_ == nullptr;
  // Must be read before AddName, which may raise startsCapacity_.
  const std::size_t before = fresh ? 0 : startsCapacity_;
  AddName(name);
  // The kinds and numbers grow with the starts; names added before the
  // first with a kind are of unknown kind.
  if (fresh || startsCapacity_ != before) {
    std::size_t kindsCapacity = before;
    std::size_t numbersCapacity = before;
    Grow(kinds_, kindsCapacity, startsCapacity_);
    Grow(numbers_, numbersCapacity, startsCapacity_);
  }
  if (fresh) {
    // count_ already includes the new name, so the loop stops one short of it.
    for (std::size_t i = 0; i + 1 < count_; ++i) {
      kinds_[i] = ListedKind::Unknown;
      numbers_[i] = 0;
    }
  }
  kinds_[count_ - 1] = kind;
  numbers_[count_ - 1] = fileNumber;
}

}  // namespace qarn
