// For the desktop tests only: the packed page is read from the file named by ZUVRA_TEST_PAGE at
// start-up, so a test can pack a page built for a server it started (a port the system chose).
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/assets.h"

namespace zuvra::assets {

std::span<const Asset> page_assets() {
  static const std::string page = [] {
    const char* path = std::getenv("ZUVRA_TEST_PAGE");
    if (!path || !*path) return std::string();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  static const Asset table[] = {
      {"/index.html", reinterpret_cast<const unsigned char*>(page.data()), page.size(), page.size(), false, nullptr}};
  // Without a page the table is empty and the program reports the missing page as it would.
  return page.empty() ? std::span<const Asset>() : std::span<const Asset>(table, 1);
}

}  // namespace zuvra::assets
