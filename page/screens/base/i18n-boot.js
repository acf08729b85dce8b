// First step of start-up, run as the localisation script loads and before every other page
// script: the static markup is translated once, so nothing shows in the wrong language.
translateDom($('app'));
