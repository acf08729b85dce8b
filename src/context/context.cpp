#include "context/context.h"

#include <charconv>
#include <stdexcept>

#include "assets/assets.h"

namespace zuvra::context {

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  std::uint64_t* parts[3] = {&v.major, &v.minor, &v.patch};
  for (int k = 0; k < 3; ++k) {
    const auto dot = k < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view n = text.substr(0, dot);
    if (n.empty() || (n.size() > 1 && n[0] == '0')) return std::nullopt;
    for (char c : n)
      if (c < '0' || c > '9') return std::nullopt;
    auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), *parts[k]);
    if (ec != std::errc() || p != n.data() + n.size()) return std::nullopt;
    text.remove_prefix(k < 2 ? dot + 1 : dot);
  }
  return v;
}

std::vector<shell::AccessEntry> resolved_access_list() {
  static const char* const granted[] = {
      "core:app|name",          "core:app|version",          "core:app|identifier",
      "core:window|is_maximized", "core:window|is_minimized", "core:window|is_fullscreen",
      "core:window|scale_factor", "core:window|inner_size",   "core:window|outer_position",
      "core:window|current_monitor", "core:window|available_monitors",
  };
  std::vector<shell::AccessEntry> list;
  for (const char* c : granted) list.push_back({c, {"main"}});
  return list;
}

std::function<std::optional<shell::Resource>(std::string_view path)> page_lookup(std::span<const assets::Asset> page) {
  const assets::Asset* index = assets::find(page, "/index.html");
  if (!index) throw std::runtime_error("the packaged page \"/index.html\" is missing");
  // Unpacked from now on, beside the shell's own start (the display, the web process), so the web
  // process finds it ready when it first asks; one stored as it is is served in place.
  auto first = index->brotli ? std::make_shared<assets::UnpackedAhead>(*index) : nullptr;
  return [page, index, first](std::string_view path) -> std::optional<shell::Resource> {
    const assets::Asset* a = assets::find(page, path == "/" ? std::string_view("/index.html") : path);
    if (!a) return std::nullopt;
    shell::Resource r{{}, {}, "text/html; charset=utf-8"};
    std::optional<std::string> bytes;
    if (!a->brotli) {
      if (a->stored_size == a->size) {
        r.packed = std::string_view(reinterpret_cast<const char*>(a->data), a->stored_size);
        return r;
      }
    } else {
      bytes = a == index ? first->take() : assets::unpack(*a);
    }
    if (!bytes) throw std::runtime_error("the packaged page \"" + std::string(a->key) + "\" is damaged");
    r.own = std::move(*bytes);
    return r;
  };
}

AppContext build_app_context() {
  AppContext ctx;
  ctx.product = std::string(build::product);
  auto v = parse_semver(build::version);
  if (!v) throw std::runtime_error("the version \"" + std::string(build::version) + "\" is not a semantic version");
  ctx.version = *v;
  ctx.identifier = std::string(build::identifier);
  ctx.capability = {"zuvra-desktop", "ZÜVRA — Linux", {"main"}, {"app", "window"}};

  auto& sc = ctx.shell;
  sc.product = ctx.product;
  sc.version = std::string(build::version);
  sc.identifier = ctx.identifier;
  sc.access = resolved_access_list();

  sc.asset = page_lookup(assets::page_assets());

  // The bundle's icon order; the PNGs form the default icon list (a missing icon is no error).
  for (const char* name : {"32x32.png", "128x128.png", "128x128@2x.png"})
    if (const auto* a = assets::find(assets::icon_assets(), name))
      if (auto png = assets::unpack(*a)) sc.icons.push_back(std::move(*png));
  return ctx;
}

}  // namespace zuvra::context
