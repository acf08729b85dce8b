// The ball designer's working copy and what saving, applying and deleting do to the stored
// setting BALLS. No screen here: the designer (designer.js) draws what these return.

// The palette's own colours and names (the designer's "theme" mode).
function bwOwn() {
  const p = palCurrent();
  return { colors: p.colors.slice(0, BALL_N), names: (p.names || []).slice(0, BALL_N) };
}

// A working copy of the setting in force.
function bwFrom(b) {
  const s = ballSource(b);
  const src = s || bwOwn();
  return {
    mode: s ? b.mode : 'theme',
    id: s ? b.id : null,
    colors: src.colors.map((c) => String(c).toUpperCase()),
    names: src.names.slice(),
    marks: b.marks === 'off' ? 'off' : 'on',
    dirty: false,
  };
}

// A slot's name as shown: the stored names are Turkish, like the palettes' own.
function bwName(w, i) {
  return cosT(w.names[i] || colorName(w.colors[i]));
}

function bwSet(w, i, colour) {
  if (!hexOk(colour) || i < 0 || i >= BALL_N) return false;
  w.colors[i] = colour.toUpperCase();
  w.names[i] = colorName(w.colors[i]);
  w.dirty = true;
  return true;
}

function bwAll(w, i) {
  const c = w.colors[i];
  for (let k = 0; k < BALL_N; k++) {
    w.colors[k] = c;
    w.names[k] = colorName(c);
  }
  w.dirty = true;
}

// Loads a ready-made set: null for the palette's own colours, else a preset id.
function bwPreset(w, id) {
  const p = id ? BALL_PRESETS.find((x) => x.id === id) : null;
  const src = p || bwOwn();
  w.mode = p ? 'preset' : 'theme';
  w.id = p ? p.id : null;
  w.colors = src.colors.map((c) => c.toUpperCase());
  w.names = src.names.slice();
  w.dirty = false;
}

function bwPal(id) {
  return BALLS.pals.find((p) => p.id === id) || null;
}

function bwLoad(w, id) {
  const p = bwPal(id);
  if (!p) return false;
  w.mode = 'custom';
  w.id = p.id;
  w.colors = p.colors.map((c) => c.toUpperCase());
  w.names = w.colors.map(colorName);
  w.dirty = false;
  return true;
}

// Same as the setting in force: mode, id (unless the palette's own), clean, marks.
function bwInForce(w) {
  return !w.dirty && w.mode === BALLS.mode && (w.mode === 'theme' || w.id === BALLS.id) && w.marks === (BALLS.marks === 'off' ? 'off' : 'on');
}

// A card of the ready-made or personal lists equals the clean working copy.
function bwIs(w, mode, id) {
  return !w.dirty && w.mode === mode && (mode === 'theme' || w.id === id);
}

function bwLabel(w) {
  if (w.dirty) return cosT('Kişisel renkler (kaydedilmedi)');
  if (w.mode === 'preset') {
    const p = BALL_PRESETS.find((x) => x.id === w.id);
    if (p) return cosT(p.name);
  }
  if (w.mode === 'custom') {
    const p = bwPal(w.id);
    if (p) return p.name;
  }
  return cosT('Küre görünümünün renkleri');
}

// The two balls of a warning by colour name, and by number too when the names are alike: "Blue and
// Blue" would not tell the player which two.
function bwPairNames(w, pair) {
  const names = pair.map((i) => bwName(w, i));
  if (names[0] !== names[1]) return names;
  return pair.map((i, k) => cosT('{0}. top ({1})', [i + 1, names[k]]));
}

// The first warning of the colour check, or ''.
function bwWarn(w) {
  const r = ballCheck(w.colors);
  if (r.same) return cosT('Bazı toplar aynı renkte. Ayırt edebilmen için top işaretleri bu palette her zaman açık kalır.');
  if (r.close && r.pair) return cosT('{0} ve {1} birbirine çok yakın; oyunda karışabilir. Rengi değiştirmeni ya da top işaretlerini açık tutmanı öneririz.', bwPairNames(w, r.pair));
  if (r.cvdClose && r.cpair) return cosT('Renk körlüğü olan oyuncular için {0} ve {1} benzer görünebilir. Top işaretlerini açık tutmanı öneririz.', bwPairNames(w, r.cpair));
  return '';
}

function bwCut(name) {
  return cosCut(String(name == null ? '' : name).trim(), 24);
}

// A new id from the clock; one that exists already (two saves in one millisecond) gets a suffix.
function bwNewId() {
  const base = 'p' + Date.now().toString(36);
  let id = base;
  for (let n = 2; bwPal(id); n++) id = `${base}-${n}`;
  return id;
}

// A change of the stored setting, made on BALLS and stored. When the device refused the record,
// BALLS is read back as the device holds it and the change is gone: false.
function bwKeep(change) {
  change(BALLS);
  if (ballSave()) return true;
  BALLS = ballLoad();
  return false;
}

// What the designer says when the device kept nothing; the working copy stays as it was.
function bwRefused(text) {
  return { ok: false, refused: true, msg: cosT(text) };
}

function bwFull() {
  return { ok: false, msg: cosT('En fazla {0} kişisel palet kaydedebilirsin', [BALL_MAX_PALS]) };
}

function bwNewPal(w, name) {
  return { id: bwNewId(), name: bwCut(name) || cosT('Paletim {0}', [BALLS.pals.length + 1]), colors: w.colors.map((c) => c.toUpperCase()) };
}

// The working copy becomes the clean personal palette p.
function bwClean(w, p) {
  w.mode = 'custom';
  w.id = p.id;
  w.names = p.colors.map(colorName);
  w.dirty = false;
}

// Save: rename a clean personal palette, overwrite a dirty one, else make a new one. The
// setting in force never changes here.
function bwSave(w, name) {
  const own = w.mode === 'custom' ? bwPal(w.id) : null;
  const n = bwCut(name);
  if (own && !w.dirty) {
    if (!n) return { ok: false, msg: cosT('Palete bir ad ver') };
    if (!bwKeep(() => { own.name = n; })) return bwRefused('Palet adı kaydedilemedi: bu cihaz kaydı kabul etmedi.');
    return { ok: true, msg: cosT('Palet adı kaydedildi'), name: n };
  }
  if (own) {
    const kept = bwKeep(() => {
      own.colors = w.colors.map((c) => c.toUpperCase());
      if (n) own.name = n;
    });
    if (!kept) return bwRefused('Palet güncellenemedi: bu cihaz kaydı kabul etmedi. Renklerin bu ekranda duruyor.');
    bwClean(w, own);
    return { ok: true, msg: cosT('Palet güncellendi'), name: own.name };
  }
  if (BALLS.pals.length >= BALL_MAX_PALS) return bwFull();
  const p = bwNewPal(w, name);
  if (!bwKeep((b) => { b.pals.push(p); })) return bwRefused('Palet kaydedilemedi: bu cihaz kaydı kabul etmedi. Renklerin bu ekranda duruyor.');
  bwClean(w, p);
  return { ok: true, msg: cosT('Palet kaydedildi'), name: p.name };
}

// Apply: a dirty copy goes into its own palette or a new one, and becomes the setting, in one
// stored record: the device keeps both or neither.
function bwApply(w, name) {
  let own = null;
  let add = null;
  if (w.dirty) {
    own = w.mode === 'custom' ? bwPal(w.id) : null;
    if (!own) {
      if (BALLS.pals.length >= BALL_MAX_PALS) return bwFull();
      add = bwNewPal(w, name);
    }
  }
  const n = bwCut(name);
  const p = own || add;
  const kept = bwKeep((b) => {
    if (add) b.pals.push(add);
    if (own) {
      own.colors = w.colors.map((c) => c.toUpperCase());
      if (n) own.name = n;
    }
    b.mode = p ? 'custom' : w.mode;
    b.id = p ? p.id : w.mode === 'theme' ? null : w.id;
    b.marks = w.marks;
  });
  if (!kept) return bwRefused('Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.');
  if (p) bwClean(w, p);
  ballApplyNow();
  return { ok: true, msg: cosT('Top renkleri uygulandı') };
}

// Delete a personal palette. The one in force gives way to the palette's own colours at once;
// a working copy of it keeps its colours as unsaved ones. {ok: false} for an unknown id.
function bwDelete(w, id) {
  const i = BALLS.pals.findIndex((p) => p.id === id);
  if (i < 0) return { ok: false };
  const inForce = BALLS.mode === 'custom' && BALLS.id === id;
  const kept = bwKeep((b) => {
    b.pals.splice(i, 1);
    if (inForce) {
      b.mode = 'theme';
      b.id = null;
    }
  });
  if (!kept) return bwRefused('Palet silinemedi: bu cihaz kaydı kabul etmedi.');
  if (inForce) ballApplyNow();
  if (w && w.mode === 'custom' && w.id === id) {
    w.mode = 'theme';
    w.id = null;
    w.dirty = true;
  }
  return { ok: true };
}
