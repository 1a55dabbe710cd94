#include "win_long_path.h"

#include "win32_api.h"

namespace qarn {

namespace {

constexpr TextView kLongPrefix = L"\\\\?\\";
constexpr TextView kDevicePrefix = L"\\\\.\\";

bool IsSeparator(TChar c) { return c == L'\\' || c == L'/'; }

// Empty when Windows gives no full path for it.
Text FullPathOf(const Text& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return Text();
  Text full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(length < size ? length : 0);
  return full;
}

Text LongForm(const Text& path) {
  if (path.starts_with(kLongPrefix) || path.starts_with(kDevicePrefix)) return path;
  if (path.starts_with(L"\\\\")) return Text(L"\\\\?\\UNC\\").append(path, 2);
  if (path.size() >= 2 && path[1] == L':') return Text(kLongPrefix).append(path);
  return path;
}

}  // namespace

LongPaths::LongPaths(const Text& folder) {
  root_ = FullPathOf(folder);
  // Without a full path the folder is taken as given, as Win32 reads it.
  if (root_.empty()) root_ = folder;
  while (!root_.empty() && IsSeparator(root_.back())) root_.pop_back();
  root_ += L'\\';
  longRoot_ = LongForm(root_);
}

Text LongPaths::Key(TextView relative) const {
  if (relative.empty()) return longRoot_;
  const Text joined = Text(root_).append(relative);
  const Text full = FullPathOf(joined);
  if (full.empty()) return joined;
  Text read = full;
  while (!read.empty() && IsSeparator(read.back())) read.pop_back();
  read += L'\\';
  if (!read.starts_with(root_)) return full;
  Text path = Text(longRoot_).append(read, root_.size());
  // The folder itself keeps its backslash, a subfolder none.
  if (path.size() > longRoot_.size()) path.pop_back();
  return path;
}

Text LongPaths::Name(TextView relative) const {
  std::size_t cut = relative.size();
  while (cut > 0 && !IsSeparator(relative[cut - 1])) --cut;
  const TextView name = relative.substr(cut);
  // "." and ".." are steps of a path, which the prefix would not take.
  if (name == L"." || name == L"..") return Key(relative);
  if (cut == 0) return Text(longRoot_).append(name);
  Text path = Key(relative.substr(0, cut - 1));
  if (!IsSeparator(path.back())) path += L'\\';
  return path.append(name);
}

}  // namespace qarn
