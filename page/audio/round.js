// The music follows the round: a new round plays its start figure.
subscribe('started', () => {
  if (ZuvraAudio && typeof ZuvraAudio.roundStart === 'function') ZuvraAudio.roundStart();
});
