// The looks are the cosmetics', a folder above this one. As their files load they tell
// progression what it asks of them (progLooksAdd): their tables, names and icons, which are open
// and which worn, putting one on, and their screens. Loaded before the main script, so that every
// file of the looks can tell it; what no file told stays unknown, and a look is then its id alone.
const PROG_LOOKS = {};

function progLooksAdd(part) {
  if (part && typeof part === 'object') Object.assign(PROG_LOOKS, part);
}
