#pragma once

// The product's fixed names and addresses, in one place.
inline constexpr const char* ApplicationTitle = "Pellora";
// Named in the last line of StandardErrorBox.
inline constexpr const char* SupportAddress = "support@pellora.example";
// Opened by the web-site command and offered as the test WAP push's link.
inline constexpr const char* WebSiteAddress = "https://www.pellora.example/";
