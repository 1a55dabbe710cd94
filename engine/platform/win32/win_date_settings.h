// The date settings from a Windows locale.
#pragma once

#include <functional>

#include "date_settings.h"
#include "win32_api.h"

namespace qarn {

/// Settings from the values a locale gives for LOCALE_SSHORTDATE, LOCALE_SDATE
/// and the month and day names; `read` answers empty for a missing value.
DateSettings DateSettingsFromLocale(const std::function<Text(LCTYPE)>& read);

/// Settings of a named locale (such as L"de-DE"), or of the user's own
/// regional settings, with any customisation, for LOCALE_NAME_USER_DEFAULT.
DateSettings LoadDateSettingsFor(const wchar_t* localeName);

}  // namespace qarn
