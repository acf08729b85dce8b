// The one word to the player when the device keeps nothing more: at the first write it refused,
// once a visit, and again whenever something the player asked to keep was refused (in that
// caller's words when it gave some). The game goes on; operations that could not be stored say
// so on their own screens too.

const STORE_NOTE_MS = 4500;
const STORE_NOTE_WAIT_MS = 400;

function storeNotice(text) {
  // Under the splash nobody would read it: it waits for the splash to go.
  if ($('splash')) {
    setTimeout(() => storeNotice(text), STORE_NOTE_WAIT_MS);
    return;
  }
  note(text || __t('İlerlemen bu cihaza kaydedilemiyor'), STORE_NOTE_MS);
}

// After the operation that met the refusal, so that its own toast does not replace this one.
store.onRefused((text) => setTimeout(() => storeNotice(text), 0));
