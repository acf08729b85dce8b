// Start-up: the base rules (with the stored custom configuration in developer mode) and the
// difficulty profile are read once the page store exists (step 1); the panel, its lock and the
// diagnostics are wired with the other controls (step 6).
if (typeof onBoot === 'function') {
  onBoot(1, () => {
    loadCfg();
    loadDda();
  });
  onBoot(6, panelWire);
}
