// The music follows the round: a new round plays its start figure.
subscribe('started', () => {
  if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.roundStart === 'function') ZuvraAudio.roundStart();
});
