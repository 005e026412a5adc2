// Seam for the welcome tour: its host in the shell and the palette's "Take the tour".
import type { ComponentType } from 'react';

export interface OnboardingPieces {
  WelcomeTour?: ComponentType;
  startTour?: (origin: 'find') => void;
}

export const onboarding: OnboardingPieces = {};
