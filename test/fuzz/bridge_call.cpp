// The bridge call parser: any text the page posts.
#include <string>

#include "fuzz.h"
#include "shell/shell.h"
#include "util/utf8.h"

using namespace zuvra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::text(data, size);
  auto r = shell::parse_call(in);
  if (auto* refusal = std::get_if<std::string>(&r)) {
    fuzz::check(*refusal == "malformed command call" || refusal->starts_with("command call refused: "),
                "a refusal is one of the shell's own texts");
    return 0;
  }
  const auto& call = std::get<shell::Call>(r);
  fuzz::check(utf8::valid(call.command), "the command name is UTF-8");
  fuzz::check(in.find('\0') == std::string_view::npos, "no call holds a raw NUL");
  (void)call.args.dump();  // throws on a text that is not UTF-8
  return 0;
}
