/*
 * Answers the window's prompts from a text file used as a queue and logs each exchange. Get builds
 * the single object on its first call, or yields nullptr when no answers file is named. Next
 * re-reads the whole file each time and writes back what follows the first line, so the position
 * lives in the file and not in memory. Record appends to the log through a handle opened for that
 * one record.
 */
#include "test_answers.h"

#include <memory>
#include <string_view>

#include "win32_ui.h"

namespace qarn::win32 {
namespace {

struct HandleCloser {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
using FileHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

FileHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
  const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; turning it into
  // nullptr lets callers test the holder and keeps CloseHandle off it.
  return FileHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

std::string ReadAll(const std::wstring& path) {
  std::string bytes;
  const FileHandle file = Open(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}

void Write(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring FromUtf8(std::string_view bytes) {
  std::wstring text(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                          static_cast<int>(text.size()))));
  return text;
}

std::string ToUtf8(std::wstring_view text) {
  // Three bytes per UTF-16 unit always suffice: a surrogate pair takes four bytes and has six
  // reserved.
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr)));
  return bytes;
}

std::wstring Variable(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

}  // namespace

std::wstring WindowStateKey() {
  wchar_t key[512] = L"";
  const DWORD length = GetEnvironmentVariableW(L"QARNG_TEST_STATE_KEY", key, 512);
  // A value too long for the buffer returns the size it needs, 512 or more, so it falls back to
  // the default key as an unset one does.
  return length > 0 && length < 512 ? std::wstring(key, length) : L"Software\\Quarrin\\QarnG";
}

TestAnswers::TestAnswers(std::wstring answers, std::wstring log)
    : answers_(std::move(answers)), log_(std::move(log)) {}

TestAnswers* TestAnswers::Get() {
  static const std::unique_ptr<TestAnswers> answers = []() -> std::unique_ptr<TestAnswers> {
    std::wstring file = Variable(L"QARNG_TEST_ANSWERS");
    if (file.empty()) return nullptr;
    return std::unique_ptr<TestAnswers>(
        new TestAnswers(std::move(file), Variable(L"QARNG_TEST_LOG")));
  }();
  return answers.get();
}

// "Yes\r\nNo" returns "Yes" and leaves "No"; a leading blank line returns an empty string, not
// nullopt.
std::optional<std::wstring> TestAnswers::Next() {
  const std::string bytes = ReadAll(answers_);
  if (bytes.empty()) return std::nullopt;
  const std::size_t end = bytes.find('\n');
  std::string_view line = std::string_view(bytes).substr(0, end);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string rest = end == std::string::npos ? std::string() : bytes.substr(end + 1);
  if (const FileHandle file = Open(answers_, GENERIC_WRITE, CREATE_ALWAYS)) Write(file.get(), rest);
  return FromUtf8(line);
}

void TestAnswers::Record(const std::wstring& title, const std::wstring& text,
                         const std::wstring& answer) {
  if (log_.empty()) return;
  // With append access alone, every write lands at the end of the file.
  const FileHandle file = Open(log_, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (!file) return;
  Write(file.get(), ToUtf8(title + L'\t' + text + L'\t' + answer) + '\0');
}

}  // namespace qarn::win32
