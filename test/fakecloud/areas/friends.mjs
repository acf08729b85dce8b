// Friends and player cards: requests by friend code, answers, removal, the friend list and the
// public card of a player. Friendship is what the chat area checks before a message goes through.
const FRIEND_LIMIT = 50;

export default function friends(cloud) {
  const { refuse } = cloud;
  // reset() replaces the value: always read it through S().
  const S = () => cloud.areaData('friends', () => ({ links: new Map(), cards: new Map(), limit: FRIEND_LIMIT }));
  const pair = (a, b) => (a < b ? `${a}|${b}` : `${b}|${a}`);
  // The link between two players: {from, to, state: "request" | "friend"}.
  const link = (a, b) => S().links.get(pair(a, b)) || null;
  const count = (id) => [...S().links.values()].filter((l) => l.state === 'friend' && (l.from === id || l.to === id)).length;
  const player = (id) => {
    const a = cloud.account(id);
    return a && a.player ? a : null;
  };

  cloud.areFriends = (a, b) => {
    const l = link(a, b);
    return !!l && l.state === 'friend';
  };
  cloud.friendsOf = (id) => [...S().links.values()]
    .filter((l) => l.state === 'friend' && (l.from === id || l.to === id))
    .map((l) => (l.from === id ? l.to : l.from));
  cloud.befriend = (a, b, state = 'friend') => {
    const x = cloud.account(a);
    const y = cloud.account(b);
    if (!x || !y) throw new Error('befriend: no such account');
    S().links.set(pair(x.id, y.id), { from: x.id, to: y.id, state: state === 'request' ? 'request' : 'friend' });
  };

  const row = (me, l) => {
    const otherId = l.from === me.id ? l.to : l.from;
    const o = player(otherId);
    if (!o) return null;
    let fstate = 'friend';
    if (l.state === 'request') fstate = l.from === me.id ? 'outgoing' : 'incoming';
    return {
      fid: o.id,
      fstate,
      fcode: o.player.code,
      fname: o.player.name,
      favatar: o.player.avatar,
      fthumb: o.player.thumb || null,
      ftrophies: o.player.trophies || 0,
      fweek: o.player.week || null,
    };
  };
  const list = (a, { user }) => [...S().links.values()]
    .filter((l) => l.from === user.id || l.to === user.id)
    .map((l) => row(user, l))
    .filter(Boolean);
  cloud.rpc('zuvra_friends2', {}, list);
  cloud.rpc('zuvra_friends', {}, list);

  cloud.rpc('zuvra_friend_add', { args: ['p_code'] }, (a, { user }) => {
    if (typeof a.p_code !== 'string') throw refuse('bad_arguments');
    if (!user.player) throw refuse('no_player');
    const other = cloud.byCode(a.p_code);
    if (!other) return 'notfound';
    if (other.id === user.id) return 'self';
    const l = link(user.id, other.id);
    if (l && l.state === 'friend') return 'already';
    if (l && l.from === user.id) return 'pending';
    if (count(user.id) >= S().limit || count(other.id) >= S().limit) return 'limit';
    if (l) {
      l.state = 'friend';
      return 'accepted';
    }
    S().links.set(pair(user.id, other.id), { from: user.id, to: other.id, state: 'request' });
    return 'sent';
  });

  cloud.rpc('zuvra_friend_respond', { args: ['p_id', 'p_accept'] }, (a, { user }) => {
    if (typeof a.p_accept !== 'boolean') throw refuse('bad_arguments');
    const l = link(user.id, String(a.p_id));
    if (!l || l.state !== 'request' || l.to !== user.id) throw refuse('not_found');
    if (a.p_accept) l.state = 'friend';
    else S().links.delete(pair(user.id, String(a.p_id)));
    return undefined;
  });

  cloud.rpc('zuvra_friend_remove', { args: ['p_id'] }, (a, { user }) => {
    if (!S().links.delete(pair(user.id, String(a.p_id)))) throw refuse('not_found');
    return undefined;
  });

  // The public card: anyone may look, signed in or not.
  cloud.rpc('zuvra_player_card', { auth: 'any', args: ['p_code'] }, (a, { user }) => {
    const o = typeof a.p_code === 'string' ? cloud.byCode(a.p_code) : null;
    if (!o) throw refuse('not_found');
    const extra = S().cards.get(o.id) || {};
    let friend = '';
    if (user && user.id !== o.id) {
      const l = link(user.id, o.id);
      if (l) friend = l.state === 'friend' ? 'friend' : (l.from === user.id ? 'outgoing' : 'incoming');
    }
    return {
      name: o.player.name,
      photo: o.player.photo || null,
      avatar: o.player.avatar,
      code: o.player.code,
      last: null,
      trophies: o.player.trophies || 0,
      unlocked: 0,
      best: 0,
      equip: {},
      life: {},
      login: {},
      win: {},
      daily: {},
      hist: [],
      ...extra,
      me: !!user && user.id === o.id,
      friend,
    };
  });

  // POST /__test/friends/link {a, b, state}: a friendship (or a request from a to b) made directly.
  cloud.control('POST', 'friends/link', (b) => {
    cloud.befriend(b.a, b.b, b.state);
    return { ok: true };
  });
  // POST /__test/friends/card {account, card}: fields the player's card answers besides the row's.
  cloud.control('POST', 'friends/card', (b) => {
    const a = cloud.account(b.account);
    if (!a) throw refuse(`no account ${b.account}`);
    S().cards.set(a.id, { ...b.card });
    return { ok: true };
  });
  cloud.setCard = (account, card) => S().cards.set(cloud.account(account).id, { ...card });
  cloud.setFriendLimit = (n) => { S().limit = n; };
}
