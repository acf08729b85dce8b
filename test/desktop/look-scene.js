// Scene script of the look tests (looks.mjs), put in front of the game page's own scripts by
// look-page.mjs. On the first run it seeds a returning player who has not seen the menu tour; then
// it reports what the page shows through open_url ("https://example.test/look/<scene>?<json>"),
// which the test's fake browser logs. The test answers with real presses: the tour's "İleri" for
// every step, then the drawer button. The first-run page (look-page.mjs --first-run) seeds nothing:
// a new player meets the first-profile form and then the tutorial.
(function () {
  'use strict';
  var firstRun = typeof LOOK_FIRST_RUN !== 'undefined' && LOOK_FIRST_RUN === true;
  if (!firstRun && !localStorage.getItem('look.seeded')) {
    localStorage.clear();
    var seed = {
      'zuvrap.list': JSON.stringify([{ id: 'p1', name: 'Deniz', av: 2, created: 1 }]),
      'zuvrap.active': 'p1',
      'zuvra.tutDone': '1',
      'zuvrad.seen': '1',
      'zuvrad.lang': 'tr',
      // The screens of the collection case open without their own tours.
      'zuvrad.tour.profilePage': '1',
      'zuvrad.tour.collPanel': '1',
      'zuvrad.tour.settingsPanel': '1',
    };
    for (var k in seed) localStorage.setItem(k, seed[k]);
    localStorage.setItem('look.seeded', '1');
  }
  var desk = window.__ZUVRA_DESK__;
  function report(scene, data) {
    if (desk) desk.invoke('open_url', { url: 'https://example.test/look/' + scene + '?' + encodeURIComponent(JSON.stringify(data)) });
  }
  function el(id) { return document.getElementById(id); }
  function box(e) { var r = e.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; }
  function centre(e) { var r = e.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; }
  function flags() {
    return { noBlur: document.documentElement.classList.contains('no-blur'), vw: innerWidth, vh: innerHeight };
  }
  // The background opacity of each surface that lies over the game, whether shown or not.
  function surfaces() {
    var out = {};
    [['screen', '#settingsPanel'], ['menu', '#intro'], ['card', '#pause > .card'], ['tut', '#tut'], ['dock', '#dock'],
      ['tour', '#mtCard'], ['toast', '#achToast'], ['drawer', '#drawer']].forEach(function (e) {
      var c = getComputedStyle(document.querySelector(e[1])).backgroundColor;
      var m = c.match(/\/\s*([\d.]+)\s*\)$/) || c.match(/^rgba\([^,]+,[^,]+,[^,]+,\s*([\d.]+)\)$/);
      out[e[0]] = m ? Number(m[1]) : (c === 'transparent' ? 0 : 1);
    });
    return out;
  }

  // Calls fn once the elements' transitions have ended.
  function settled(ids, fn) {
    setTimeout(function () {
      var running = [];
      ids.forEach(function (id) {
        var e = el(id);
        if (e && e.getAnimations) running = running.concat(e.getAnimations());
      });
      Promise.all(running.map(function (a) { return a.finished.catch(function () {}); })).then(function () { setTimeout(fn, 100); });
    }, 100);
  }

  var shownStep = -2;
  function watchTour() {
    var on = typeof tourI === 'number' && tourI >= 0;
    if (on && tourI !== shownStep) {
      shownStep = tourI;
      // Once the highlight and the card have moved (0.28 s, longer on a busy machine).
      settled(['mtHole', 'mtCard'], function () {
        var step = tourSteps[tourI];
        report('tour', {
          i: tourI, n: tourSteps.length, title: step.title, vh: innerHeight, hole: box(el('mtHole')),
          target: box(tourTarget(step, tourScreen)), card: box(el('mtCard')), next: centre(el('mtNext')),
        });
      });
    } else if (!on && shownStep >= 0) {
      var f = flags();
      f.drawerBtn = centre(el('drawerBtn'));
      f.dockProf = centre(el('dockProf'));
      f.play = centre(el('play'));
      f.score = box(el('score'));
      report('menu', f);
      watchDrawer();
      watchProfile();
      watchRound();
      return;
    }
    setTimeout(watchTour, 100);
  }
  function watchDrawer() {
    var d = el('drawer');
    if (d && !d.hidden) {
      settled(['drawer', 'drawerOv'], function () {
        var f = flags();
        var items = d.querySelectorAll('button');
        f.drawer = box(d);
        f.itemsEnd = items.length ? box(items[items.length - 1]).b : f.drawer.t;
        f.background = getComputedStyle(d).backgroundColor;
        report('drawer', f);
      });
      return;
    }
    setTimeout(watchDrawer, 100);
  }
  // The collection case: the profile page's collection button, then the collection itself once
  // the covers near the view are drawn.
  function shown(id) { var e = el(id); return !!e && !e.hidden; }
  function watchProfile() {
    if (shown('profilePage')) {
      var btn = Array.prototype.find.call(el('profilePage').querySelectorAll('button'), function (b) {
        return b.textContent === 'Koleksiyonu aç: setler ve parçalar';
      });
      if (btn) {
        btn.scrollIntoView({ block: 'center' });
        settled(['profilePage'], function () { report('profile', { coll: centre(btn) }); watchColl(); });
        return;
      }
    }
    setTimeout(watchProfile, 100);
  }
  function watchColl() {
    var imgs = shown('collPanel') ? document.querySelectorAll('#collList .coll-cov img') : [];
    var ready = imgs.length > 0 && Array.prototype.every.call(imgs, function (i) { return i.complete && i.naturalWidth > 0; });
    if (ready) {
      settled(['collPanel'], function () {
        var f = flags();
        f.count = el('collCount').textContent;
        f.cover = box(imgs[0]);
        f.covers = imgs.length;
        f.head = box(el('collProg'));
        report('coll', f);
      });
      return;
    }
    setTimeout(watchColl, 100);
  }
  // The glass case: a round started with "Oyna", its pause card, the settings screen from there,
  // and the menu again over the paused round.
  function watchRound() {
    if (typeof state === 'string' && state === 'play' && curLayer() === null) {
      settled(['hud', 'tray'], function () { report('round', { pause: centre(el('pauseBtn')) }); watchPause(); });
      return;
    }
    setTimeout(watchRound, 100);
  }
  function watchPause() {
    if (shown('pause')) {
      settled(['pause'], function () {
        var f = flags();
        f.surfaces = surfaces();
        f.settings = centre(el('pauseSet'));
        report('pause', f);
        watchSettings();
      });
      return;
    }
    setTimeout(watchPause, 100);
  }
  function watchSettings() {
    if (shown('settingsPanel')) {
      settled(['settingsPanel'], function () {
        report('settings', { back: centre(el('settingsPanel').querySelector('.scr-h .back')) });
        watchPauseAgain();
      });
      return;
    }
    setTimeout(watchSettings, 100);
  }
  function watchPauseAgain() {
    if (shown('pause')) {
      settled(['pause'], function () { report('pause2', { menu: centre(el('menuBtn')) }); watchMenuAgain(); });
      return;
    }
    setTimeout(watchPauseAgain, 100);
  }
  function watchMenuAgain() {
    if (shown('intro')) {
      settled(['intro'], function () { report('menu2', { score: box(el('score')), state: state }); });
      return;
    }
    setTimeout(watchMenuAgain, 100);
  }

  // The first-run case: the form once it stands and every change of its name and of the focus
  // there, then the tutorial and what the keys do in it.
  function focusId() { var a = document.activeElement; return a && a !== document.body ? a.id || a.tagName : ''; }
  function watchForm() {
    var s = el('splash');
    var splashGone = !s || s.hidden || getComputedStyle(s).display === 'none';
    if (splashGone && shown('profileForm') && el('pfName')) {
      settled(['profileForm'], function () { watchName(''); watchTutorial(); });
      return;
    }
    setTimeout(watchForm, 100);
  }
  function watchName(last) {
    if (!shown('profileForm')) return;
    var v = JSON.stringify({ value: el('pfName').value, focus: focusId() });
    if (v !== last) report('form', JSON.parse(v));
    setTimeout(function () { watchName(v); }, 50);
  }
  function tutView() {
    var s = TUT.step;
    var k = bdKeySlot();
    var keys = el('tutKeys');
    return {
      step: TUT.i + 1, wait: !!TUT.wait, hi: s.hi && !s.rot ? s.hi : null, mark: k && [k.r, k.i],
      free: k ? G.rings[k.r].slots[k.i] === -1 : false, focus: focusId(), keys: keys && !keys.hidden ? keys.textContent : '',
      profiles: Profiles.list.map(function (p) { return p.name; }),
    };
  }
  // Every change of the view is reported, so the test can answer each with the next key.
  var lastView = '';
  function watchTutorial() {
    if (typeof TUT === 'object' && TUT && !bdSettling()) {
      var v = JSON.stringify(tutView());
      if (v !== lastView) {
        lastView = v;
        report('tut', JSON.parse(v));
      }
    }
    setTimeout(watchTutorial, 100);
  }
  window.addEventListener('load', function () { setTimeout(firstRun ? watchForm : watchTour, 100); });
})();
