// Seam for the settings areas' components without output: the token expiry reminder and the
// desktop widget file writer.
import type { ComponentType } from 'react';

export interface SettingsPieces {
  CanvasTokenReminder?: ComponentType;
  WidgetFileWriter?: ComponentType;
}

export const settings: SettingsPieces = {};
