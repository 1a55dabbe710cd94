/*
 * Turns a Win32 error code into the system's message and a Status, paired in an OpResult.
 */
#include "win_error.h"

#include <string>

namespace qarn {

Text SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function expects the address of the pointer, hence the cast, and the
  // buffer must go back through LocalFree.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return L"error " + std::to_wstring(error);
  // System messages usually end in a line break, which the loop below strips.
  Text message(buffer, length);
  LocalFree(buffer);
  while (!message.empty() && static_cast<unsigned>(message.back()) <= 0x20) message.pop_back();
  return message;
}

OpResult ResultFromWin32Error(DWORD error) {
  // Codes not listed stay Other; the message still tells them apart.
  Status status = Status::Other;
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: status = Status::AlreadyExists; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: status = Status::NotFound; break;
    case ERROR_NOT_SAME_DEVICE: status = Status::CrossDevice; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: status = Status::AccessDenied; break;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: status = Status::Unsupported; break;
    default: break;
  }
  return {status, SystemMessage(error)};
}

}  // namespace qarn
