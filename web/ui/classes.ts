// Class strings shared by pages that build their own rows, tables and pill buttons.

export const pillButtonSmClass =
  'inline-flex h-7 items-center gap-1.5 rounded-full px-3 text-sm font-semibold';
export const pillButtonClass =
  'inline-flex h-8 items-center gap-1.5 rounded-full px-3.5 text-sm font-semibold';
export const listRowClass = 'flex min-h-12 items-center gap-3 px-4 transition-colors hover:bg-hover';
export const listRowTallClass = 'flex min-h-14 items-center gap-3 px-4 transition-colors hover:bg-hover';
export const revealOnHoverClass =
  'opacity-0 group-hover:opacity-100 group-focus-within:opacity-100 focus-visible:opacity-100';
export const tableClass = 'w-full border-collapse text-md';
export const tableHeadCellClass =
  'h-9 border-b border-line text-left type-label whitespace-nowrap text-ink-3';
export const tableCellClass = 'h-12 px-4 tabular-nums';
export const statDividerClass = 'border-l border-line px-4';
/** A unit's round initials, coloured by `unitTagClass`. */
export const unitDiscClass =
  'inline-flex size-7 shrink-0 items-center justify-center rounded-full text-[11px] leading-none font-semibold tracking-tight';
