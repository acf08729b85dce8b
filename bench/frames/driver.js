// The bench's script inside the page it weighs (bench/frames/bench.mjs puts it in front of the
// page's own scripts, with window.__FRAMES_CASE__ set just before it). It plays the same part in
// headless Chromium and in the desktop program: it seeds a returning player wearing the case's
// theme and look, waits for the bench's real click on "Oyna" (which also lets the sound start),
// then taps the board as a player would, about three times a second (the slot that makes the
// biggest group with the sphere in hand, else any empty one), and counts animation frames over a
// window of wall-clock time it announces in advance, so that the bench can read the CPU of the
// whole process tree over the same window. On the simple page it taps a plain canvas instead.
// Reports go to window.__frames (Chromium) and out through open_url to the fake browser (desktop):
// "https://example.test/frames/<kind>/<i>/<n>?<json in pieces>". A page under study may leave
// figures of its own in window.__framesExtra (the time its draw calls took, say): the result
// carries them and the bench prints them under the case.
(function () {
  'use strict';
  var C = window.__FRAMES_CASE__ || {};
  var desk = window.__ZUVRA_DESK__;
  var out = (window.__frames = { reports: {} });

  function report(kind, data) {
    out.reports[kind] = data;
    if (!desk) return;
    var text = encodeURIComponent(JSON.stringify(data)), size = 1800;
    var n = Math.max(1, Math.ceil(text.length / size));
    for (var i = 0; i < n; i++) {
      desk.invoke('open_url', { url: 'https://example.test/frames/' + kind + '/' + i + '/' + n + '?' + text.slice(i * size, (i + 1) * size) }).catch(function () {});
    }
  }

  // A returning player, the same on every load: the case's theme, no tours, no tutorial.
  if (!C.simple) {
    try {
      localStorage.clear();
      var seed = {
        'zuvrap.list': JSON.stringify([{ id: 'p1', name: 'Deniz', av: 2, created: 1 }]),
        'zuvrap.active': 'p1',
        'zuvra.tutDone': '1',
        'zuvrad.menuTour': '1',
        'zuvrad.seen': '1',
        'zuvrad.glass41': '1',
        'zuvrad.lang': 'tr',
        'zuvra.ui': C.theme || 'glass',
      };
      for (var k in seed) localStorage.setItem(k, seed[k]);
    } catch (e) { /* the page starts as a first start */ }
  }

  // A seeded source, so every case taps alike.
  var seedN = 12345;
  function rnd() {
    seedN = (seedN * 1103515245 + 12345) & 0x7fffffff;
    return seedN / 0x80000000;
  }

  // --- counting frames ----------------------------------------------------------------------
  var plan = null, frames = 0, firstAt = 0, lastAt = 0, gaps = [], draws0 = 0, taps = 0, placed = 0, rounds = 0;
  function tick() {
    var now = Date.now();
    if (plan && now >= plan.start && now <= plan.end) {
      if (!frames) {
        firstAt = now;
        draws0 = typeof drawCount === 'number' ? drawCount : 0;
      } else gaps.push(now - lastAt);
      frames++;
      lastAt = now;
    }
    if (plan && now > plan.end) finish();
    else requestAnimationFrame(tick);
  }
  function finish() {
    var g = gaps.slice().sort(function (a, b) { return a - b; });
    var q = function (p) { return g.length ? g[Math.min(g.length - 1, Math.floor(p * g.length))] : 0; };
    var ctxState = '';
    try { ctxState = audioState(); } catch (e) { ctxState = '?'; }
    report('result', {
      frames: frames,
      seconds: (lastAt - firstAt) / 1000,
      fps: frames > 1 ? (frames - 1) / ((lastAt - firstAt) / 1000) : 0,
      p50: q(0.5), p90: q(0.9), worst: g.length ? g[g.length - 1] : 0,
      draws: (typeof drawCount === 'number' ? drawCount : 0) - draws0,
      taps: taps, placed: placed, rounds: rounds, audio: ctxState,
      ui: document.documentElement.getAttribute('data-ui') || '',
      extra: window.__framesExtra || null,
      noBlur: document.documentElement.classList.contains('no-blur'),
      vw: innerWidth, vh: innerHeight, dpr: devicePixelRatio,
    });
  }
  function audioState() {
    if (C.simple) return 'none';
    return typeof ZuvraAudio !== 'undefined' && ZuvraAudio && ZuvraAudio.track ? 'built' : 'none';
  }
  // The window starts a little after its announcement reaches the bench.
  function announce() {
    var start = Date.now() + (C.lead || 1200);
    plan = { start: start, end: start + (C.seconds || 5) * 1000 };
    report('plan', plan);
    requestAnimationFrame(tick);
  }

  // --- the simple page ---------------------------------------------------------------------
  function simplePage() {
    var cv = document.getElementById('cv');
    var ctx = cv.getContext('2d');
    var rings = [];
    var w = 0, h = 0;
    function size() {
      w = cv.clientWidth;
      h = cv.clientHeight;
      cv.width = Math.round(w * devicePixelRatio);
      cv.height = Math.round(h * devicePixelRatio);
    }
    size();
    addEventListener('resize', size);
    cv.addEventListener('pointerdown', function (e) {
      var b = cv.getBoundingClientRect();
      rings.push({ x: e.clientX - b.left, y: e.clientY - b.top, t: 0 });
    });
    (function draw(t) {
      var d = devicePixelRatio;
      ctx.setTransform(d, 0, 0, d, 0, 0);
      ctx.fillStyle = '#0b0e14';
      ctx.fillRect(0, 0, w, h);
      var cx = w / 2, cy = h / 2, R = Math.min(w, h) * 0.45;
      for (var i = 0; i < 36; i++) {
        var a = (i / 12) * Math.PI * 2 + t / 2000 * (1 + (i % 3)), rr = R * (0.44 + 0.24 * (i % 3));
        ctx.fillStyle = ['#FF6B5E', '#3D9BF0', '#FFC73A', '#22A06B'][i % 4];
        ctx.beginPath();
        ctx.arc(cx + rr * Math.sin(a), cy - rr * Math.cos(a), R * 0.07, 0, Math.PI * 2);
        ctx.fill();
      }
      rings = rings.filter(function (r) { return (r.t += 1 / 30) < 1; });
      rings.forEach(function (r) {
        ctx.strokeStyle = 'rgba(255,255,255,' + (1 - r.t) + ')';
        ctx.lineWidth = 3;
        ctx.beginPath();
        ctx.arc(r.x, r.y, 10 + 40 * r.t, 0, Math.PI * 2);
        ctx.stroke();
      });
      requestAnimationFrame(draw);
    })(0);
    if (desk) desk.invoke('desk_ready', { v: 'simple' }).catch(function () {});
    var started = false;
    cv.addEventListener('click', function () {
      if (started) return;
      started = true;
      setInterval(function () {
        var b = cv.getBoundingClientRect();
        tapAt(cv, b.left + 20 + rnd() * (b.width - 40), b.top + 20 + rnd() * (b.height - 40));
      }, C.tapMs || 330);
      setTimeout(announce, C.warm || 1500);
    });
    // A window not shown yet has no size (the desktop program shows it at desk_ready).
    var shown = setInterval(function () {
      if (!innerWidth) return;
      clearInterval(shown);
      size();
      var b = cv.getBoundingClientRect();
      report('menu', { play: [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)], vw: innerWidth, vh: innerHeight });
    }, 50);
  }

  // --- the game ------------------------------------------------------------------------------
  function tapAt(target, x, y) {
    var o = { clientX: x, clientY: y, pointerId: 7, isPrimary: true, pointerType: C.touch ? 'touch' : 'mouse', bubbles: true, button: 0, buttons: 1 };
    target.dispatchEvent(new PointerEvent('pointerdown', o));
    setTimeout(function () {
      o.buttons = 0;
      target.dispatchEvent(new PointerEvent('pointerup', o));
    }, 50);
    taps++;
  }

  // The empty slot where the sphere in hand makes the biggest group (any empty one else).
  function pickSlot() {
    var best = null, bestN = 0, empty = [];
    var c = G.queue && G.queue.length ? G.queue[0] : -1;
    for (var r = 0; r < 3; r++) {
      for (var i = 0; i < G.n; i++) {
        if (G.rings[r].slots[i] !== -1) continue;
        empty.push([r, i]);
        G.rings[r].slots[i] = c;
        var n = 0;
        try { n = group(G, r, i).length; } catch (e) { n = 0; }
        G.rings[r].slots[i] = -1;
        if (n > bestN) { bestN = n; best = [r, i]; }
      }
    }
    if (bestN >= 2 && rnd() < 0.8) return best;
    return empty.length ? empty[Math.floor(rnd() * empty.length)] : null;
  }

  function gameTap() {
    if (typeof state !== 'string' || typeof G === 'undefined' || !G) return;
    if (state !== 'play') return;
    if (typeof busy !== 'undefined' && busy) return;
    var s = pickSlot();
    if (!s) return;
    var cv = document.getElementById('cv');
    var box = cv.getBoundingClientRect();
    var p = slotPos(s[0], s[1]);
    var before = G.moves;
    tapAt(cv, box.left + p[0], box.top + p[1]);
    setTimeout(function () { if (G && G.moves !== before) placed++; }, 80);
  }

  // A round that ended is followed by a new one, as a player would press "Tekrar".
  var endedAt = 0;
  function keepPlaying() {
    if (typeof state !== 'string') return;
    if (state === 'play' || state === 'ending') { endedAt = 0; return; }
    if (!endedAt) endedAt = Date.now();
    if (Date.now() - endedAt > 800 && typeof newGame === 'function') {
      endedAt = 0;
      rounds++;
      newGame('normal');
    }
  }

  function ready() {
    var s = document.getElementById('splash');
    return typeof state === 'string' && (!s || s.hidden || getComputedStyle(s).display === 'none');
  }

  function wear() {
    if (typeof tro === 'undefined' || !tro) return;
    // A priced theme shows only when owned: without this the page falls back to glass.
    if (C.theme && typeof applyUITheme === 'function') {
      tro.unlocked['ui:' + C.theme] = true;
      applyUITheme(C.theme);
    }
    if (C.look !== 'heavy') return;
    var heavy = { bg: 'bg_galaxy', ring: 'ring_neon', pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };
    for (var k in heavy) tro.unlocked[heavy[k]] = true;
    var eq = {};
    for (var e in tro.equip) eq[e] = tro.equip[e];
    for (var h in heavy) eq[h] = heavy[h];
    tro.equip = eq;
    if (typeof applyLook === 'function') applyLook();
  }

  function game() {
    var t = setInterval(function () {
      if (!ready()) return;
      clearInterval(t);
      wear();
      if (typeof resetNav === 'function') resetNav('intro');
      setTimeout(function () {
        var b = document.getElementById('play').getBoundingClientRect();
        report('menu', { play: [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)], vw: innerWidth, vh: innerHeight });
        var w = setInterval(function () {
          if (state !== 'play') return;
          clearInterval(w);
          setInterval(function () { keepPlaying(); gameTap(); }, C.tapMs || 330);
          setTimeout(announce, C.warm || 1500);
        }, 50);
      }, 600);
    }, 50);
  }

  if (C.simple) addEventListener('load', simplePage);
  else addEventListener('load', game);
})();
