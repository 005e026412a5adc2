// Seam for the assistant: its provider, the side panel, the avatar button and glyph, No-AI mode
// and the incognito default. Without them the sidebar has no Vessa group and Cmd+J does nothing.
import type { ComponentType, ReactNode, RefObject } from 'react';

export interface AssistantSheetProps {
  open: boolean;
  onClose: () => void;
  progress: number;
  anchor: RefObject<HTMLElement | null>;
}

export interface VessaButtonProps {
  open: boolean;
  onToggle: (anchor: HTMLElement | null) => void;
  onPage: boolean;
  ref?: RefObject<HTMLButtonElement | null>;
}

/** The last known AI providers status, as far as the frame reads it. */
export interface ProvidersStatusView {
  active: string | null;
}

export interface AssistantPieces {
  AssistantProvider?: ComponentType<{ children: ReactNode }>;
  AssistantSheet?: ComponentType<AssistantSheetProps>;
  VessaButton?: ComponentType<VessaButtonProps>;
  VessaNavIcon?: ComponentType<{ className?: string }>;
  isNoAiMode?: () => boolean;
  useAiPolicy?: () => { noAi: boolean };
  ApplyIncognitoDefault?: ComponentType;
  /** The providers status store: its status and whether it has loaded from the back end yet. */
  getProvidersStatus?: () => { status: ProvidersStatusView | null; loaded: boolean };
  subscribeProvidersStatus?: (listener: () => void) => () => void;
}

export const assistant: AssistantPieces = {};
