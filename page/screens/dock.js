// The floating dock of five tabs, shown on the menu and on the screens it leads to.

function dockToMenu() {
  if (curLayer() !== 'intro') resetNav('intro');
}

function dockTab(id) {
  try {
    if (id === 'dockHome') {
      if (curLayer() !== 'intro') openMenu();
      return;
    }
    dockToMenu();
    if (id === 'shopBtn') {
      if (typeof openShop === 'function') openShop();
    } else if (id === 'dockRoad') {
      pressBtn('roadBtn');
    } else if (id === 'dockTasks') {
      navSound('open');
      go('tasksPage');
    } else if (id === 'dockProf') {
      pressBtn('profBtn');
    }
  } catch (e) { console.error('dockTab failed:', e); /* the dock stays usable */ }
}

// Dots that repeat another dot: the target's hidden state follows the source's.
const DOT_MIRRORS = [['chatDot', 'drawerDot'], ['dayDot', 'tasksDot'], ['rewardDot', 'shopDot']];

function mirrorDots() {
  for (const [src, dst] of DOT_MIRRORS) {
    const s = $(src);
    const d = $(dst);
    if (!s || !d) continue;
    const copy = () => { d.hidden = s.hidden; };
    copy();
    new MutationObserver(copy).observe(s, { attributes: true, attributeFilter: ['hidden'] });
  }
}

function dockInit() {
  for (const id of ['shopBtn', 'dockRoad', 'dockHome', 'dockTasks', 'dockProf']) {
    const b = $(id);
    if (b) b.addEventListener('click', () => dockTab(id));
  }
}
