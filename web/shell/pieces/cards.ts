// Seam for flashcards: which weeks of a unit have cards and how many of its cards are due. Until
// that area fills it, no week shows cards and nothing is due.
export interface CardsPieces {
  /** The teaching weeks of the unit that have at least one card. */
  weeksWithCards?: (unit: string) => Promise<ReadonlySet<number>>;
  /** Cards of the unit due now. */
  cardsDue?: (unit: string, now: Date) => Promise<number>;
}

export const cards: CardsPieces = {};
