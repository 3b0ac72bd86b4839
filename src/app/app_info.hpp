#pragma once
// Built-in application metadata. The identifier names the per-user data folder.

namespace tavrel::app_info {

inline constexpr const char* kProductName = "Tavrel";
inline constexpr const char* kVersion = "0.6.15";
inline constexpr const char* kIdentifier = "app.tavrel.desktop";
inline constexpr const char* kMainWindowLabel = "main";

// Product web site (update check, links) and feedback service. Build settings: the build
// passes TAVREL_PRODUCT_SITE / TAVREL_FEEDBACK_SERVICE; tests point them at local servers.
#ifndef TAVREL_PRODUCT_SITE
#define TAVREL_PRODUCT_SITE "https://tavrel.app"
#endif
#ifndef TAVREL_FEEDBACK_SERVICE
#define TAVREL_FEEDBACK_SERVICE "https://feedback.tavrel.app"
#endif
inline constexpr const char* kProductSite = TAVREL_PRODUCT_SITE;
inline constexpr const char* kFeedbackService = TAVREL_FEEDBACK_SERVICE;

}  // namespace tavrel::app_info
