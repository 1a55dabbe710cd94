/*
 * Appends a fixed subfolder to one variable's value, giving an empty result when it is unset or
 * empty.
 */
#include "user_state_folder.h"
#include "win32_api.h"

namespace qarn {

Text StateFolderFrom(const VariableLookup& variable) {
  const std::optional<Text> base = variable(L"LOCALAPPDATA");
  if (!base || base->empty()) return {};
  return *base + L"\\Quarrin";
}

Text UserStateFolder() {
  return StateFolderFrom([](const wchar_t* name) -> std::optional<Text> {
    Text value(MAX_PATH, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), MAX_PATH);
    // A result above the buffer size is the size needed, terminator included: 300 characters give
    // 301, then 300.
    if (length > MAX_PATH) {
      value.resize(length);
      length = GetEnvironmentVariableW(name, value.data(), length);
    }
    if (length == 0) return std::nullopt;
    value.resize(length);
    return value;
  });
}

}  // namespace qarn
