// Start-up wiring of the balance panel, its lock and the diagnostics.
if (typeof onBoot === 'function') onBoot(6, panelWire);
