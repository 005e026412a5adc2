// The unit code named in a free text, such as a class title. A bare five-digit number only counts
// when it stands on its own, not inside a link, an address or a decimal.

const capitalCode = /\b[A-Z]{4}\d{4}\b/;
const numericCode = /(?<![A-Za-z0-9/=.#&?:-])\d{5}(?![\d.])/;

export function findUnitCode(text: string): string | null {
  return capitalCode.exec(text)?.[0] ?? numericCode.exec(text)?.[0] ?? null;
}

/** Whether the whole text is a unit code, in any case. */
export function isUnitCode(text: string): boolean {
  return /^(?:[A-Za-z]{4}\d{4}|\d{5})$/.test(text);
}
