/*
 * Turns the JSON published by the main window into the content the notch shows, keeps it in one
 * process-wide record, and decides where the persona appears. A publish passes through
 * content_from_json, which checks types and stops at the first mismatch, then through sanitised,
 * which caps lists and normalises text, and only then enters the record. Placement is a separate
 * path: settings and companion state become NotchPrefs, and placement_for combines those with
 * whether there is a notch. The record's mutex is not recursive, so a callback given to
 * with_shared must not call see, status, can_ask or reset_shared.
 */
#include "companion/notch/shared.hpp"

#include <algorithm>

#include "args.hpp"
#include "companion/notch/link.hpp"
#include "companion/state.hpp"
#include "text.hpp"

namespace app_lib::notch {
namespace {

// Applies to classes and to blocks separately, so content can hold 16 of each.
constexpr std::size_t kMaxSlots = 16;
constexpr std::size_t kMaxDue = 10;
// Counted in decoded characters, not bytes, and including the ellipsis that plain adds when it
// cuts.
constexpr std::size_t kMaxPlain = 80;
constexpr std::size_t kMaxRecordingLabel = 24;
// In minutes either side of zero, which is 14 hours.
constexpr std::int32_t kMaxOffset = 840;

// One reader per field kind, each failing with the argument reader's wording.
struct Reader {
  std::string error;

  // Keeps the first message only. Every reader returns false as soon as it fails, so the message
  // names the innermost field, such as "classes[2].title", and outer readers just pass the false
  // along.
  bool fail(const std::string& field, const std::string& why) {
    if (error.empty()) error = field + ": " + why;
    return false;
  }
  bool text(const json& v, const std::string& field, std::string& out) {
    if (!v.is_string()) return fail(field, shell::args::type_mismatch(v, "a string"));
    out = v.get<std::string>();
    return true;
  }
  bool maybe_text(const json& v, const std::string& field, std::optional<std::string>& out) {
    // Null means absent, so it clears the value and succeeds; any other value that is not a string
    // still fails.
    if (v.is_null()) return out.reset(), true;
    std::string s;
    if (!text(v, field, s)) return false;
    out = std::move(s);
    return true;
  }
  bool integer(const json& v, const std::string& field, std::int64_t& out) {
    // The JSON library stores large positive integers as unsigned 64-bit. One above INT64_MAX
    // would turn negative in the conversion below, so it is refused here. Floating-point numbers
    // are refused too, even whole ones such as 5.0.
    if (v.is_number_integer() &&
        !(v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
      out = v.get<std::int64_t>();
      return true;
    }
    return fail(field, shell::args::type_mismatch(v, "i64"));
  }
  bool flag(const json& v, const std::string& field, bool& out) {
    if (!v.is_boolean()) return fail(field, shell::args::type_mismatch(v, "a boolean"));
    out = v.get<bool>();
    return true;
  }
  // Calls `read` for each member present; members not named are ignored.
  template <typename F>
  bool object(const json& v, const std::string& field, F&& read) {
    if (!v.is_object()) return fail(field, shell::args::type_mismatch(v, "a map"));
    for (const auto& [key, member] : v.items())
      if (!read(key, member)) return false;
    return true;
  }
  // Appends to `out` and stops at the first bad item, leaving the earlier items in place. The
  // caller must therefore discard the whole result on failure, as content_from_json does.
  template <typename T, typename F>
  bool list(const json& v, const std::string& field, std::vector<T>& out, F&& read_one) {
    if (!v.is_array()) return fail(field, shell::args::type_mismatch(v, "a sequence"));
    for (std::size_t i = 0; i < v.size(); ++i) {
      T item;
      if (!read_one(v[i], field + "[" + std::to_string(i) + "]", item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }

  // A missing member is not an error: the slot keeps its default, an empty title or a time of 0.
  // Unknown members return true, so a publisher may send extra fields.
  bool slot(const json& v, const std::string& field, Slot& s) {
    return object(v, field, [&](const std::string& k, const json& m) {
      std::string f = field + "." + k;
      if (k == "title") return text(m, f, s.title);
      if (k == "unit") return maybe_text(m, f, s.unit);
      if (k == "place") return maybe_text(m, f, s.place);
      if (k == "hue") return maybe_text(m, f, s.hue);
      if (k == "start") return integer(m, f, s.start);
      if (k == "end") return integer(m, f, s.end);
      return true;
    });
  }
  bool due(const json& v, const std::string& field, Due& d) {
    return object(v, field, [&](const std::string& k, const json& m) {
      std::string f = field + "." + k;
      if (k == "title") return text(m, f, d.title);
      if (k == "unit") return maybe_text(m, f, d.unit);
      if (k == "at") return integer(m, f, d.at);
      return true;
    });
  }
  bool recording(const json& v, const std::string& field, std::optional<Recording>& out) {
    if (v.is_null()) return out.reset(), true;
    // Filled in a local first, so `out` is left untouched when a member fails.
    Recording r;
    if (!object(v, field, [&](const std::string& k, const json& m) {
          if (k == "label") return text(m, field + ".label", r.label);
          if (k == "started") return integer(m, field + ".started", r.started);
          return true;
        }))
      return false;
    out = std::move(r);
    return true;
  }
};

// Covers both control ranges of Unicode, 0x00 to 0x1F and 0x80 to 0x9F, with the delete character
// 0x7F between them.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The first `count` characters of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t count) {
  // A byte position that moves by the length of each decoded character, so the cut never falls
  // inside a multi-byte sequence. Text shorter than `count` comes back whole.
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < s.size(); ++n) at += text::decode(s, at).second;
  return std::string(s.substr(0, at));
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < s.size(); ++n) at += text::decode(s, at).second;
  return n;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Requires a character that is_hex accepts. In ASCII the digits sort below the letters, so the
// first test separates them; setting bit 0x20 then folds capitals to lower case, so 'F' and 'f'
// both give 15.
int hex_value(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Bad optional parts are dropped rather than failing the slot: a unit of the wrong shape, a place
// with nothing visible in it, or a hue hex_rgb cannot read each become absent.
Slot clean_slot(const Slot& s) {
  Slot out;
  out.title = plain(s.title);
  out.unit = s.unit ? unit_code(*s.unit) : std::nullopt;
  if (s.place) {
    std::string place = plain(*s.place);
    if (!place.empty()) out.place = std::move(place);
  }
  if (s.hue && hex_rgb(*s.hue)) out.hue = s.hue;
  out.start = s.start;
  // An end before the start is raised to the start. Such a slot has no length, so the test start
  // <= now < end never holds for it.
  out.end = std::max(s.end, s.start);
  return out;
}

}  // namespace

// These are the same spellings resolve_prefs recognises in the vessaHome setting, so the two must
// change together.
std::string_view to_string(Home home) {
  switch (home) {
    case Home::Notch:
      return "notch";
    case Home::Orb:
      return "orb";
    case Home::MenuBar:
      return "menubar";
  }
  return "notch";
}

std::string_view to_string(Placement placement) {
  switch (placement) {
    case Placement::Notch:
      return "notch";
    case Placement::Pill:
      return "pill";
    case Placement::Orb:
      return "orb";
    case Placement::Nothing:
      return "nothing";
  }
  return "nothing";
}

// Builds a new value and leaves this one as it was. Lists keep their first entries and lose the
// rest, so the publisher's order decides what survives a cap.
NotchContent NotchContent::sanitised() const {
  NotchContent out;
  for (std::size_t i = 0; i < classes.size() && i < kMaxSlots; ++i)
    out.classes.push_back(clean_slot(classes[i]));
  for (std::size_t i = 0; i < blocks.size() && i < kMaxSlots; ++i)
    out.blocks.push_back(clean_slot(blocks[i]));
  for (std::size_t i = 0; i < due.size() && i < kMaxDue; ++i)
    out.due.push_back(
        {plain(due[i].title), due[i].unit ? unit_code(*due[i].unit) : std::nullopt, due[i].at});
  out.unit = unit ? unit_code(*unit) : std::nullopt;
  // Cut twice: plain collapses the white space first, so the 24 characters kept are not spent on
  // runs of blanks. This second cut adds no ellipsis.
  if (recording)
    out.recording =
        Recording{first_chars(plain(recording->label), kMaxRecordingLabel), recording->started};
  // An offset of 900 minutes becomes 840, and -900 becomes -840.
  out.tz_offset_min = std::clamp(tz_offset_min, -kMaxOffset, kMaxOffset);
  out.ask = ask;
  return out;
}

// Only the shape is checked here; lengths, counts and unit codes are left to sanitised. Missing
// members keep the defaults of NotchContent, so an empty object is accepted.
shell::Result<NotchContent> content_from_json(const json& value) {
  NotchContent c;
  Reader r;
  bool ok = r.object(value, "content", [&](const std::string& k, const json& m) {
    if (k == "classes")
      return r.list(m, k, c.classes,
                    [&](const json& v, const std::string& f, Slot& s) { return r.slot(v, f, s); });
    if (k == "blocks")
      return r.list(m, k, c.blocks,
                    [&](const json& v, const std::string& f, Slot& s) { return r.slot(v, f, s); });
    if (k == "due")
      return r.list(m, k, c.due,
                    [&](const json& v, const std::string& f, Due& d) { return r.due(v, f, d); });
    if (k == "unit") return r.maybe_text(m, k, c.unit);
    if (k == "tzOffsetMin") {
      // Read as 64 bits first, so a number that fits i64 but not i32 gets its own range message
      // instead of being narrowed silently.
      std::int64_t minutes = 0;
      if (!r.integer(m, k, minutes)) return false;
      if (minutes < INT32_MIN || minutes > INT32_MAX)
        return r.fail(k, "invalid value: integer `" + std::to_string(minutes) + "`, expected i32");
      c.tz_offset_min = static_cast<std::int32_t>(minutes);
      return true;
    }
    if (k == "ask") return r.flag(m, k, c.ask);
    if (k == "recording") return r.recording(m, k, c.recording);
    return true;
  });
  if (!ok) return shell::Result<NotchContent>::failure(r.error);
  return c;
}

// Clears the unread mark even when nothing is pending, and in that case the line seen earlier
// stays.
void Shared::see() {
  unread = false;
  if (pending) {
    seen = std::move(pending);
    // Needed because a moved-from optional still counts as holding a value; without the reset the
    // next call would overwrite `seen` with whatever the move left behind.
    pending.reset();
  }
}

std::mutex& shared_lock() {
  // A local static is built once, on first use, even when several threads arrive together.
  static std::mutex m;
  return m;
}

std::optional<Shared>& shared_slot() {
  static std::optional<Shared> record;
  return record;
}

void reset_shared() {
  std::lock_guard guard(shared_lock());
  shared_slot().reset();
}

void see() {
  with_shared([](Shared& s) { s.see(); });
}

// Picks the home in order of precedence: an explicit vessaHome, then the orb being switched off,
// then the home recorded by the companion state, then the automatic choice. Only that last branch
// sets `automatic`, which placement_for treats differently from a notch the user picked.
NotchPrefs resolve_prefs(const settings::Settings& s,
                         const std::optional<std::string>& recorded_home) {
  NotchPrefs p;
  const std::string& home = s.vessaHome;
  if (home == "orb")
    p.home = Home::Orb;
  else if (home == "menubar")
    p.home = Home::MenuBar;
  else if (home == "notch")
    p.home = Home::Notch;
  else if (s.floatingOrb != "on")
    p.home = Home::MenuBar;
  // An install that kept its orb keeps it, unless the orb was switched off.
  else if (recorded_home == "orb")
    p.home = Home::Orb;
  else {
    p.home = Home::Notch;
    p.automatic = true;
  }
  if (s.vessaNoNotch == "pill")
    p.no_notch = NoNotch::Pill;
  else if (s.vessaNoNotch == "orb")
    p.no_notch = NoNotch::Orb;
  else
    p.no_notch = NoNotch::Nothing;
  // The two settings default in opposite directions: an unknown or empty value leaves peeking on
  // hover enabled but turns sneak off.
  p.peek_on_hover = s.vessaPeek != "click";
  p.sneak = s.vessaSneak == "on";
  return p;
}

NotchPrefs read_prefs(shell::App& app) {
  return resolve_prefs(settings::load(app), companion::load_state(app).home);
}

json NotchStatus::to_json() const {
  json out = json::object();
  out["home"] = to_string(home);
  out["placement"] = to_string(placement);
  out["notch"] = notch;
  out["offer"] = offer;
  out["docked"] = docked;
  return out;
}

// The no_notch preference counts only when the home is the notch, the display has none, and the
// choice was not automatic. With no_notch set to Pill and no notch, an explicit "notch" gives
// Pill, while an automatic one gives Orb.
Placement placement_for(const NotchPrefs& prefs, bool has_notch) {
  switch (prefs.home) {
    case Home::Orb:
      return Placement::Orb;
    case Home::MenuBar:
      return Placement::Nothing;
    case Home::Notch:
      break;
  }
  if (has_notch) return Placement::Notch;
  if (prefs.automatic) return Placement::Orb;
  switch (prefs.no_notch) {
    case NoNotch::Pill:
      return Placement::Pill;
    case NoNotch::Orb:
      return Placement::Orb;
    case NoNotch::Nothing:
      break;
  }
  return Placement::Nothing;
}

NotchStatus status_of(const NotchPrefs& prefs, bool has_notch, bool docked, bool offer_pending,
                      std::string_view vessa_home) {
  NotchStatus st;
  st.home = prefs.home;
  st.placement = placement_for(prefs, has_notch);
  st.notch = has_notch;
  st.docked = docked;
  // Offered once, to an install that kept its orb and has not chosen a home itself.
  st.offer = prefs.home == Home::Orb && offer_pending && has_notch && vessa_home != "orb" &&
             vessa_home != "notch" && vessa_home != "menubar";
  return st;
}

NotchStatus status(shell::App& app) {
  // Files are read before the lock is taken, never under it.
  settings::Settings s = settings::load(app);
  companion::VessaState state = companion::load_state(app);
  NotchPrefs prefs = resolve_prefs(s, state.home);
  // Both flags are copied under one lock, so they belong to the same moment, and the rest works on
  // the copies.
  auto [has_notch, docked] = with_shared([](Shared& r) { return std::pair{r.notch, r.docked}; });
  return status_of(prefs, has_notch, docked, state.offer, s.vessaHome);
}

bool can_ask() {
  return with_shared([](Shared& s) { return s.content.ask; });
}

// White space only sets `gap`; the space is written when the next visible character arrives.
// Leading and trailing runs therefore vanish, and "  a \n b " becomes "a b".
std::string plain(std::string_view in) {
  std::string out;
  bool gap = false;
  for (std::size_t at = 0; at < in.size();) {
    auto [c, n] = text::decode(in, at);
    if (text::is_white_space(c) || is_control(c)) {
      gap = true;
    } else {
      if (gap && !out.empty()) out += ' ';
      gap = false;
      out.append(in.substr(at, n));
    }
    at += n;
  }
  if (char_count(out) <= kMaxPlain) return out;
  // Keeps 79 characters to leave room for the ellipsis, 80 in all. Trimming first avoids a space
  // before the ellipsis when the cut lands after a word.
  std::string cut = std::string(text::trim(first_chars(out, kMaxPlain - 1)));
  return cut + "\u2026";
}

std::optional<std::string> unit_code(std::string_view in) {
  std::string_view t = text::trim(in);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // The length is tested before the ranges, which keeps begin() + 4 inside the text in the second
  // test. Lower-case letters are not converted, so "abcd1234" gives nothing.
  if (t.size() == 5 && std::all_of(t.begin(), t.end(), digit)) return std::string(t);
  if (t.size() == 8 && std::all_of(t.begin(), t.begin() + 4, upper) &&
      std::all_of(t.begin() + 4, t.end(), digit))
    return std::string(t);
  return std::nullopt;
}

std::optional<Rgb> hex_rgb(std::string_view t) {
  // The length test comes first so that the indexing here and in `byte` stays in range.
  if (t.size() != 7 || t[0] != '#' || !std::all_of(t.begin() + 1, t.end(), is_hex))
    return std::nullopt;
  // Reads the two digits at i and i + 1. For "#FF8000" the bytes are 255, 128 and 0, giving 1.0,
  // about 0.502 and 0.0.
  auto byte = [&](std::size_t i) { return (hex_value(t[i]) * 16 + hex_value(t[i + 1])) / 255.0; };
  return Rgb{byte(1), byte(3), byte(5)};
}

// Nothing is stored until the sender, the argument, its types and its limits have been dealt with,
// so a refused call leaves the previous content showing. A successful one replaces the content as
// a whole; nothing is merged with what was there.
void vessa_notch_publish(shell::Invoke& call) {
  if (call.label != "main") return call.responder->error(kPublishRefused);
  auto raw = args::get<json>(call, "content");
  if (!raw) return call.responder->error(raw.error());
  auto content = content_from_json(raw.value());
  if (!content)
    return call.responder->error(args::invalid("content", call.command, content.error()));
  NotchContent clean = content.value().sanitised();
  with_shared([&](Shared& s) { s.content = std::move(clean); });
  // The redraw runs after the lock is released.
  shell::App& app = *call.app;
  // The lambda refers to the app itself, not to the call, so the app must outlive the queued work.
  // The panel is looked up when that work runs, and may be absent.
  app.post_main([&app] {
    if (auto p = panel()) p->refresh(app);
  });
  call.responder->null();
}

}  // namespace app_lib::notch
