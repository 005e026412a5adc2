#pragma once
#include "config/version.hpp"
#include "shell/context.hpp"

namespace app_lib::config {

inline constexpr const char* kProductName = "Lumora";
inline constexpr const char* kIdentifier = "com.torvinkestly.lumora";
inline constexpr const char* kUpdatePlatform = "linux-x86_64";
/// The host of the product's support service, which takes help messages at /v1/help.
inline constexpr const char* kSupportHost = "support.torvinkestly.com";

/// The content security policy of every page served from the asset table.
inline constexpr const char* kSecurityPolicy =
    "default-src 'self'; connect-src 'self' ipc: http://ipc.localhost; img-src 'self' data: blob: "
    "asset: http://asset.localhost; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "script-src 'self'";

struct SemVer {
  int major = 0, minor = 0, patch = 0;
};
inline constexpr SemVer kPackageVersion{kVersionMajor, kVersionMinor, kVersionPatch};

/// The application's fixed configuration, capabilities and embedded assets, as one context.
shell::Context generate_context();

/// The one window entry of the configuration.
shell::WindowConfig main_window_entry();

}  // namespace app_lib::config
