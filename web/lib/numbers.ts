/** Bytes in a mebibyte. */
export const MIB = 1_048_576;

/** The words for zero to nineteen, by their value. */
export const smallNumberWords: readonly string[] = [
  'zero',
  'one',
  'two',
  'three',
  'four',
  'five',
  'six',
  'seven',
  'eight',
  'nine',
  'ten',
  'eleven',
  'twelve',
  'thirteen',
  'fourteen',
  'fifteen',
  'sixteen',
  'seventeen',
  'eighteen',
  'nineteen',
];

export interface FormatNumberOptions {
  decimals?: number;
  signed?: boolean;
  suffix?: string;
}

/** A number for display: a true minus sign, an optional plus, no sign on a value that rounds to zero. */
export function formatNumber(
  value: number,
  { decimals = 0, signed = false, suffix = '' }: FormatNumberOptions = {},
): string {
  if (!Number.isFinite(value)) return 'n/a';
  const digits = Math.abs(value).toFixed(decimals);
  const zero = Number(digits) === 0;
  const sign = zero ? '' : value < 0 ? '\u2212' : signed ? '+' : '';
  return `${sign}${digits}${suffix}`;
}

export type NumeralPart =
  { type: 'digit'; value: number; key: string } | { type: 'static'; char: string; key: string };

/** The characters of a number's text, each keyed by its place counted from the right. */
export function numeralDigits(text: string): NumeralPart[] {
  const chars = [...text];
  return chars.map((char, i) => {
    const key = `p${chars.length - 1 - i}`;
    return /^[0-9]$/.test(char) ? { type: 'digit', value: Number(char), key } : { type: 'static', char, key };
  });
}
