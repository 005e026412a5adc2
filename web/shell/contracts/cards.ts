// What flashcards lend: which weeks of a unit have cards and how many of its cards are due.
// Without them no week shows cards and nothing is due.
export interface CardsSlots {
  /** The teaching weeks of the unit that have at least one card. */
  weeksWithCards?: (unit: string) => Promise<ReadonlySet<number>>;
  /** Cards of the unit due now. */
  cardsDue?: (unit: string, now: Date) => Promise<number>;
}
