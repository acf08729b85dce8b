// Start-up work of the settings: the font with the canvas (step 5), the controls with the frame
// rate told to the host and the one-time audio migration (step 6), the body class "reduced"
// (step 7) and the install prompt (step 12).
if (typeof onBoot === 'function') {
  onBoot(5, applyFont);
  onBoot(6, () => {
    settingsWire();
    feedbackWire();
    shareWire();
    tellHostFps();
    migrateMute();
  });
  onBoot(7, () => {
    if (document.body) document.body.classList.toggle('reduced', REDUCED);
  });
  onBoot(12, installWire);
}
