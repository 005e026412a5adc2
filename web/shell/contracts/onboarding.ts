// What the welcome tour lends: the palette's "Take the tour" and Help's record of it.

export interface OnboardingSlots {
  startTour?: (origin: 'find' | 'settings') => void;
  /** Whether a tour record exists (the student has seen or left the tour). */
  readTourSeen?: () => boolean;
}
