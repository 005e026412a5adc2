// Seam for the companion surfaces' side of the main window.
import type { ComponentType } from 'react';

export interface CompanionPieces {
  CompanionController?: ComponentType;
}

export const companion: CompanionPieces = {};
