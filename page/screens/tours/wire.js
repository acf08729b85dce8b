// Start-up wiring of the tours, the tutorial and how-to-play (navigation, step 6).
if (typeof onBoot === 'function') {
  onBoot(6, () => {
    toursWire();
    tutWire();
    howWire();
  });
}
