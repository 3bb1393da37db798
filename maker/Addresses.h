// The addresses the maker opens. The build sets them (LMV_WEB_SITE,
// LMV_SUPPORT_MAIL, LMV_UPDATE_URL, LMV_DOWNLOAD_URL; the README says how a
// release gives its own); the program and its tests read them only here.
#pragma once

namespace lmv {

// The web site, opened from the help menu, the toolbar and the about box.
inline constexpr const wchar_t* kWebSite = L"" LMV_WEB_SITE;
// The support mail, opened as a "mailto:" address.
inline constexpr const wchar_t* kSupportMail = L"" LMV_SUPPORT_MAIL;
// The update check reads this file (https only) ...
inline constexpr const wchar_t* kUpdateFileUrl = L"" LMV_UPDATE_URL;
// ... and offers this download when it names a newer release.
inline constexpr const wchar_t* kDownloadUrl = L"" LMV_DOWNLOAD_URL;

}  // namespace lmv
