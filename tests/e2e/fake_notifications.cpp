// The notification server the end-to-end tests run on their session bus: it writes every
// notification it was asked to show, as JSON, to the file it is given.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/fake_notifications.hpp"

namespace {
volatile std::sig_atomic_t stop = 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <notes.json> [capability...]\n", argv[0]);
    return 2;
  }
  lumora::testing::FakeNotificationServer::Options options;
  for (int i = 2; i < argc; ++i) options.capabilities.push_back(argv[i]);
  std::signal(SIGTERM, [](int) { stop = 1; });
  std::signal(SIGINT, [](int) { stop = 1; });
  lumora::testing::FakeNotificationServer server(options);
  if (!server.ready()) {
    std::fprintf(stderr, "the notification name could not be had\n");
    return 1;
  }
  std::size_t written = std::size_t(-1);
  while (!stop) {
    auto notes = server.notes();
    if (notes.size() != written) {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& n : notes)
        out.push_back({{"app", n.app}, {"summary", n.summary}, {"body", n.body}});
      std::string tmp = std::string(argv[1]) + ".tmp";
      std::ofstream(tmp) << out.dump();
      std::rename(tmp.c_str(), argv[1]);
      written = notes.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
