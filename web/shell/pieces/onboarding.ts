// Seam for the welcome tour: its host in the shell and the palette's "Take the tour".
import type { ComponentType } from 'react';

export interface OnboardingPieces {
  WelcomeTour?: ComponentType;
  startTour?: (origin: 'find' | 'settings') => void;
  /** Whether a tour record exists (the student has seen or left the tour). */
  readTourSeen?: () => boolean;
}

export const onboarding: OnboardingPieces = {};
