#include "dialogs.h"

#include "details_box.h"
#include "test_answers.h"
#include "win32_ui.h"
#include "window_texts.h"

namespace qarn::win32 {
namespace {

struct BoxStyle {
  const wchar_t* title;
  UINT flags;
};

BoxStyle StyleOf(window::BoxKind kind) {
  switch (kind) {
    case window::BoxKind::Confirmation:
      return {L"Confirm", MB_YESNO | MB_ICONQUESTION};
    case window::BoxKind::Warning:
      return {L"Warning", MB_OK | MB_ICONWARNING};
    case window::BoxKind::Information:
      return {L"Information", MB_OK | MB_ICONINFORMATION};
    case window::BoxKind::Error:
      return {L"Error", MB_OK | MB_ICONERROR};
  }
  // Reached only by a value outside the four kinds, which gets an untitled box with OK.
  return {L"", MB_OK};
}

/// The controls break lines at "\r\n". The core's ShownBoxText and
/// ShownBoxDetails have made the program's line breaks single line feeds and
/// shown the control characters of names as escapes: a line feed in a
/// folder's name would break the question there too.
std::wstring WithCrLf(const std::wstring& text) {
  std::wstring shown;
  shown.reserve(text.size() + text.size() / 16);
  for (const wchar_t c : text) {
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  return shown;
}

/// A box with the given title, text and flags; through the test's answers
/// where a test set them up.
int Box(HWND owner, const wchar_t* title, const std::wstring& text, const std::wstring& details,
        UINT flags) {
  if (TestAnswers* answers = TestAnswers::Get()) {
    const bool question = (flags & MB_YESNO) != 0;
    const std::wstring answer = answers->Next().value_or(question ? L"No" : L"Ok");
    answers->Record(title, details.empty() ? text : text + L'\t' + details, answer);
    return answer == L"Yes" ? IDYES : question ? IDNO : IDOK;
  }
  const std::wstring shown = WithCrLf(window::ShownBoxText(text));
  if (details.empty()) return MessageBoxW(owner, shown.c_str(), title, flags | MB_APPLMODAL);
  // MessageBoxW would grow with the details past the screen.
  return ShowDetailsBox(owner, title, shown, WithCrLf(window::ShownBoxDetails(details)), flags);
}

}  // namespace

window::Answer ShowMessageBox(HWND owner, window::BoxKind kind, const std::wstring& text,
                              const std::wstring& details) {
  const BoxStyle style = StyleOf(kind);
  switch (Box(owner, style.title, text, details, style.flags)) {
    case IDYES:
      return window::Answer::Yes;
    case IDOK:
      return window::Answer::Ok;
    // Any result other than Yes or OK counts as No, so a box that could not be shown confirms
    // nothing.
    default:
      return window::Answer::No;
  }
}

void ShowStandardErrorBox(HWND owner, const std::wstring& text, const std::wstring& details) {
  Box(owner, L"Quarrin", text, details, MB_OK | MB_ICONERROR);
}

std::optional<std::wstring> AskSettingsFile(HWND owner, window::FileDialogKind kind,
                                            std::wstring& proposed) {
  const bool save = kind == window::FileDialogKind::Save;
  const wchar_t* title = save ? L"Save Settings" : L"Open settings";
  if (TestAnswers* answers = TestAnswers::Get()) {
    const std::wstring answer = answers->Next().value_or(L"");
    answers->Record(title, proposed, answer);
    // An empty answer, or none queued, stands for Cancel and leaves the proposal untouched.
    if (answer.empty()) return std::nullopt;
    proposed = answer;
    return answer;
  }
  // Filters are pairs of texts ended by an empty one.
  static constexpr wchar_t kSaveFilter[] = L"Ini Files (*.ini)\0*.ini\0";
  static constexpr wchar_t kOpenFilter[] = L"Ini files (*.ini)\0*.ini\0";
  std::wstring file = proposed;
  // The dialog reads the proposal from this buffer and writes the chosen path over it. The zeros
  // added here end the proposal and leave room for a long path.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = save ? kSaveFilter : kOpenFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = L"ini";
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  // The proposal changes only after a choice, so a cancelled dialog offers the same file next
  // time.
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::nullopt;
  // Cuts the padding off at the first zero; otherwise the string would keep all 32768 characters.
  file.resize(wcslen(file.c_str()));
  proposed = file;
  return file;
}

}  // namespace qarn::win32
