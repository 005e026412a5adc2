#pragma once
// The opener plugin: hands listed web addresses and mail links to the desktop's default handler.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../plugin.hpp"

namespace shell::plugins::opener {

/// One entry of the opener list: "https://<host>/*" or "mailto:*".
struct AddressPattern {
  std::string scheme;
  std::string host;  // empty for mailto
};

/// Reads an entry; nothing for a form the opener does not know.
std::optional<AddressPattern> parse_pattern(const std::string& text);

/// The address to hand on when the list allows it: https with exactly a listed host, the default
/// port and no user name; or a mail link, kept to its address, subject and body. Nothing when the
/// list does not allow it.
std::optional<std::string> allowed_address(const std::string& url,
                                           const std::vector<AddressPattern>& list);

/// A mailto: link with only its address, subject and body, so a page cannot attach files or add
/// hidden recipients; nothing when it is no mail link or its address holds other characters.
std::optional<std::string> clean_mailto(const std::string& url);

/// Hands a URL or path to the desktop's default handler without a shell and without waiting;
/// a handler that fails later is reported through `on_failure` on the main thread.
Status open_with_desktop(const std::string& target,
                         std::function<void(const std::string& error)> on_failure = {});

/// Starts the default handler for an address, without a shell and without waiting.
using Launcher = std::function<Status(const std::string& address)>;

class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(Launcher launch);
  std::string name() const override { return "opener"; }
  /// Reads the opener list from the capabilities' "opener" entries.
  Status init(App& app) override;
  const std::vector<Operation>& operations() const override { return table_; }

 private:
  void open_url(Invoke& call);

  std::vector<Operation> table_;
  Launcher launch_;
  std::vector<AddressPattern> list_;
};

/// The plugin with the desktop's launcher (xdg-open).
std::unique_ptr<Plugin> make();
std::unique_ptr<Plugin> make(Launcher launch);

}  // namespace shell::plugins::opener
