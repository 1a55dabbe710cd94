// The names of a folder's entries, packed into one buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace qarn {

/// What a listing tells of an entry's kind, where it tells anything: a
/// regular file, or something else (a folder, a link, a device...). A file
/// the run would leave for its status (EntryInfo::system) is no `File`: the
/// run moves a `File` on the listing's word alone.
enum class ListedKind : std::uint8_t { Unknown, File, Other };

/// A listing of a million names costs two growing blocks instead of a
/// million allocations. The blocks grow with realloc, which moves large
/// blocks by remapping pages rather than copying them, so the peak memory of
/// a listing stays close to the size of its names.
class NameList {
 public:
  NameList() = default;
  ~NameList();
  NameList(NameList&& other) noexcept;
  NameList& operator=(NameList&& other) noexcept;
  NameList(const NameList&) = delete;
  NameList& operator=(const NameList&) = delete;

  /// Appends a name; throws std::bad_alloc when memory runs out, so that a
  /// listing is never silently cut short.
  void Add(TextView name);
  /// Appends a name with what the listing told of it: its kind and its file
  /// number. Lists that are given these keep them for every name.
  void Add(TextView name, ListedKind kind, std::uint64_t fileNumber);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// The name at `index`. A NUL follows it in memory, so its data() can be
  /// handed to calls that take a terminated string.
  ListedKind KindOf(std::size_t index) const {
    return kinds_ != nullptr ? kinds_[index] : ListedKind::Unknown;
  }
  std::uint64_t FileNumberOf(std::size_t index) const {
    return numbers_ != nullptr ? numbers_[index] : 0;
  }

  TextView operator[](std::size_t index) const {
    const std::size_t begin = starts_[index];
    const std::size_t end = index + 1 < count_ ? starts_[index + 1] - 1 : used_ - 1;
    return TextView(chars_ + begin, end - begin);
  }

 private:
  void AddName(TextView name);

  TChar* chars_ = nullptr;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::size_t* starts_ = nullptr;
  std::size_t count_ = 0;
  std::size_t startsCapacity_ = 0;
  // Only where the listing tells them; as many as the starts' capacity.
  ListedKind* kinds_ = nullptr;
  std::uint64_t* numbers_ = nullptr;
};

}  // namespace qarn
