// What help and updates lend the frame: the update banner above each page and the support
// details that "Copy the details" puts in front of an error.
import type { ComponentType } from 'react';

export interface HelpSlots {
  UpdateBanner?: ComponentType<{ className?: string }>;
  /** The app version and system, or null outside the desktop app; never rejects. */
  helpDetails?: () => Promise<unknown>;
  supportContextLine?: (details: unknown, extra: string) => string;
}
