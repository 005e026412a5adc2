// How much one question from the workspace carries: an estimate in tokens the student sees before
// sending, with a warning before the point where it no longer fits.

export const tokenBudget = 200000;
export const tokenWarn = 150000;
export const imageTokens = 1600;
export const pageTokens = 750;

/** Characters ÷ 4 rounded up; 0 for a count that is not a positive number. */
export function estimateTokens(characters: number): number {
  return Number.isFinite(characters) && characters > 0 ? Math.ceil(characters / 4) : 0;
}

export interface BudgetFile {
  include: boolean;
  kind: string;
  /** A PDF with no text layer. */
  scanned?: boolean;
  /** Characters of text, or null while it is still being read. */
  chars: number | null;
}

export interface BaseSizes {
  brief: number;
  rubric: number;
  draft: number;
}

export interface ContextBudget {
  fileTokens: number;
  baseTokens: number;
  tokens: number;
  budget: number;
  warn: number;
  over: boolean;
  overBudget: boolean;
  fraction: number;
  /** Included files that carry no text: scanned PDFs and non-images without text. */
  noText: number;
  images: number;
  /** Included files whose text is still being read. */
  reading: number;
  included: number;
  total: number;
}

export function contextBudget(files: readonly BudgetFile[], base: BaseSizes): ContextBudget {
  let fileTokens = 0;
  let noText = 0;
  let images = 0;
  let reading = 0;
  const included = files.filter((f) => f.include);
  for (const f of included) {
    if (f.kind === 'image') {
      images++;
      fileTokens += imageTokens;
    } else if (f.scanned) noText++;
    else if (f.chars === null) reading++;
    else if (f.chars <= 0) noText++;
    else fileTokens += estimateTokens(f.chars);
  }
  const baseTokens = estimateTokens(base.brief) + estimateTokens(base.rubric) + estimateTokens(base.draft);
  const tokens = fileTokens + baseTokens;
  return {
    fileTokens,
    baseTokens,
    tokens,
    budget: tokenBudget,
    warn: tokenWarn,
    over: tokens > tokenWarn,
    overBudget: tokens > tokenBudget,
    fraction: Math.min(1, Math.max(0, tokens / tokenBudget)),
    noText,
    images,
    reading,
    included: included.length,
    total: files.length,
  };
}

/** A token count as pages of about 750 tokens. */
export function pagesText(tokens: number): string {
  if (!(tokens > 0)) return 'nothing yet';
  const pages = tokens / pageTokens;
  if (pages < 0.75) return 'under a page';
  const n = Math.round(pages);
  return n <= 1 ? 'about 1 page' : `about ${n.toLocaleString('en-AU')} pages`;
}

/** 999, 1.5k, 12k. */
export function compactCount(n: number): string {
  if (n < 1000) return String(n);
  if (n < 10000) return `${(Math.round(n / 100) / 10).toFixed(1)}k`;
  return `${Math.round(n / 1000)}k`;
}

/** What the workspace shows under the bar: over, past the warning, or how full it is. */
export function budgetNote(b: ContextBudget): string {
  if (b.overBudget) return 'Too much to send in one question. Turn some files off or it will not fit.';
  if (b.over)
    return `Past ${pagesText(b.warn)}. A long request costs more and answers get vaguer. Turn off what this question does not need.`;
  return `The bar fills as you include more. Full is ${pagesText(b.budget)}.`;
}

const isAre = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** The lines that say what the count leaves out, or holds at a flat estimate. */
export function budgetCaveats(b: ContextBudget): string[] {
  const out: string[] = [];
  if (b.reading)
    out.push(
      `${b.reading} included ${isAre(b.reading, 'file is', 'files are')} still being read, so the count will rise.`,
    );
  if (b.noText)
    out.push(
      `${b.noText} included ${isAre(b.noText, 'file carries', 'files carry')} no text, so ${isAre(b.noText, 'it adds', 'they add')} nothing to the request.`,
    );
  if (b.images)
    out.push(
      `${b.images} ${isAre(b.images, 'image goes', 'images go')} as a vision block, counted at a flat estimate.`,
    );
  return out;
}

export function budgetExplanation(b: ContextBudget): string {
  return `Vessa reads in tokens, about four characters each. This is ${b.tokens.toLocaleString('en-AU')} tokens of the ${b.budget.toLocaleString('en-AU')} one question can carry, an estimate, and a page here is about ${pageTokens} tokens.`;
}
