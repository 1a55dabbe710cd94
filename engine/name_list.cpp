#include "name_list.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace qarn {

namespace {

template <typename T>
void Grow(T*& block, std::size_t& capacity, std::size_t needed) {
  if (needed <= capacity) return;
  std::size_t next = capacity == 0 ? 4096 : capacity;
  while (next < needed) next *= 2;
  void* grown = std::realloc(block, next * sizeof(T));
  if (grown == nullptr) throw std::bad_alloc();
  block = static_cast<T*>(grown);
  capacity = next;
}

}  // namespace

NameList::~NameList() {
  std::free(chars_);
  std::free(starts_);
}

NameList::NameList(NameList&& other) noexcept { *this = std::move(other); }

NameList& NameList::operator=(NameList&& other) noexcept {
  if (this != &other) {
    std::free(chars_);
    std::free(starts_);
    chars_ = std::exchange(other.chars_, nullptr);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    starts_ = std::exchange(other.starts_, nullptr);
    count_ = std::exchange(other.count_, 0);
    startsCapacity_ = std::exchange(other.startsCapacity_, 0);
  }
  return *this;
}

void NameList::Add(TextView name) {
  Grow(chars_, capacity_, used_ + name.size() + 1);
  Grow(starts_, startsCapacity_, count_ + 1);
  if (!name.empty()) std::memcpy(chars_ + used_, name.data(), name.size() * sizeof(TChar));
  starts_[count_++] = used_;
  used_ += name.size();
  chars_[used_++] = TChar(0);
}

}  // namespace qarn
