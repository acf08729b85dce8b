#!/usr/bin/python3
"""Makes the page's embedded font faces: page/screens/fonts/fonts.css.

    /usr/bin/python3 tools/make-fonts.py [--check]

Seven text faces and one symbol face, each a WOFF2 subset in a data: address, font-display swap.
The subset is the set of characters the page can show, which tools/page-chars.mjs collects from the
page's sources (texts, markup, style sheets, both languages' dictionaries); the file records that
set, and a test fails when a source gains a character the committed faces were not made for. The
symbol face ('ZUVRA Symbols', after the text faces in every font stack of the style sheet) holds
every character of the set that one of the text faces lacks (arrows, stars, the fire of the mission
line), so that no character the page shows depends on the fonts of the player's machine. Sources:
  - Inter: Debian's fonts-inter (/usr/share/fonts/opentype/inter), Regular, SemiBold and Bold
    (package 4.0~beta7; the files themselves say version 3.019).
  - Poppins: npm @fontsource/poppins, Regular, Medium and Bold; its "latin" and "latin-ext" files
    are merged first (ğ, İ and ş live in latin-ext).
  - Nunito Sans: npm @fontsource-variable/nunito-sans, the weight-axis variable face, latin and
    latin-ext merged. It is a development dependency; where node_modules lacks it, it is installed
    (pinned) under build/font-src/ with npm.
  - The symbols: Debian's fonts-symbola (Symbola 9.17, monochrome outlines; "free for any use; they
    may be opened, edited, modified, regenerated, packaged and redistributed"), which asks for no
    notice in the copies, unlike DejaVu's licence, whose text would cost more bytes than the glyphs.

fontTools comes from Debian's python3-fonttools, which serves /usr/bin/python3 only, and writes the
WOFF2 files with Debian's python3-brotli (a sixth fewer bytes than WOFF with Zopfli's deflate:
Chromium and WebKitGTK, through libwoff2dec, both read it). The output is
committed so that the page build does not need any of this. --check only verifies the committed
file: every face loads, covers printable ASCII and the Turkish letters, every character of the set it was
made for has a glyph in every text face or in the symbol face, and that set still holds every
character of the page's sources.
"""
import base64
import io
import os
import re
import json
import subprocess
import sys
import unicodedata

try:
    from fontTools import merge, subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit('make-fonts: fontTools is missing; run with /usr/bin/python3 (Debian python3-fonttools)')

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
OUT_DIR = os.path.join(ROOT, 'page', 'screens', 'fonts')
OUT = os.path.join(OUT_DIR, 'fonts.css')
INTER = '/usr/share/fonts/opentype/inter'
SYMBOLA = '/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf'
SYMBOLS_FAMILY = "'ZUVRA Symbols'"
# A browser draws a letter and the combining mark after it in one face: where a text face lacks the
# mark, both come from the symbol face, which then needs the letter too. The dot above follows "i"
# where "İ" was lower-cased by other than Turkish rules.
MARK_BASES = {'\u0307': 'i'}
POPPINS = os.path.join(ROOT, 'node_modules', '@fontsource', 'poppins', 'files')
NUNITO_PKG = '@fontsource-variable/nunito-sans'
NUNITO_VERSION = '5.3.0'

TURKISH = 'çğıİöşüÇĞÖŞÜ'
ASCII = ''.join(chr(c) for c in range(0x20, 0x7F))
CHARS_TAG = 'characters: '

# Layout features kept: the subsetter's defaults plus the figures the style sheet asks for
# (tabular-nums, and the proportional and lining ones it leaves in place); stylistic sets, case
# forms and old-style figures would only add glyphs nobody asks for. Fractions are among the
# defaults but only ever drawn on request (diagonal-fractions), which the page never makes.
EXTRA_FEATURES = ['tnum', 'pnum', 'lnum', 'locl']
UNUSED_FEATURES = {'frac', 'numr', 'dnom'}


def page_chars():
    """The characters the page can show, from tools/page-chars.mjs."""
    try:
        out = subprocess.run(['node', os.path.join(ROOT, 'tools', 'page-chars.mjs'), '--json'],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit(f'make-fonts: cannot collect the page characters: {getattr(e, "stderr", "") or e}')
    return [chr(c) for c in json.loads(out)]


def ranges(chars):
    """Code points as hexadecimal ranges: '20-7E A0 B7'."""
    cps = sorted(ord(c) for c in chars)
    out = []
    i = 0
    while i < len(cps):
        j = i
        while j + 1 < len(cps) and cps[j + 1] == cps[j] + 1:
            j += 1
        out.append(f'{cps[i]:X}' if i == j else f'{cps[i]:X}-{cps[j]:X}')
        i = j + 1
    return ' '.join(out)


def unranges(text):
    chars = set()
    for part in text.split():
        a, _, b = part.partition('-')
        chars.update(chr(c) for c in range(int(a, 16), int(b or a, 16) + 1))
    return chars


def log(msg):
    print(f'make-fonts: {msg}', file=sys.stderr)


def nunito_dir():
    for base in (os.path.join(ROOT, 'node_modules'), os.path.join(ROOT, 'build', 'font-src', 'node_modules')):
        d = os.path.join(base, *NUNITO_PKG.split('/'), 'files')
        if os.path.isdir(d):
            return d
    prefix = os.path.join(ROOT, 'build', 'font-src')
    os.makedirs(prefix, exist_ok=True)
    log(f'installing {NUNITO_PKG}@{NUNITO_VERSION} under build/font-src')
    subprocess.run(['npm', 'install', '--no-save', '--no-audit', '--no-fund', '--loglevel=error',
                    '--prefix', prefix, f'{NUNITO_PKG}@{NUNITO_VERSION}'], check=True)
    return os.path.join(prefix, 'node_modules', *NUNITO_PKG.split('/'), 'files')


def load(path):
    font = TTFont(path, recalcTimestamp=False)
    font.flavor = None
    return font


def reload(font):
    # Fixed time stamps keep the output the same from run to run.
    font.recalcTimestamp = False
    buf = io.BytesIO()
    font.save(buf)
    buf.seek(0)
    return TTFont(buf, recalcTimestamp=False)


def merge_static(paths):
    """Latin and latin-ext of one static face, with fontTools.merge (duplicates are subset away)."""
    files = []
    stamp = 0
    for path in paths:
        buf = io.BytesIO()
        font = load(path)
        stamp = max(stamp, font['head'].modified)
        font.save(buf)
        buf.seek(0)
        files.append(buf)
    merged = merge.Merger().merge(files)
    merged['head'].created = merged['head'].modified = stamp  # the merger stamps the current time
    return reload(merged)


def merge_variable(base_path, ext_path, chars):
    """fontTools.merge cannot merge variable fonts, but both files are slices of one font: copy the
    glyphs that the base lacks (outline, metrics, variations and their components) from the other."""
    base = load(base_path)
    ext = load(ext_path)
    if [a.axisTag for a in base['fvar'].axes] != [a.axisTag for a in ext['fvar'].axes]:
        raise SystemExit('make-fonts: the Nunito Sans slices have different axes')
    bcmap = base.getBestCmap()
    ecmap = ext.getBestCmap()
    eglyf = ext['glyf']
    have = set(base.getGlyphOrder())
    wanted = []

    def want(name):
        if name in have or name in wanted:
            return
        g = eglyf[name]
        if g.isComposite():
            for comp in g.components:
                want(comp.glyphName)
        wanted.append(name)

    added = {}
    for ch in chars:
        cp = ord(ch)
        if cp not in bcmap and cp in ecmap:
            want(ecmap[cp])
            added[cp] = ecmap[cp]
    order = base.getGlyphOrder() + wanted
    bglyf = base['glyf']
    for name in wanted:
        bglyf.glyphs[name] = eglyf[name]
        base['hmtx'].metrics[name] = ext['hmtx'].metrics[name]
        base['gvar'].variations[name] = ext['gvar'].variations.get(name, [])
    bglyf.glyphOrder = order
    base.setGlyphOrder(order)
    for table in base['cmap'].tables:
        if table.isUnicode():
            table.cmap.update(added)
    # The advance-width variations index glyphs by number; without them, browsers take the
    # advances from the glyph variations' phantom points, which cover the added glyphs too.
    del base['HVAR']
    return reload(base)


def drop_compositions(font, chars):
    """Drops the compositions (ccmp ligatures) of a letter and a combining mark into a precomposed
    letter that is no character of the set. The set's only mark is the dot above, for the lower
    case of "I" with a dot; the subsetter would keep every dotted letter it composes (some 40 glyphs
    in Inter) although no text holds one. Such a mark sits on its letter by positioning instead."""
    if 'GSUB' not in font or not font['GSUB'].table.FeatureList:
        return
    cmap = font.getBestCmap()
    wanted = {cmap[ord(c)] for c in chars if ord(c) in cmap}
    marks = {cmap[ord(c)] for c in chars if unicodedata.combining(c) and ord(c) in cmap}
    gsub = font['GSUB'].table
    lookups = {i for fr in gsub.FeatureList.FeatureRecord if fr.FeatureTag == 'ccmp' for i in fr.Feature.LookupListIndex}
    for i in sorted(lookups):
        for st in gsub.LookupList.Lookup[i].SubTable:
            st = getattr(st, 'ExtSubTable', st)
            if not hasattr(st, 'ligatures'):
                continue
            for first, ligs in list(st.ligatures.items()):
                ligs[:] = [l for l in ligs if l.LigGlyph in wanted or not marks.intersection(l.Component)]
                if not ligs:
                    del st.ligatures[first]


def make_subset(font, chars):
    drop_compositions(font, chars)
    opts = subset.Options()
    opts.flavor = 'woff2'
    opts.hinting = False
    opts.layout_features = [f for f in subset.Options().layout_features if f not in UNUSED_FEATURES] + EXTRA_FEATURES
    # Copyright, family and style: the page names its families itself, and nothing reads the rest.
    opts.name_IDs = [0, 1, 2]
    opts.notdef_outline = True
    # CFF outlines (Inter) with their subroutines written out: the same drawing instructions, and
    # fewer bytes once deflated, since the face's shared subroutines now serve only a few glyphs.
    opts.desubroutinize = True
    # The style attributes table only names the instances of a variable face for font menus.
    opts.drop_tables = list(opts.drop_tables) + ['STAT']
    sub = subset.Subsetter(opts)
    sub.populate(text=''.join(chars))
    sub.subset(font)
    font.flavor = 'woff2'
    font.recalcTimestamp = False
    buf = io.BytesIO()
    try:
        font.save(buf)
    except ImportError as e:
        raise SystemExit(f'make-fonts: cannot write WOFF2 (Debian python3-brotli): {e}')
    return buf.getvalue()


def check_face(data, label, needs=TURKISH + ASCII):
    font = TTFont(io.BytesIO(data))
    if font.flavor != 'woff2':
        raise SystemExit(f'make-fonts: {label} is not a WOFF2 file')
    cmap = font.getBestCmap()
    missing = [ch for ch in needs if ord(ch) not in cmap]
    if missing:
        raise SystemExit(f'make-fonts: {label} lacks {"".join(missing)}')
    return font, len(cmap)


def faces(chars):
    nunito = nunito_dir()
    p = lambda w, s: os.path.join(POPPINS, f'poppins-{s}-{w}-normal.woff')
    n = lambda s: os.path.join(nunito, f'nunito-sans-{s}-wght-normal.woff2')
    i = lambda w: os.path.join(INTER, f'Inter-{w}.otf')
    return [
        ("'Nunito Sans'", '400 800', 'Nunito Sans variable', lambda: merge_variable(n('latin'), n('latin-ext'), chars)),
        ("'Poppins'", '400', 'Poppins Regular', lambda: merge_static([p(400, 'latin'), p(400, 'latin-ext')])),
        ("'Poppins'", '500', 'Poppins Medium', lambda: merge_static([p(500, 'latin'), p(500, 'latin-ext')])),
        ("'Poppins'", '600 900', 'Poppins Bold', lambda: merge_static([p(700, 'latin'), p(700, 'latin-ext')])),
        ("'Inter Custom'", '400 500', 'Inter Regular', lambda: load(i('Regular'))),
        ("'Inter Custom'", '600', 'Inter SemiBold', lambda: load(i('SemiBold'))),
        ("'Inter Custom'", '700 900', 'Inter Bold', lambda: load(i('Bold'))),
    ]


def unicode_range(chars):
    """The CSS unicode-range of a set: 'U+307,U+2190-2193'."""
    return ','.join(f'U+{r}' for r in ranges(chars).split())


def with_bases(chars):
    chars = set(chars)
    chars.update(MARK_BASES[c] for c in list(chars) if c in MARK_BASES)
    return sorted(chars, key=ord)


def face_name(font, label):
    return f"{label} {re.sub(r'^Version ', '', font['name'].getDebugName(5).split(';')[0])}"


def face_rule(family, weight, name, data, count, extra=''):
    b64 = base64.b64encode(data).decode('ascii')
    return (f'/* {name}: {count} characters, {len(data)} bytes */\n'
            f'@font-face{{font-family:{family};font-style:normal;font-weight:{weight};font-display:swap;{extra}'
            f'src:url(data:font/woff2;base64,{b64}) format("woff2")}}')


def build():
    chars = page_chars()
    rules = []
    # Characters some text face cannot draw: the symbol face draws them in every font stack.
    lacking = set()
    for family, weight, label, make in faces(chars):
        font = make()
        name = face_name(font, label)
        data = make_subset(font, chars)
        sub, count = check_face(data, f'{family} {weight}')
        cmap = sub.getBestCmap()
        lacking.update(c for c in chars if ord(c) not in cmap)
        log(f'{family} {weight}: {name}, {count} characters, {len(data)} bytes')
        rules.append(face_rule(family, weight, name, data, count))
    symbols = with_bases(lacking)
    font = load(SYMBOLA)
    name = face_name(font, 'Symbola')
    data = make_subset(font, symbols)
    _, count = check_face(data, SYMBOLS_FAMILY, symbols)
    log(f'{SYMBOLS_FAMILY}: {name}, {count} characters ({"".join(symbols)}), {len(data)} bytes')
    rules.append(face_rule(SYMBOLS_FAMILY, '400', name, data, count, f'unicode-range:{unicode_range(symbols)};'))
    os.makedirs(OUT_DIR, exist_ok=True)
    header = ('/* Embedded font faces, generated by tools/make-fonts.py: do not edit by hand.\n'
              '   The characters the page can show (tools/page-chars.mjs). The text faces: SIL Open Font\n'
              '   License 1.1; the symbol face: Symbola by George Douros, free for any use.\n'
              f'   {CHARS_TAG}{ranges(chars)} */\n')
    with open(OUT, 'w', encoding='utf-8', newline='\n') as f:
        f.write(header + '\n'.join(rules) + '\n')
    log(f'wrote {os.path.relpath(OUT, ROOT)} ({os.path.getsize(OUT)} bytes)')


def check():
    text = open(OUT, encoding='utf-8').read()
    made = re.search(re.escape(CHARS_TAG) + r'([0-9A-F -]+?) \*/', text)
    if not made:
        raise SystemExit('make-fonts: fonts.css does not say which characters it was made for')
    made = unranges(made.group(1))
    new = sorted(set(page_chars()) - made)
    if new:
        shown = ' '.join(f'U+{ord(c):04X} {c}' for c in new)
        raise SystemExit(f'make-fonts: the page now shows characters the faces were not made for ({shown}): '
                         'run /usr/bin/python3 tools/make-fonts.py')
    found = re.findall(r'font-family:([^;]+);font-style:normal;font-weight:([^;]+);font-display:swap;'
                       r'(?:unicode-range:([^;]+);)?src:url\(data:font/woff2;base64,([A-Za-z0-9+/=]+)', text)
    text_faces = [f for f in found if f[0] != SYMBOLS_FAMILY]
    symbol_faces = [f for f in found if f[0] == SYMBOLS_FAMILY]
    if len(text_faces) != 7 or len(symbol_faces) != 1:
        raise SystemExit(f'make-fonts: {len(text_faces)} text faces and {len(symbol_faces)} symbol faces in fonts.css, expected 7 and 1')
    everywhere = set(made)
    for family, weight, _, b64 in text_faces:
        font, count = check_face(base64.b64decode(b64), f'{family} {weight}')
        cmap = font.getBestCmap()
        extra = sorted(chr(c) for c in cmap if chr(c) not in made)
        if extra:
            raise SystemExit(f'make-fonts: {family} {weight} has characters it was not made for: {"".join(extra)}')
        everywhere &= {chr(c) for c in cmap}
        print(f'{family} {weight}: {count} characters, Turkish letters present')
    family, weight, declared, b64 = symbol_faces[0]
    font, count = check_face(base64.b64decode(b64), family, with_bases(made - everywhere))
    drawn = {chr(c) for c in font.getBestCmap()}
    if declared != unicode_range(drawn):
        raise SystemExit(f'make-fonts: {family} declares unicode-range {declared}, but draws {unicode_range(drawn)}')
    print(f'{family}: {count} characters, every character a text face lacks present')


if __name__ == '__main__':
    if '--check' in sys.argv[1:]:
        check()
    else:
        build()
        check()
