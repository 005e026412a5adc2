import { createContext, useContext, type RefObject } from 'react';

/** What the sidebar and the bar ask of the shell around them. */
export interface ShellActions {
  openSearch: () => void;
  /** Whether there is an assistant panel to open at all. */
  hasAssistantPanel: boolean;
  assistantOpen: boolean;
  /** Opens or closes the assistant panel, growing it from the anchor. */
  toggleAssistant: (anchor?: HTMLElement | null) => void;
  avatarRef: RefObject<HTMLButtonElement | null>;
  askRef: RefObject<HTMLButtonElement | null>;
}

export const ShellActionsContext = createContext<ShellActions | null>(null);

export function useShellActions(): ShellActions {
  const value = useContext(ShellActionsContext);
  if (!value) throw new Error('useShellActions must be used inside the app shell');
  return value;
}
