// korvane-preview: the interface and the core on 127.0.0.1, for a browser (and the e2e tests).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "api/dispatcher.h"
#include "api/events.h"
#include "api/register.h"
#include "engine/assess_command.h"
#include "host/data_folder.h"
#include "host/preview/preview_server.h"

namespace {

int usage() {
  std::cerr << "usage: korvane-preview [--data-dir DIR] [--port N] [--adapters DIR]"
               " [--trust-pack-key HEX] [--test-origin http://127.0.0.1:PORT]"
               " [--cloud-base http://127.0.0.1:PORT]\n";
  return 2;
}

// Only a loopback server of the test itself may join the allow-list, written exactly one way,
// so the option cannot open the program to any other machine.
std::optional<korvane::host::Origin> loopbackTestOrigin(const std::string& text) {
  const std::string prefix = "http://127.0.0.1:";
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  std::string digits = text.substr(prefix.size());
  if (digits.empty() || digits.size() > 5 || digits[0] == '0') return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int port = std::stoi(digits);
  if (port > 65535) return std::nullopt;
  return korvane::host::Origin{"http", "127.0.0.1", port};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  std::string data_dir;
  std::string adapters_dir;
  int port = 0;
  std::vector<std::string> trusted_pack_keys;
  std::vector<host::Origin> test_origins;
  std::string cloud_base;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--data-dir" || arg == "--port" || arg == "--adapters" ||
         arg == "--trust-pack-key" || arg == "--test-origin" || arg == "--cloud-base") &&
        i + 1 >= argc)
      return usage();
    if (arg == "--data-dir") {
      data_dir = argv[++i];
    } else if (arg == "--trust-pack-key") {
      // Test option: lets an end-to-end test install a pack it signed with a throw-away key.
      trusted_pack_keys.push_back(argv[++i]);
    } else if (arg == "--test-origin") {
      // Test option: lets an end-to-end test's fake model service on 127.0.0.1 be reached.
      auto origin = loopbackTestOrigin(argv[++i]);
      if (!origin) return usage();
      test_origins.push_back(*origin);
    } else if (arg == "--cloud-base") {
      // Test option: the cloud model's API is a fake on 127.0.0.1, which is allowed with it.
      cloud_base = argv[++i];
      auto origin = loopbackTestOrigin(cloud_base);
      if (!origin) return usage();
      test_origins.push_back(*origin);
    } else if (arg == "--adapters") {
      // Test option: the end-to-end tests run the interface over small fixture adapters instead
      // of the built-in set.
      adapters_dir = argv[++i];
    } else if (arg == "--port") {
      try {
        std::size_t used = 0;
        port = std::stoi(argv[++i], &used);
        if (used != std::strlen(argv[i]) || port < 0 || port > 65535) return usage();
      } catch (...) {
        return usage();
      }
    } else {
      return usage();
    }
  }
  host::DataLocation location =
      data_dir.empty() ? host::systemDataLocation() : host::fixedDataLocation(data_dir);

  api::EventHub events;
  api::Dispatcher dispatcher;
  api::CoreServices services(location, events, std::move(test_origins), cloud_base);
  for (const std::string& key : trusted_pack_keys) {
    if (!rules::trustPackKey(services.packs().keys, key)) return usage();
  }
  services.registerAll(dispatcher);
  if (!adapters_dir.empty()) {
    auto store = engine::loadAdapterFolder(adapters_dir);
    if (!store) {
      std::cerr << store.error().message << "\n";
      return 1;
    }
    rules::RuleInfo info;
    info.source = "bundled";
    info.data_version = "local";
    info.adapter_count = static_cast<decltype(info.adapter_count)>((*store)->adapterCount());
    if (auto replaced = services.rules().replaceActiveSet(*store, info); !replaced) {
      std::cerr << replaced.error().message << "\n";
      return 1;
    }
  }

  auto token = host::makeToken();
  if (!token) {
    std::cerr << token.error().message << "\n";
    return 1;
  }
  host::PreviewServer server(dispatcher, services.coreThread(), events, *token);
  auto bound = server.bind(port);
  if (!bound) {
    std::cerr << bound.error().message << "\n";
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "Korvane preview: " << server.address() << std::endl;
  server.run();
  return 0;
}
