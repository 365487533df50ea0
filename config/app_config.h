// The application's compiled-in configuration: product, version, identifier
// and the one window. Fixed at build time; nothing is read at run time.
#pragma once

#include <string_view>

namespace brindlet::config {

inline constexpr std::string_view productName = "Brindlet";
inline constexpr std::string_view version = "0.1.2";
// Names the per-user configuration folder that holds settings.json and the
// data folder that keeps the work for after a crash; it must stay the same
// in every release or users lose their settings.
inline constexpr std::string_view appIdentifier = "org.brindlet.editor";
// The lower-case product word, used where a plain package name is wanted.
inline constexpr std::string_view packageName = "brindlet";

// The page's origin: a scheme of our own served from the asset store.
inline constexpr std::string_view pageScheme = "brindlet";
inline constexpr std::string_view pageOrigin = "brindlet://app";

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  double width;
  double height;
  std::string_view startPage;
  bool resizable;
};

inline constexpr WindowConfig mainWindow{
    .label = "main",
    .title = productName,
    .width = 1280,
    .height = 860,
    .startPage = "brindlet://app/index.html",
    .resizable = true,
};

}  // namespace brindlet::config
