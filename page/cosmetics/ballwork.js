// The ball designer's working copy and what saving, applying and deleting do to the stored
// setting BALLS. No screen here: the designer (designer.js) draws what these return.

// The palette's own colours and names (the designer's "theme" mode).
function bwOwn() {
  const p = typeof palCurrent === 'function' ? palCurrent() : PALETTES[0];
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

function bwAdd(w, name) {
  if (BALLS.pals.length >= BALL_MAX_PALS) return { ok: false, msg: cosT('En fazla {0} kişisel palet kaydedebilirsin', [BALL_MAX_PALS]) };
  const p = { id: bwNewId(), name: bwCut(name) || cosT('Paletim {0}', [BALLS.pals.length + 1]), colors: w.colors.map((c) => c.toUpperCase()) };
  BALLS.pals.push(p);
  ballSave();
  w.mode = 'custom';
  w.id = p.id;
  w.names = p.colors.map(colorName);
  w.dirty = false;
  return { ok: true, msg: cosT('Palet kaydedildi'), name: p.name };
}

// Save: rename a clean personal palette, overwrite a dirty one, else make a new one. The
// setting in force never changes here.
function bwSave(w, name) {
  const own = w.mode === 'custom' ? bwPal(w.id) : null;
  if (own && !w.dirty) {
    const n = bwCut(name);
    if (!n) return { ok: false, msg: cosT('Palete bir ad ver') };
    own.name = n;
    ballSave();
    return { ok: true, msg: cosT('Palet adı kaydedildi'), name: n };
  }
  if (own) {
    own.colors = w.colors.map((c) => c.toUpperCase());
    const n = bwCut(name);
    if (n) own.name = n;
    ballSave();
    w.names = own.colors.map(colorName);
    w.dirty = false;
    return { ok: true, msg: cosT('Palet güncellendi'), name: own.name };
  }
  return bwAdd(w, name);
}

// Apply: a dirty copy is saved first (its own palette or a new one), then it is the setting.
function bwApply(w, name) {
  if (w.dirty) {
    const own = w.mode === 'custom' ? bwPal(w.id) : null;
    const r = own ? bwSave(w, name) : bwAdd(w, name);
    if (!r.ok) return r;
  }
  BALLS.mode = w.mode;
  BALLS.id = w.mode === 'theme' ? null : w.id;
  BALLS.marks = w.marks;
  ballSave();
  ballApplyNow();
  return { ok: true, msg: cosT('Top renkleri uygulandı') };
}

// Delete a personal palette. The one in force gives way to the palette's own colours at once;
// a working copy of it keeps its colours as unsaved ones.
function bwDelete(w, id) {
  const i = BALLS.pals.findIndex((p) => p.id === id);
  if (i < 0) return false;
  BALLS.pals.splice(i, 1);
  if (BALLS.mode === 'custom' && BALLS.id === id) {
    BALLS.mode = 'theme';
    BALLS.id = null;
    ballSave();
    ballApplyNow();
  } else {
    ballSave();
  }
  if (w && w.mode === 'custom' && w.id === id) {
    w.mode = 'theme';
    w.id = null;
    w.dirty = true;
  }
  return true;
}
