// Start-up's first work, as the first script loads: what an install lost comes back before any
// subsystem loads its records (and writes fresh ones where they are missing).
updAfterBoot();
