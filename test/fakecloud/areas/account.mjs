// Accounts and cloud saves: registration, the player row of the sign-in link, the progress
// snapshot, account information, adding Google to a user-name account, deletion, the admin flag.
const USER_RE = /^[a-z0-9_][a-z0-9_.]{1,14}[a-z0-9_]$/;
const LINK_CODE_MS = 10 * 60 * 1000;

export default function account(cloud) {
  const { refuse } = cloud;
  const codes = cloud.areaData('account.linkCodes', () => new Map()); // code -> {userId, until, used}

  const row = (a) => ({ id: a.id, name: a.player.name, code: a.player.code, avatar: a.player.avatar, data: a.player.snapshot });
  const intIn = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;

  cloud.rpc('zuvra_register', { auth: 'any', args: ['p_username', 'p_password'] }, (a) => {
    const name = String(a.p_username);
    if (typeof a.p_username !== 'string' || !USER_RE.test(name) || name.includes('..')) throw refuse('bad_username');
    if (typeof a.p_password !== 'string' || a.p_password.length < 6) throw refuse('bad_password');
    if (cloud.account(name)) throw refuse('username_taken');
    cloud.addAccount({ username: name, password: a.p_password });
    return { ok: true };
  });

  // The player row of the signed-in account, made at its first link.
  cloud.rpc('zuvra_link', { args: ['p_name', 'p_avatar', 'p_trophies'] }, (a, { user }) => {
    if (typeof a.p_name !== 'string' || !intIn(a.p_avatar, 0, 7) || !Number.isInteger(a.p_trophies) || a.p_trophies < 0) {
      throw refuse('bad_arguments');
    }
    if (!user.player) {
      user.player = {
        name: a.p_name.trim().slice(0, 16) || 'Oyuncu',
        avatar: a.p_avatar,
        code: cloud.friendCode(),
        trophies: a.p_trophies,
        snapshot: null,
      };
    } else {
      user.player.trophies = a.p_trophies;
    }
    return row(user);
  });

  cloud.rpc('zuvra_save', { args: ['p_data', 'p_name', 'p_avatar'] }, (a, { user }) => {
    if (!user.player) throw refuse('no_player');
    const d = a.p_data;
    if (typeof d !== 'object' || d === null || Array.isArray(d)) throw refuse('bad_data');
    for (const [k, v] of Object.entries(d)) {
      if (!k.startsWith('zuvra.') || typeof v !== 'string') throw refuse('bad_data');
    }
    if (!/^\d+$/.test(d['zuvra.__at'] || '')) throw refuse('bad_data');
    if (typeof a.p_name !== 'string' || !intIn(a.p_avatar, 0, 7)) throw refuse('bad_arguments');
    user.player.snapshot = { ...d };
    user.player.name = a.p_name.trim().slice(0, 16) || user.player.name;
    user.player.avatar = a.p_avatar;
    user.player.saves = (user.player.saves || 0) + 1;
    return undefined;
  });

  cloud.rpc('zuvra_account_info', {}, (a, { user }) => {
    const info = { google: !!user.google };
    if (user.username) info.username = user.username;
    return info;
  });

  cloud.rpc('zuvra_link_begin', {}, (a, { user }) => {
    if (!user.username) throw refuse('no_username');
    if (user.google) throw refuse('already_linked');
    const code = cloud.randomToken('lk', 12);
    codes.set(code, { userId: user.id, until: cloud.now() + LINK_CODE_MS, used: false });
    return { code };
  });

  // Called with the Google session: the Google identity moves to the account that began the link.
  cloud.rpc('zuvra_link_finish', { args: ['p_code'] }, (a, { user }) => {
    const c = typeof a.p_code === 'string' ? codes.get(a.p_code) : null;
    if (!c || c.used || c.until <= cloud.now()) throw refuse('bad_code');
    const target = cloud.accounts.get(c.userId);
    if (!target) throw refuse('bad_code');
    if (!user.google) throw refuse('not_google');
    if (target.google) throw refuse('already_linked');
    if (user.id !== target.id && user.player) throw refuse('google_in_use');
    c.used = true;
    target.google = { ...user.google };
    if (user.id !== target.id) cloud.removeAccount(user);
    return { ok: true };
  });

  cloud.rpc('zuvra_delete_account', {}, (a, { user }) => {
    cloud.removeAccount(user);
    return undefined;
  });

  cloud.rpc('zuvra_is_admin', {}, (a, { user }) => !!user.admin);
}
