#pragma once

#include <QString>

// The product's fixed names and addresses, in one place.
inline constexpr const char* ApplicationTitle = "Pellora";
// Named in the last line of StandardErrorBox.
inline constexpr const char* SupportAddress = "support@pellora.example";
// Opened by the web-site command and offered as the test WAP push's link.
inline constexpr const char* WebSiteAddress = "https://www.pellora.example/";

// The application title as text: the main window's caption, the tray text,
// the root of the settings and the title of every message box that names no
// other.
QString AppTitle();
