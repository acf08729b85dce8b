// What the board reads of the looks when it draws (the palette, the worn looks and set parts, the
// background, the interface theme), and the looks' painters it calls in their places: registered
// with the board at the first start-up step, before its canvas is made.
onBoot(1, () => setBoardLooks({
  colors: () => COLORS,
  names: () => COLOR_NAMES,
  palette: () => palId,
  board: () => BOARD,
  motif: () => MOTIF,
  ui: () => curUI,
  worn: lookWorn,
  part: eqPart,
  ballMarks: ballMarksOn,
  drawMotif,
  drawBoardDeco,
  ringStyle,
  popShape,
  drawSetAura,
  addBurst,
  updateBursts,
  drawBursts,
  bursting: () => Array.isArray(bursts) && bursts.length > 0,
  bursts: () => bursts,
}));
