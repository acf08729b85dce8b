// Start-up work of the board, run in its places by the start-up sequence: the canvas (step 5),
// board input (step 6, before navigation) and the frame loop's visibility handling (step 7).
if (typeof onBoot === 'function') {
  onBoot(5, boardInit);
  onBoot(6, inputInit);
  onBoot(7, loopInit);
}
