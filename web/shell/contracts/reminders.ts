// What Vessa's reminders lend the other areas: the one way to put a notice on the desktop.

export interface VessaNotice {
  /** Stable for the event, so that it is shown once. */
  id: string;
  title: string;
  body: string;
}

export interface RemindersSlots {
  /**
   * Offers a notice to the desktop, which keeps the notifications switch and quiet hours and
   * shows each id once; true when it was shown.
   */
  postVessaNotice?: (notice: VessaNotice, now?: Date) => Promise<boolean>;
}
