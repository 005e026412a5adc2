// A computation kept with the inputs it was made from, for work over the whole study data that
// runs again on every change of anything else (a route, a toast, an assistant's token).

/**
 * A function that answers the last value of `make` while every input is the same one (by
 * `Object.is`) as last time, and makes it again when any differs.
 */
export function remember<T>(): (inputs: readonly unknown[], make: () => T) => T {
  let held: { inputs: readonly unknown[]; value: T } | null = null;
  return (inputs, make) => {
    if (held && held.inputs.length === inputs.length && inputs.every((x, i) => Object.is(x, held!.inputs[i])))
      return held.value;
    const value = make();
    held = { inputs, value };
    return value;
  };
}
