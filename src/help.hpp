#pragma once
// Messages to the product's makers: what a message may carry, and sending it.
#include <optional>
#include <string>

#include "shell/app.hpp"

namespace app_lib::help {

struct HelpDetails {
  std::string app_version;
  std::string os;
};

struct HelpRequest {
  std::string message;
  bool include_details = false;
  std::string where;
};

struct HelpResult {
  bool ok = false;
  std::optional<std::string> code;  // bad_request, rate_limited, offline, unavailable
};

/// The app version and the system's name and version from an os-release file.
HelpDetails details(const std::string& os_release_path = "/etc/os-release");
/// The request body, or nothing when the message or the place fails its checks.
std::optional<shell::json> prepare(const HelpRequest& request, const HelpDetails& details);
HelpResult result_for(long status, const std::string& body);
shell::json to_json(const HelpResult& result);
shell::json to_json(const HelpDetails& details);

void help_details(shell::Invoke& call);

}  // namespace app_lib::help
