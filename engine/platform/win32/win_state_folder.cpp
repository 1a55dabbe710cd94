/*
 * Builds the state folder's path from LOCALAPPDATA, asking again with a larger buffer when the
 * value outgrows MAX_PATH; it creates nothing.
 */
#include "win_state_folder.h"

#include "win32_api.h"

namespace qarn {

std::wstring StateFolder() {
  std::wstring base(MAX_PATH, L'\0');
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), MAX_PATH);
  if (length > MAX_PATH) {
    base.resize(length);
    length = GetEnvironmentVariableW(L"LOCALAPPDATA", base.data(), length);
  }
  if (length == 0) return {};
  base.resize(length);
  return base + L"\\Quarrin";
}

}  // namespace qarn
