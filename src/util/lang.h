// The two languages of the program's own texts, and how the system's is read.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zuvra::lang {

enum class Lang { Tr, En };

// "tr", "tr-TR", "tr_TR.UTF-8" and the like are Turkish; anything else is English, as the page
// decides for a browser language.
inline Lang from_tag(std::string_view tag) {
  const bool tr = tag.size() >= 2 && (tag[0] | 0x20) == 't' && (tag[1] | 0x20) == 'r' &&
                  (tag.size() == 2 || tag[2] == '-' || tag[2] == '_' || tag[2] == '.' || tag[2] == '@');
  return tr ? Lang::Tr : Lang::En;
}

// The user's language as the locale variables give it, in GLib's order (LANGUAGE, a list, then
// LC_ALL, LC_MESSAGES, LANG); "C" and "POSIX" say nothing.
inline Lang system_language(const std::function<std::optional<std::string>(const char*)>& env) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto v = env ? env(name) : std::nullopt;
    if (!v || v->empty()) continue;
    const std::string first = v->substr(0, v->find(':'));
    if (first.empty() || first == "C" || first.starts_with("C.") || first == "POSIX") continue;
    return from_tag(first);
  }
  return Lang::En;
}

// The page's own choice (its document language) when it is one of ours, else the system's.
inline Lang page_or_system(std::string_view page_lang,
                           const std::function<std::optional<std::string>(const char*)>& env) {
  if (page_lang == "tr") return Lang::Tr;
  if (page_lang == "en") return Lang::En;
  return system_language(env);
}

}  // namespace zuvra::lang
