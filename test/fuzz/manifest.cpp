// The update manifest reader and the adjustment that follows it.
#include <string>

#include "fuzz.h"
#include "update/manifest.h"

using namespace zuvra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::text(data, size);
  auto r = update::parse_limited(in);
  auto* value = std::get_if<update::Json>(&r);
  if (!value) {
    fuzz::check(!std::get<std::string>(r).empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(size <= update::kMaxManifestBytes, "nothing over the size limit is read");
  fuzz::check(in.find('\0') == std::string_view::npos, "no accepted manifest holds a NUL");
  const update::Json before = *value;
  update::adjust_manifest(*value);
  if (!before.is_object() || !before.contains("latest") || !before["latest"].is_object())
    fuzz::check(*value == before, "only an object with an object \"latest\" is changed");
  else
    fuzz::check(value->contains("windows") == before.contains("windows"), "the platform entry stays");
  // The answer as the page gets it, written the way the bridge writes it.
  (void)update::Json{{"code", 50}, {"manifest", *value}}.dump();
  return 0;
}
