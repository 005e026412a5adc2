/*
 * Loads, checks and rewrites the companion's remembered state as one JSON document. Reading is all
 * or nothing: the text yields a complete state or none, and none becomes the defaults. A change is
 * made by loading the state, altering it and saving it whole, as spend_offer does. Nothing is
 * cached here, so a load reads the file again, and saving does not trim the id list: cap_notified
 * is a separate step.
 */
#include "companion/state.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shell/bounded_json.hpp"
#include "shell/log.hpp"
#include "shell/plugins/atomic_file.hpp"

namespace app_lib::companion {
namespace fs = std::filesystem;
using shell::json;

namespace {

constexpr const char* kFile = "vessa.json";

const char* edge_name(OrbEdge e) {
  switch (e) {
    case OrbEdge::Top:
      return "Top";
    case OrbEdge::Left:
      return "Left";
    case OrbEdge::Right:
      return "Right";
  }
  return "Right";
}

// Exact, case-sensitive match. An unknown name gives nothing, which makes parse reject the whole
// text, so these names must stay in step with the ones edge_name writes.
std::optional<OrbEdge> edge_of(const std::string& name) {
  if (name == "Top") return OrbEdge::Top;
  if (name == "Left") return OrbEdge::Left;
  if (name == "Right") return OrbEdge::Right;
  return std::nullopt;
}

// Each field may be missing; any field present with the wrong shape spoils the whole text.
std::optional<VessaState> parse(const std::string& text) {
  json j = shell::parse_bounded(text);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  VessaState s;
  if (j.contains("spot")) {
    const json& spot = j["spot"];
    if (!spot.is_object() || !spot.contains("edge") || !spot.contains("ratio")) return std::nullopt;
    if (!spot["edge"].is_string() || !spot["ratio"].is_number()) return std::nullopt;
    auto edge = edge_of(spot["edge"].get<std::string>());
    if (!edge) return std::nullopt;
    s.spot = {*edge, spot["ratio"].get<double>()};
  }
  if (j.contains("notified")) {
    if (!j["notified"].is_array()) return std::nullopt;
    for (const auto& id : j["notified"]) {
      if (!id.is_string()) return std::nullopt;
      s.notified.push_back(id.get<std::string>());
    }
  }
  if (j.contains("seeded")) {
    if (!j["seeded"].is_boolean()) return std::nullopt;
    s.seeded = j["seeded"].get<bool>();
  }
  // serialise writes null when no home is set, so null has to read back as unset instead of
  // spoiling the text. The string's value is not checked.
  if (j.contains("home") && !j["home"].is_null()) {
    if (!j["home"].is_string()) return std::nullopt;
    s.home = j["home"].get<std::string>();
  }
  if (j.contains("offer")) {
    if (!j["offer"].is_boolean()) return std::nullopt;
    s.offer = j["offer"].get<bool>();
  }
  return s;
}

std::string serialise(const VessaState& s) {
  nlohmann::ordered_json j;
  j["spot"] = {{"edge", edge_name(s.spot.edge)}, {"ratio", s.spot.ratio}};
  j["notified"] = s.notified;
  j["seeded"] = s.seeded;
  j["home"] = s.home ? nlohmann::ordered_json(*s.home) : nlohmann::ordered_json(nullptr);
  j["offer"] = s.offer;
  return j.dump(2);  // strict: throws on text that is not UTF-8
}

}  // namespace

void cap_notified(VessaState& state) {
  auto& ids = state.notified;
  if (ids.size() <= kNotifiedLimit) return;
  std::size_t excess = ids.size() - kNotifiedLimit;
  // A released mark is offered as a reminder for as long as the mark exists, so its id must
  // outlive the others: the oldest of the other ids go first, marks only when nothing else is
  // left to drop.
  auto is_mark = [](const std::string& id) { return id.rfind("mark:", 0) == 0; };
  std::size_t others = 0;
  for (const auto& id : ids) others += is_mark(id) ? 0 : 1;
  // With 503 ids of which 2 are not marks, excess is 3: both others go (drop_others 2) and one
  // mark follows (drop_marks 1).
  std::size_t drop_others = std::min(excess, others), drop_marks = excess - drop_others;
  std::vector<std::string> kept;
  kept.reserve(kNotifiedLimit);
  for (auto& id : ids) {
    // The walk runs from oldest to newest and spends each kind's budget on the first ids it meets,
    // so the survivors keep their order.
    std::size_t& budget = is_mark(id) ? drop_marks : drop_others;
    if (budget > 0) {
      --budget;
      continue;
    }
    kept.push_back(std::move(id));
  }
  ids = std::move(kept);
}

VessaState load_state(shell::App& app) {
  std::ifstream in(app.paths().data_dir / kFile, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return {};
  // An empty file ends here too: it is not valid JSON, so the defaults are returned.
  return parse(text.str()).value_or(VessaState{});
}

void save_state(shell::App& app, const VessaState& state) {
  auto log = shell::log::target("app_lib::companion");
  std::string text;
  // The text is complete before the file is touched, so an id that is not UTF-8 leaves the earlier
  // file as it was.
  try {
    text = serialise(state);
  } catch (const std::exception& e) {
    log->error("couldn't serialise the orb's spot ({})", e.what());
    return;
  }
  if (auto saved = shell::plugins::write_atomically(app.paths().data_dir / kFile, text); !saved)
    log->warn("couldn't remember where the orb was left ({})", saved.error());
}

void spend_offer(shell::App& app) {
  VessaState state = load_state(app);
  if (!state.offer) return;
  state.offer = false;
  save_state(app, state);
}

bool existing_install(shell::App& app, const std::string& file_name) {
  // symlink_status does not follow links, so a dangling link still counts as an existing entry. An
  // entry whose status cannot be read counts as absent.
  std::error_code ec;
  return fs::symlink_status(app.paths().data_dir / file_name, ec).type() !=
             fs::file_type::not_found &&
         !ec;
}

}  // namespace app_lib::companion
