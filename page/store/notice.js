// The one word to the player when the device keeps nothing more: at the first profile write it
// refused, once per visit, and the game goes on. Operations that could not be stored say so on
// their own screens; this tells why.

const STORE_NOTE_MS = 4500;
const STORE_NOTE_WAIT_MS = 400;

function storeNotice() {
  // Under the splash nobody would read it: it waits for the splash to go.
  if ($('splash')) {
    setTimeout(storeNotice, STORE_NOTE_WAIT_MS);
    return;
  }
  note(__t('İlerlemen bu cihaza kaydedilemiyor'), STORE_NOTE_MS);
}

// After the operation that met the refusal, so that its own toast does not replace this one.
store.onRefused(() => setTimeout(storeNotice, 0));
