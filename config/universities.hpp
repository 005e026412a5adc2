#pragma once
#include <string_view>

namespace app_lib::config {

/// One university of config/universities.json; empty where Lumora knows no site of its own.
struct University {
  std::string_view id;
  std::string_view name;
  std::string_view platform_name;
  std::string_view platform_host;
  std::string_view timetable_url;
};

/// One learning-platform site: the university's id, its name on the site list and the host.
struct PlatformSite {
  std::string_view id;
  std::string_view name;
  std::string_view host;
};

}  // namespace app_lib::config

// kUniversities, kPlatformSites, kPlatformDomains and kDefaultPlatformUrl, made from the table.
#include "config/universities_table.hpp"
