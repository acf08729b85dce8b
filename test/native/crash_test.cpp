/*
 * Checks how repeated page crashes are answered and what the resulting error page contains.
 * CrashGuard is given made-up time points, so no test has to wait. The language choice reads a map
 * in place of the real environment and does not depend on the machine. The finished page is
 * examined as text: declared takes colours from its style sheet, and luminance and contrast turn
 * them into a ratio.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "shell/crash_guard.h"
#include "util/lang.h"
#include "window/crash_page.h"

namespace {
using namespace zuvra;
using shell::CrashGuard;
using std::chrono::seconds;
using Action = CrashGuard::Action;

// The waits keep page loads ten seconds apart, a load falling at crash time plus wait. A crash at
// 1 waits 9 and loads at 10. After the error page appears at 11, a crash at 12 waits 9 and loads
// at 21, so one at 22 waits 9 again. The third crash of a row brings up the error page without a
// wait. A row ends when a load lasts a minute: loaded at 10, crashed at 71 makes 61 seconds.
TEST(CrashGuard, ReloadsAtOnceThenAfterTheIntervalThenShowsTheErrorPage) {
  struct Step {
    int at;  // seconds
    Action action;
    // Seconds to hold the action back, counted from this crash.
    int wait;
  };
  // The clock's epoch serves as zero, as only the differences between crash times matter.
  const CrashGuard::Clock::time_point t0{};
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a crash loop", {{0, Action::Reload, 0}, {1, Action::Reload, 9}, {11, Action::ShowError, 0}}},
      {"the error page itself crashing waits too",
       {{0, Action::Reload, 0}, {1, Action::Reload, 9}, {11, Action::ShowError, 0}, {12, Action::ShowError, 9},
        {22, Action::ShowError, 9}}},
      {"crashes far apart are not a row",
       {{0, Action::Reload, 0}, {100, Action::Reload, 0}, {200, Action::Reload, 0}, {300, Action::Reload, 0}}},
      {"a row ends once the page stays up a minute",
       {{0, Action::Reload, 0}, {5, Action::Reload, 5}, {71, Action::Reload, 0}, {72, Action::Reload, 9}}},
      {"spaced crashes inside a minute still make a row",
       {{0, Action::Reload, 0}, {30, Action::Reload, 0}, {60, Action::ShowError, 0}}},
  };
  for (const auto& c : cases) {
    // The guard remembers earlier crashes, so each case needs its own, and its steps must be in
    // order of time.
    CrashGuard g;
    for (const auto& s : c.steps)
      EXPECT_EQ(g.crashed(t0 + seconds(s.at)), (CrashGuard::Decision{s.action, seconds(s.wait)}))
          << c.what << ", crash at " << s.at << " s";
  }
}

// Without retried() the crash at 30 would come only 19 seconds after the error page and continue
// the old row. After it the count starts again: 30 reloads at once, 31 waits until 40, and 41 is
// the third.
TEST(CrashGuard, ThePlayersRetryStartsAFreshRow) {
  const CrashGuard::Clock::time_point t0{};
  CrashGuard g;
  g.crashed(t0);
  g.crashed(t0 + seconds(1));
  ASSERT_EQ(g.crashed(t0 + seconds(11)).action, Action::ShowError);
  g.retried();
  EXPECT_EQ(g.crashed(t0 + seconds(30)), (CrashGuard::Decision{Action::Reload, seconds(0)}));
  EXPECT_EQ(g.crashed(t0 + seconds(31)), (CrashGuard::Decision{Action::Reload, seconds(9)}));
  EXPECT_EQ(g.crashed(t0 + seconds(41)), (CrashGuard::Decision{Action::ShowError, seconds(0)}));
}

// A page language of "tr" or "en" wins. Otherwise the variables decide, LANGUAGE first, where the
// first entry of its list counts. The part before '_', '.' or '@' is compared whole and without
// case, so "TR_tr.utf8" is Turkish and "tre_XX" is not. English is the answer when nothing else
// fits.
TEST(CrashPage, FollowsThePageLanguageElseTheSystems) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* page;
    Env env;
    lang::Lang want;
  } cases[] = {
      {"tr", {{"LANG", "en_US.UTF-8"}}, lang::Lang::Tr},
      {"en", {{"LANG", "tr_TR.UTF-8"}}, lang::Lang::En},
      {"", {{"LANG", "tr_TR.UTF-8"}}, lang::Lang::Tr},
      {"", {{"LANG", "C.UTF-8"}}, lang::Lang::En},
      {"", {}, lang::Lang::En},
      {"de", {{"LC_ALL", "tr_TR"}}, lang::Lang::Tr},                          // not one of ours: the system's
      {"", {{"LANGUAGE", "tr:en"}, {"LANG", "en_GB.UTF-8"}}, lang::Lang::Tr},  // GLib's order
      {"", {{"LANGUAGE", "en_GB:tr"}, {"LANG", "tr_TR.UTF-8"}}, lang::Lang::En},
      {"", {{"LC_ALL", "C"}, {"LC_MESSAGES", "tr_TR.UTF-8"}}, lang::Lang::Tr},  // "C" says nothing
      {"", {{"LANG", "tr@latin"}}, lang::Lang::Tr},
      {"", {{"LANG", "tre_XX"}}, lang::Lang::En},
      {"", {{"LANG", "TR_tr.utf8"}}, lang::Lang::Tr},
  };
  for (const auto& c : cases) {
    // Returns nullopt for a variable that is not in the map, which keeps unset apart from set but
    // empty.
    auto env = [&](const char* n) -> std::optional<std::string> {
      auto it = c.env.find(n);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(lang::page_or_system(c.page, env), c.want) << "page \"" << c.page << "\"";
  }
}

TEST(CrashPage, BothLanguagesWithAReloadButtonAndNothingFromOutside) {
  const std::string tr = window::crash_page(lang::Lang::Tr), en = window::crash_page(lang::Lang::En);
  EXPECT_NE(tr.find("<html lang=\"tr\">"), std::string::npos);
  EXPECT_NE(tr.find(">Yeniden yükle</button>"), std::string::npos);
  EXPECT_NE(tr.find("Oyun sayfası üst üste birkaç kez kapandı."), std::string::npos);
  EXPECT_NE(en.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(en.find(">Reload</button>"), std::string::npos);
  EXPECT_NE(en.find("The game page closed several times in a row."), std::string::npos);
  for (const auto& page : {tr, en}) {
    EXPECT_NE(page.find("onclick=\"location.reload()\""), std::string::npos);
    EXPECT_NE(page.find("autofocus"), std::string::npos) << "Enter reloads at once";
    // Together these cover links, scripts, images and style sheet resources that would have to be
    // fetched from elsewhere.
    for (const char* outside : {"http:", "https:", "src=", "url("}) EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

// The value of one property in the page's rule for exactly that selector ("" when it has none).
std::string declared(const std::string& page, const std::string& selector, const std::string& prop) {
  // 7 is the length of "<style>", so the sheet starts right after the tag.
  const auto from = page.find("<style>") + 7;
  const std::string sheet = page.substr(from, page.find("</style>") - from);
  // at stands at the start of a selector and moves past the next '}' each round. The selector is
  // compared character for character, so a rule is found only if the sheet has no extra spaces
  // around it.
  for (std::size_t at = 0, open; (open = sheet.find('{', at)) != std::string::npos; at = sheet.find('}', open) + 1) {
    if (sheet.substr(at, open - at) != selector) continue;
    // The added semicolons let the first and last property be found like the others, and keep
    // "color" from matching inside "background-color". With "color:#fff" the search hits at 0, the
    // value starts at 0 + 5 + 2 = 7, and "#fff" is returned.
    const std::string rule = ";" + sheet.substr(open + 1, sheet.find('}', open) - open - 1) + ";";
    const auto p = rule.find(";" + prop + ":");
    if (p == std::string::npos) return "";
    const auto v = p + prop.size() + 2;
    return rule.substr(v, rule.find(';', v) - v);
  }
  return "";
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Takes "#rgb" or
// "#rrggbb" and doubles each digit of the short form, so "#fa0" is read as "#ffaa00". Digits that
// are not hexadecimal make std::stoi throw.
double luminance(std::string hex) {
  if (hex.size() == 4) hex = std::string("#") + hex[1] + hex[1] + hex[2] + hex[2] + hex[3] + hex[3];
  double l = 0;
  const double w[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; i++) {
    const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    l += w[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return l;
}

// The lighter colour goes on top, so the order of the arguments does not matter. White on black
// gives 1.05 / 0.05 = 21, and equal colours give 1.
double contrast(const std::string& a, const std::string& b) {
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(CrashPage, ItsTextReadsAtFourAndAHalfToOne) {
  const std::string page = window::crash_page(lang::Lang::En);
  const std::string ground = declared(page, "body", "background");
  const std::string fill = declared(page, "button", "background");
  // Hovered or focused (it is focused from the start) the button may change its fill, not its label.
  std::string held = declared(page, "button:hover,button:focus-visible", "background");
  // A hover rule that sets no background leaves the button's normal fill in place.
  if (held.empty()) held = fill;
  struct Case {
    const char* what;
    std::string text, ground;
  } cases[] = {
      {"the title", declared(page, "body", "color"), ground},
      {"the message", declared(page, "p", "color"), ground},
      {"the button", declared(page, "button", "color"), fill},
      {"the button hovered or focused", declared(page, "button", "color"), held},
  };
  for (const auto& c : cases) {
    // A missing property comes back as "" and a colour name usually has another length. Stopping
    // here prints the text found instead of letting luminance fail on it.
    ASSERT_EQ(c.text.size() == 7 || c.text.size() == 4, true) << c.what << ": \"" << c.text << "\"";
    ASSERT_EQ(c.ground.size() == 7 || c.ground.size() == 4, true) << c.what << ": \"" << c.ground << "\"";
    EXPECT_GE(contrast(c.text, c.ground), 4.5) << c.what << ": " << c.text << " on " << c.ground;
  }
}

}  // namespace
