// Whether the assistant's side panel is open, one queued request to the assistant, and the holds
// by which a page takes the whole window.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { useNavigate } from 'react-router';
import { useNoAiMode } from '../noAi';
import { useHasPage, useSlot } from '../registry';

export interface AssistantRequest {
  /** "page" goes to the assistant's page; anything else opens the side panel. */
  where?: 'page' | 'panel' | string;
  [key: string]: unknown;
}

export interface AssistantOpenValue {
  open: boolean;
  setOpen: (open: boolean) => void;
  toggle: () => void;
  close: () => void;
  openAssistant: (request: AssistantRequest) => void;
  queued: AssistantRequest | null;
  takeQueued: () => AssistantRequest | null;
}

export const AssistantOpenContext = createContext<AssistantOpenValue | null>(null);

export function AssistantOpenProvider({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  const hasPage = useHasPage();
  const isNoAiMode = useSlot('isNoAiMode');
  const noAi = useCallback(() => isNoAiMode?.() ?? false, [isNoAiMode]);
  const [open, setOpenState] = useState(false);
  const [queued, setQueued] = useState<AssistantRequest | null>(null);
  const queue = useRef<AssistantRequest | null>(null);
  const setOpen = useCallback((next: boolean) => setOpenState(next), []);
  const toggle = useCallback(() => setOpenState((o) => (noAi() ? false : !o)), [noAi]);
  const close = useCallback(() => setOpenState(false), []);
  const openAssistant = useCallback(
    (request: AssistantRequest) => {
      if (noAi()) return;
      queue.current = request;
      setQueued(request);
      // The Vessa page once it is built; the panel until then.
      if (request.where === 'page' && hasPage('/vessa')) navigate('/vessa');
      else setOpenState(true);
    },
    [navigate, noAi, hasPage],
  );
  const takeQueued = useCallback(() => {
    const request = queue.current;
    queue.current = null;
    setQueued(null);
    return request;
  }, []);
  const value = useMemo(
    () => ({ open, setOpen, toggle, close, openAssistant, queued, takeQueued }),
    [open, setOpen, toggle, close, openAssistant, queued, takeQueued],
  );
  return <AssistantOpenContext.Provider value={value}>{children}</AssistantOpenContext.Provider>;
}

export function useAssistantOpen(): AssistantOpenValue {
  const value = useContext(AssistantOpenContext);
  if (!value)
    throw new Error('The assistant can only be opened inside the app shell (AssistantOpenProvider)');
  return value;
}

export interface AssistantHoldValue {
  on: boolean;
  acquire: () => () => void;
}

export const AssistantHoldContext = createContext<AssistantHoldValue | null>(null);

export function AssistantHoldProvider({ children }: { children: ReactNode }) {
  const [count, setCount] = useState(0);
  const acquire = useCallback(() => {
    setCount((c) => c + 1);
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      setCount((c) => Math.max(0, c - 1));
    };
  }, []);
  const value = useMemo(() => ({ on: count > 0, acquire }), [count, acquire]);
  return <AssistantHoldContext.Provider value={value}>{children}</AssistantHoldContext.Provider>;
}

/** Holds the whole window for the page while the condition is true. */
export function useHoldAssistant(condition: boolean): void {
  const hold = useContext(AssistantHoldContext);
  const acquire = hold?.acquire;
  useEffect(() => {
    if (!condition || !acquire) return;
    return acquire();
  }, [condition, acquire]);
}

export function useAssistantHeld(): boolean {
  return useContext(AssistantHoldContext)?.on ?? false;
}

/** Opens the assistant with a request; ignored in No-AI mode, the page's requests go to the Vessa page. */
export function useOpenAssistant(): (request: AssistantRequest) => void {
  return useAssistantOpen().openAssistant;
}

/** The side panel's open state; toggling does nothing in No-AI mode. */
export function useAssistantPanel(): Pick<AssistantOpenValue, 'open' | 'setOpen' | 'toggle' | 'close'> {
  const { open, setOpen, toggle, close } = useAssistantOpen();
  return useMemo(() => ({ open, setOpen, toggle, close }), [open, setOpen, toggle, close]);
}

/** The request waiting for the assistant, and `take`, which gives it and clears it. */
export function useAssistantQueue(): {
  queued: AssistantRequest | null;
  take: () => AssistantRequest | null;
} {
  const { queued, takeQueued } = useAssistantOpen();
  return useMemo(() => ({ queued, take: takeQueued }), [queued, takeQueued]);
}

/** False in No-AI mode. */
export function useAiAllowed(): boolean {
  return !useNoAiMode();
}
