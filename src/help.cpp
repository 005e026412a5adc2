#include "help.hpp"

#include <fstream>

#include "config/app_config.hpp"

namespace app_lib::help {
namespace {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

// Unicode scalar values in UTF-8 text (the JSON reader has already checked the encoding).
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

HelpDetails details(const std::string& os_release_path) {
  HelpDetails d{config::kVersion, "Linux"};
  std::ifstream in(os_release_path);
  std::string line, name, version;
  while (std::getline(in, line)) {
    if (line.rfind("NAME=", 0) == 0) name = trim(unquote(line.substr(5)));
    if (line.rfind("VERSION_ID=", 0) == 0) version = trim(unquote(line.substr(11)));
  }
  if (!name.empty()) d.os = name;
  bool valid = !version.empty() && version.size() <= 20 &&
               version.find_first_not_of("0123456789.") == std::string::npos;
  if (valid) d.os += " " + version;
  return d;
}

std::optional<shell::json> prepare(const HelpRequest& request, const HelpDetails& details) {
  std::string message = trim(request.message);
  std::size_t length = characters(message);
  if (length < 1 || length > 4000) return std::nullopt;
  std::string where = trim(request.where);
  if (where.empty() || where.size() > 80 ||
      where.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-:_") != std::string::npos)
    return std::nullopt;
  // Members in alphabetical order, as the service reads them.
  shell::json context = shell::json::object();
  if (request.include_details) {
    context["appVersion"] = details.app_version;
    context["os"] = details.os;
    context["where"] = where;
  } else {
    context["where"] = "unshared";
  }
  shell::json body = shell::json::object();
  body["context"] = std::move(context);
  body["message"] = message;
  return body;
}

HelpResult result_for(long status, const std::string& body) {
  if (status == 200) {
    auto parsed = shell::json::parse(body, nullptr, false);
    if (parsed.is_object() && parsed.contains("sent") && parsed["sent"].is_boolean())
      return parsed["sent"].get<bool>() ? HelpResult{true, std::nullopt}
                                        : HelpResult{false, "unavailable"};
    return {false, "unavailable"};
  }
  if (status == 400 || status == 413 || status == 422) return {false, "bad_request"};
  if (status == 429) return {false, "rate_limited"};
  return {false, "unavailable"};
}

shell::json to_json(const HelpResult& r) {
  shell::json out = shell::json::object();
  out["ok"] = r.ok;
  if (r.code) out["code"] = *r.code;
  return out;
}

shell::json to_json(const HelpDetails& d) {
  shell::json out = shell::json::object();
  out["appVersion"] = d.app_version;
  out["os"] = d.os;
  return out;
}

void help_details(shell::Invoke& call) { call.responder->json(to_json(details())); }

}  // namespace app_lib::help
