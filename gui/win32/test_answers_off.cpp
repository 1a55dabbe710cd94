// A build without tests answers nothing on the user's behalf.
#include "test_answers.h"

namespace qarn::win32 {

std::wstring WindowStateKey() { return L"Software\\Quarrin\\QarnG"; }

TestAnswers* TestAnswers::Get() { return nullptr; }

std::optional<std::wstring> TestAnswers::Next() { return std::nullopt; }

void TestAnswers::Record(const std::wstring&, const std::wstring&, const std::wstring&) {}

}  // namespace qarn::win32
