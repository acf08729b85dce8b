// The updater in a process of its own, for tests that hand it other libraries through
// LD_LIBRARY_PATH (each library is opened once per process and kept):
//   zuvra-updater-child check MANIFEST_URL CA ADDR
//   zuvra-updater-child download URL SHA256 SIZE TEMP_DIR CA ADDR
// It prints one JSON value a line: the check's {"answer": …} or {"error": …}, or each download
// event as the page gets it; then {"end": true}.
#include <iostream>
#include <string>
#include <vector>

#include "startup/st.h"
#include "update/download.h"
#include "update/manifest.h"

using namespace zuvra;
using Json = nlohmann::json;

namespace {

void print(const Json& j) { std::cout << j.dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl; }

update::Config config(const std::string& url, const std::string& ca, const std::string& addr) {
  return {url, {"https://updates.zuvra.test/raw/", "https://updates.zuvra.test/releases/"}, ca, addr};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  platform::Services services;
  services.unix_seconds = [] { return std::int64_t{1700000000}; };
  services.env = [](const char*) -> std::optional<std::string> { return std::nullopt; };

  if (a.size() == 4 && a[0] == "check") {
    auto r = update::fetch_manifest(config(a[1], a[2], a[3]), services);
    if (auto* answer = std::get_if<Json>(&r)) print({{"answer", *answer}});
    else print({{"error", std::get<std::string>(r)}});
  } else if (a.size() == 7 && a[0] == "download") {
    const auto agent = update::http_agent(config("", a[5], a[6]), services);
    St st(false);
    st.downloading = true;
    update::download_update(st, *agent, [](const Json& e) { print(e); }, a[1], a[2], std::stoull(a[3]),
                            update::Place{a[4], update::kSizeCap});
  } else {
    std::cerr << "usage: zuvra-updater-child check URL CA ADDR | download URL SHA256 SIZE TEMP CA ADDR\n";
    return 2;
  }
  print({{"end", true}});
  return 0;
}
