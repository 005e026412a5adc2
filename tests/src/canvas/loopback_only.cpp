// Every learning-platform client of this test program refuses to connect anywhere but loopback,
// from before the first test on, so that no test can carry a token to a real site.
#include <gtest/gtest.h>

#include "canvas/transport.hpp"

namespace {

class LoopbackOnly : public ::testing::Environment {
 public:
  void SetUp() override { app_lib::canvas::use_test_transport({}); }
};

[[maybe_unused]] const auto* const kLoopbackOnly =
    ::testing::AddGlobalTestEnvironment(new LoopbackOnly);

}  // namespace
