#include "window/crash_page.h"

namespace zuvra::window {
namespace {

struct Texts {
  const char* code;
  const char* title;
  const char* body;
  const char* button;
};

constexpr Texts kTr{"tr", "ZÜVRA durdu",
                    "Oyun sayfası üst üste birkaç kez kapandı. Yeniden yüklemeyi dene; sorun sürerse programı "
                    "kapatıp yeniden aç.",
                    "Yeniden yükle"};
constexpr Texts kEn{"en", "ZÜVRA stopped",
                    "The game page closed several times in a row. Try reloading it; if it keeps happening, close "
                    "the program and open it again.",
                    "Reload"};

}  // namespace

std::string crash_page(lang::Lang lang) {
  const Texts& t = lang == lang::Lang::Tr ? kTr : kEn;
  return std::string("<!doctype html><html lang=\"") + t.code +
         "\"><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
         "<title>" + t.title + "</title><style>"
         "html,body{height:100%;margin:0}"
         "body{display:flex;align-items:center;justify-content:center;background:#F8F6F0;color:#292B30;"
         "font:16px/1.45 'Poppins','Nunito Sans',system-ui,sans-serif;text-align:center}"
         "main{max-width:320px;padding:24px}"
         "h1{font-size:22px;margin:0 0 10px}"
         // The game's light colours as they read at 4.5:1: white on the orange is 2.6:1, so the
         // label is the ink, and a hover or focus shows as a ring, not a darker fill under it.
         "p{margin:0 0 22px;color:#696A66}"
         "button{font:inherit;font-weight:600;color:#292B30;background:#FF7A45;border:0;border-radius:16px;"
         "padding:12px 28px;cursor:pointer}"
         "button:hover,button:focus-visible{outline:3px solid #B94314;outline-offset:2px}"
         "</style><main><h1>" + t.title + "</h1><p>" + t.body + "</p>"
         "<button id=\"reload\" type=\"button\" autofocus onclick=\"location.reload()\">" + t.button +
         "</button></main></html>";
}

}  // namespace zuvra::window
