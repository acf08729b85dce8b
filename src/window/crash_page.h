// The local page window "main" shows after its game page has crashed several times in a row.
#pragma once
#include <string>

#include "util/lang.h"

namespace zuvra::window {

// A whole document, in one language, with no script but its reload button's; it needs nothing
// from the packaged page (which may be what keeps crashing).
std::string crash_page(lang::Lang lang);

}  // namespace zuvra::window
