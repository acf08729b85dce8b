// A Date for a node:vm page whose "now" is whatever the test's clock says; dates built from
// arguments behave as usual.
export function fakeDate(now) {
  const RealDate = Date;
  return class FakeDate extends RealDate {
    constructor(...a) {
      super(...(a.length ? a : [now()]));
    }
    static now() {
      return now();
    }
  };
}
