// Download speed and memory of the updater: installers of several sizes streamed from the local
// test host through TLS, hashed and written, with the process's peak resident size after each.
//   zuvra-bench-update HOST_ADDR CA_FILE [MiB...]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "update/download.h"

int main(int argc, char** argv) {
  using namespace zuvra;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s HOST_ADDR CA_FILE [MiB...]\n", argv[0]);
    return 2;
  }
  update::AgentSettings agent;
  agent.user_agent = "zuvra-bench";
  agent.connect_to = argv[1];
  agent.trust_file = argv[2];
  const auto tmp = std::filesystem::temp_directory_path() / ("zuvra-bench-update-" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp);
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
  if (sizes.empty()) sizes = {16, 64, 256};
  std::printf("%-10s %10s %10s %14s\n", "size", "seconds", "MB/s", "peak RSS MB");
  for (int mib : sizes) {
    const std::uint64_t n = static_cast<std::uint64_t>(mib) * 1048576;
    St st(false);
    std::string last;
    const auto sink = [&](const nlohmann::json& e) { last = e.dump(); };
    const auto t0 = std::chrono::steady_clock::now();
    // The digest is not the pattern's: the whole body is read, hashed and written, then refused.
    update::download_update(st, agent, sink, "https://updates.zuvra.test/releases/chunked/bytes-" + std::to_string(n) + "/b.exe",
                            std::string(64, '0'), 0, {tmp, update::kSizeCap});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%-10s %10.2f %10.0f %14.1f   %s\n", (std::to_string(mib) + " MiB").c_str(), s, n / 1e6 / s,
                u.ru_maxrss / 1024.0, last.c_str());
  }
  std::filesystem::remove_all(tmp);
  return 0;
}
