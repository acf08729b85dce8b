// The trophy road screen: the total and the next reward, the list of rewards joined by a drawn
// path, and the switch that puts a reached reward in use.

const ROAD_MIN_ENTRIES = 10;
const ROAD_AHEAD = 3;
const ROAD_RELAYOUT_MS = 60;
let roadCentre = false;

// Indexes listed: from 0 up to, not including, max(10, next + 3); a total so large that the
// index is no longer a whole number in floating point lists the fixed rewards and the next one.
function roadIndexes(next) {
  const end = Math.max(ROAD_MIN_ENTRIES, next + ROAD_AHEAD);
  const out = [];
  if (!Number.isSafeInteger(end)) {
    for (let i = 0; i < REWARDS_FIXED.length; i++) out.push(i);
    out.push(next);
    return out;
  }
  for (let i = Math.max(0, end - ROAD_WALK_MAX); i < end; i++) out.push(i);
  return out;
}

function roadInUse(r) {
  return !!tro.equip && tro.equip[r.kind] === r.id && eq(r.kind) === r.id;
}

function roadToggle(r) {
  if (!tro.unlocked[r.id]) return;
  tro.equip[r.kind] = roadInUse(r) ? 'off' : r.id;
  saveTro();
  if (r.kind === 'ball') callOut('buildSprites');
  callOut('invalidate');
  renderRoad();
  progHud();
}

// The trophy total with its cup (framed with the gold frame) and the bar to the next reward; the
// profile page's trophy card shows the same two.
function roadTotalEl(total) {
  const num = mkEl('span', 'road-total');
  if (eq('frame') === 'frame_gold') num.classList.add('framed');
  num.innerHTML = progIcon('cup', 'pico');
  num.appendChild(mkEl('b', '', progNum(total)));
  num.appendChild(mkEl('span', 'unit', i18nCount(total, 'kupa')));
  return num;
}

function roadBarEl(prog) {
  const bar = mkEl('div', 'bar road-bar');
  const fill = mkEl('i');
  fill.style.transform = `scaleX(${prog.pct / 100})`;
  bar.appendChild(fill);
  return bar;
}

function roadHead(total, prog) {
  const head = mkEl('div', 'group road-head');
  head.id = 'roadHead';
  const top = mkEl('div', 'road-top');
  top.appendChild(roadTotalEl(total));
  const title = troTitleName(eq('title'));
  const t = mkEl('span', 'road-title', title);
  t.hidden = !title;
  top.appendChild(t);
  head.appendChild(top);
  head.appendChild(roadBarEl(prog));
  const nx = mkEl('div', 'sub road-next');
  nx.innerHTML = i18nCount(prog.nx.remaining, 'Sıradaki: <b>{0}</b> · {1} kupa kaldı', [progEsc(prog.nx.reward.name), progNum(prog.nx.remaining)]);
  head.appendChild(nx);
  return head;
}

function roadEntry(i, next) {
  const r = rewardAt(i);
  const reached = !!tro.unlocked[r.id];
  const item = mkEl('div', 'road-item ' + (reached ? 'reached' : 'locked'));
  if (i === next) item.classList.add('next');
  if (i % 2 === 1) item.classList.add('right');
  item.dataset.index = String(i);
  const node = mkEl('div', 'road-node');
  node.innerHTML = progIcon(reached ? 'cup' : i === next ? 'gift' : 'lock', 'pico');
  item.appendChild(node);
  const body = mkEl('div', 'road-body');
  body.appendChild(mkEl('div', 'road-at', progNum(r.at) + ' ' + __t('kupa')));
  body.appendChild(mkEl('div', 'road-name', r.name));
  body.appendChild(mkEl('div', 'sub road-desc', r.desc));
  if (reached) {
    const on = roadInUse(r);
    const b = mkEl('button', 'pfb road-use' + (on ? ' on' : ''), __t(on ? 'Kullanılıyor' : 'Kullan'));
    b.type = 'button';
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
    b.addEventListener('click', () => roadToggle(r));
    body.appendChild(b);
  } else {
    body.appendChild(mkEl('div', 'road-left', __t('{0} kaldı', [progNum(r.at - (Number(tro.total) || 0))])));
  }
  item.appendChild(body);
  return item;
}

// Joins the node centres with cubic curves; the second path covers the stretch up to the next.
function roadPath(list, next) {
  const old = list.querySelector('svg.road-path');
  if (old) old.remove();
  const nodes = [...list.querySelectorAll('.road-item')].map((it) => ({ i: Number(it.dataset.index), n: it.querySelector('.road-node') }));
  const box = list.getBoundingClientRect();
  if (!nodes.length || box.height <= 0) return;
  const pts = nodes.map(({ i, n }) => {
    const r = n.getBoundingClientRect();
    return { i, x: r.left - box.left + r.width / 2, y: r.top - box.top + r.height / 2 };
  });
  const d = (upto) => {
    let s = '';
    for (let k = 0; k < pts.length && pts[k].i <= upto; k++) {
      const p = pts[k];
      if (!k) {
        s = `M${p.x.toFixed(1)} ${p.y.toFixed(1)}`;
        continue;
      }
      const q = pts[k - 1];
      const my = ((q.y + p.y) / 2).toFixed(1);
      s += ` C${q.x.toFixed(1)} ${my} ${p.x.toFixed(1)} ${my} ${p.x.toFixed(1)} ${p.y.toFixed(1)}`;
    }
    return s;
  };
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('class', 'road-path');
  svg.setAttribute('width', String(Math.ceil(box.width)));
  svg.setAttribute('height', String(Math.ceil(box.height)));
  svg.setAttribute('aria-hidden', 'true');
  for (const [cls, upto] of [['all', Infinity], ['done', next]]) {
    const p = document.createElementNS(ns, 'path');
    p.setAttribute('class', cls);
    p.setAttribute('d', d(upto));
    svg.appendChild(p);
  }
  list.insertBefore(svg, list.firstChild);
}

function roadTabs() {
  const seg = mkEl('div', 'seg road-tabs');
  const a = mkEl('button', 'on', __t('Kupa Yolu'));
  a.type = 'button';
  a.setAttribute('aria-pressed', 'true');
  const b = mkEl('button', '', __t('Genel Sıralama'));
  b.type = 'button';
  b.setAttribute('aria-pressed', 'false');
  b.addEventListener('click', () => {
    progSfx('ui');
    const open = () => {
      if (typeof openLb === 'function') openLb('pause');
      else pressBtn('lbBtn');
    };
    try {
      if (typeof keepHistory === 'function') keepHistory(open);
      else open();
    } catch (e) { console.error('roadTabs failed:', e); /* the road stays */ }
  });
  seg.append(a, b);
  return seg;
}

function renderRoad() {
  const panel = $('roadPanel');
  const body = panel ? panel.querySelector('.scr-b') : null;
  if (!body) return;
  const total = Math.max(0, Number(tro.total) || 0);
  const prog = troProgress(total);
  const next = prog.nx.index;
  const list = mkEl('div', 'road-list');
  list.id = 'roadList';
  for (const i of roadIndexes(next)) list.appendChild(roadEntry(i, next));
  const keep = panel.scrollTop;
  body.replaceChildren(roadTabs(), roadHead(total, prog), list,
    mkEl('p', 'sub road-note', __t('Ödüller yalnızca görünümü değiştirir. Bir kez açılan ödül, kupan düşse de açık kalır.')));
  if (panel.hidden) return;
  roadPath(list, next);
  if (roadCentre) {
    const nx = list.querySelector('.road-item.next');
    if (nx && list.getBoundingClientRect().height > 0) {
      roadCentre = false;
      const pr = panel.getBoundingClientRect();
      const er = nx.getBoundingClientRect();
      panel.scrollTop = Math.max(0, panel.scrollTop + (er.top + er.height / 2) - (pr.top + pr.height / 2));
    }
  } else {
    panel.scrollTop = keep;
  }
}

function openRoad() {
  roadCentre = true;
  renderRoad();
  if (typeof go === 'function') go('roadPanel');
  progSfx('open');
  setTimeout(() => {
    if ($('roadPanel') && !$('roadPanel').hidden) renderRoad();
  }, ROAD_RELAYOUT_MS);
}

// The leaderboard's segment tab opens the road.
lbLinksAdd({ road: openRoad });

// The menu's hidden road button is what the dock and the trophy strip press; the result screen
// has its own.
function roadWire() {
  for (const id of ['roadBtn', 'overRoad']) {
    const b = $(id);
    if (b) b.addEventListener('click', () => openRoad());
  }
}

if (typeof onBoot === 'function') onBoot(6, roadWire);
