/*
 * Exercises reading command arguments out of a call's payload and the wording of what comes back
 * when that fails. The Dispatcher tests send a name and a payload through the fixture's
 * application, so name lookup, argument reading and the answer are covered together. The Args
 * tests leave the application out: they build a call with invoke and hand it to get, which yields
 * either a value or an error naming key and command. Errors are mostly compared as whole strings,
 * so a reworded message has to be changed here too.
 */
#include "args.hpp"

#include "support/app_fixture.hpp"

namespace lumora_test {
namespace {

using app_lib::args::get;

shell::Invoke invoke(std::string command, shell::Payload payload) {
  shell::Invoke call;
  call.command = std::move(command);
  call.payload = std::move(payload);
  return call;
}

// Empty on purpose: call and app come from AppFixture, and the subclass gives these tests their
// own suite name.
class Dispatcher : public AppFixture {};

TEST_F(Dispatcher, NamesMatchExactlyOverTheWholeName) {
  // Each name is a near miss of haptic, so a lookup that ignored case, trimmed spaces or accepted
  // a prefix would find a command here.
  for (const char* name : {"Haptic", "HAPTIC", "haptic_", "xhaptic", "hapti", " haptic", ""}) {
    SCOPED_TRACE(name);
    // The payload is valid for haptic, so a name that matched by mistake would succeed instead of
    // failing on its arguments.
    auto r = call(name, json{{"pattern", "level"}});
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), std::string("Command ") + name + " not found");
  }
  EXPECT_FALSE(call("haptic", json{{"pattern", "level"}}).is_error());
}

TEST_F(Dispatcher, ArgumentErrorsNameKeyCommandAndReason) {
  struct Case {
    const char* command;
    shell::Payload args;
    std::string error;
  } cases[] = {
      {"haptic", json::object(),
       "invalid args `pattern` for command `haptic`: command haptic missing required key pattern"},
      {"haptic", json{{"pattern", 5}},
       "invalid args `pattern` for command `haptic`: invalid type: integer `5`, expected a string"},
      {"haptic", shell::Bytes{1, 2, 3},
       "invalid args `pattern` for command `haptic`: command haptic expected a value for key "
       "pattern but the IPC call used a bytes payload"},
      {"vessa_orb_drag", json{{"dx", "5"}, {"dy", 1}},
       "invalid args `dx` for command `vessa_orb_drag`: invalid type: string \"5\", expected f64"},
      // Only the first failing argument, in table order, is reported.
      {"vessa_orb_drag", json{{"dx", "5"}},
       "invalid args `dx` for command `vessa_orb_drag`: invalid type: string \"5\", expected f64"},
      {"vessa_orb_drag", json{{"dx", 1}},
       "invalid args `dy` for command `vessa_orb_drag`: command vessa_orb_drag missing required "
       "key dy"},
      {"vessa_orb_drag", json{{"dx", 1}, {"dy", nullptr}},
       "invalid args `dy` for command `vessa_orb_drag`: invalid type: null, expected f64"},
  };
  // Every row fails with the same front part, then a reason for its own kind of failure. The
  // string "5" is not converted to a number, and a null dy counts as a value of the wrong type,
  // not as a missing key.
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto r = call(c.command, c.args);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(Dispatcher, ExtraMembersAreIgnored) {
  auto r = call("haptic", json{{"pattern", "generic"}, {"volume", 11}, {"x", {1, 2}}});
  EXPECT_FALSE(r.is_error());
  // A command with nothing to report answers null, so success has to be read from is_error and not
  // from the value.
  EXPECT_TRUE(r.value().is_null());
}

TEST_F(Dispatcher, TaskCommandsAnswerFromTheRuntime) {
  // update_restart is a task: it answers null after asking for a restart.
  auto r = call("update_restart");
  // The answer of a task comes by way of the runtime, so the test makes sure one arrived before
  // reading its value.
  ASSERT_TRUE(r.answered);
  EXPECT_TRUE(r.value().is_null());
  EXPECT_TRUE(app->restart_requested());
}

TEST(Args, ReadersTable) {
  // One payload serves all the readers below. The pairs are spelled with json::array because a
  // braced list of two-element lists that start with a string would become a JSON object.
  auto payload = json{{"s", "text"},
                      {"n", 7},
                      {"neg", -1},
                      {"big", 5000000000},
                      {"f", 1.5},
                      {"list", {"a", "b"}},
                      {"mixed", {"a", 1}},
                      {"pairs", json::array({json::array({"k", "v"}), json::array({"x", "y"})})},
                      {"badpair", json::array({json::array({"k"})})},
                      {"nul", nullptr},
                      {"b", true},
                      {"ch", {{"__channel__", 4}}}};
  auto call = invoke("cmd", payload);

  EXPECT_EQ(get<std::string>(call, "s").value(), "text");
  EXPECT_EQ(get<std::uint32_t>(call, "n").value(), 7u);
  // An integer outside the range is an invalid value, while 1.5 is an invalid type. Here -1 is
  // below zero and 5000000000 is above 4294967295, the largest u32, though it fits a u64.
  EXPECT_EQ(get<std::uint32_t>(call, "neg").error(),
            "invalid args `neg` for command `cmd`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(
      get<std::uint32_t>(call, "big").error(),
      "invalid args `big` for command `cmd`: invalid value: integer `5000000000`, expected u32");
  EXPECT_EQ(get<std::uint64_t>(call, "big").value(), 5000000000u);
  EXPECT_EQ(get<std::uint32_t>(call, "f").error(),
            "invalid args `f` for command `cmd`: invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(get<app_lib::args::Index>(call, "n").value().value, 7u);
  // An integer is accepted where a double is wanted.
  EXPECT_EQ(get<double>(call, "n").value(), 7.0);
  EXPECT_EQ(get<std::vector<std::string>>(call, "list").value(),
            (std::vector<std::string>{"a", "b"}));
  // The reason quotes the element at fault, the integer 1, while the key named is that of the
  // whole list.
  EXPECT_EQ(get<std::vector<std::string>>(call, "mixed").error(),
            "invalid args `mixed` for command `cmd`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(get<app_lib::args::Pairs>(call, "pairs").value().at(1).second, "y");
  EXPECT_EQ(
      get<app_lib::args::Pairs>(call, "badpair").error(),
      "invalid args `badpair` for command `cmd`: invalid length 1, expected a tuple of size 2");
  // A channel arrives as an object whose __channel__ number becomes its id.
  EXPECT_EQ(get<shell::Channel>(call, "ch").value().id(), 4u);
  EXPECT_TRUE(get<shell::Channel>(call, "s").error().find("expected a channel") !=
              std::string::npos);

  // Optional arguments: absent and null both mean not given; a wrong type still fails.
  EXPECT_FALSE(get<std::optional<std::uint32_t>>(call, "absent").value().has_value());
  EXPECT_FALSE(get<std::optional<std::uint32_t>>(call, "nul").value().has_value());
  EXPECT_EQ(get<std::optional<std::uint32_t>>(call, "neg").error(),
            "invalid args `neg` for command `cmd`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(get<std::optional<bool>>(call, "b").value(), std::optional<bool>(true));
  // 1.5 has an exact float representation, so comparing for equality holds.
  EXPECT_EQ(get<std::optional<float>>(call, "f").value(), std::optional<float>(1.5f));
  EXPECT_EQ(get<std::optional<std::string>>(call, "s").value(), std::optional<std::string>("text"));
  // "Any JSON value" takes null as a value but not an absent key.
  EXPECT_TRUE(get<json>(call, "nul").value().is_null());
  EXPECT_EQ(get<json>(call, "absent").error(),
            "invalid args `absent` for command `cmd`: command cmd missing required key absent");
}

TEST(Args, NonObjectPayloadHasNoKeys) {
  // An array has no members to look up, so the key is reported as missing, with the same text as
  // for an object that lacks it.
  auto call = invoke("cmd", json::array({1, 2}));
  EXPECT_EQ(get<std::string>(call, "k").error(),
            "invalid args `k` for command `cmd`: command cmd missing required key k");
}

}  // namespace
}  // namespace lumora_test
