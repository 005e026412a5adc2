import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, expect, it } from 'vitest';

import { ZazProvider } from '../../study/data/ZazProvider';
import { uninstallFakeBridges } from '../../testing';
import {
  AssistantProvider,
  outsideProviderText,
  useAssistant,
  useAssistantPending,
} from './AssistantProvider';

afterEach(() => uninstallFakeBridges());

const wrapper = ({ children }: { children: ReactNode }) => (
  <ZazProvider>
    <AssistantProvider>{children}</AssistantProvider>
  </ZazProvider>
);

it('is read inside its provider only, and draws the controller state as it changes', async () => {
  expect(() => renderHook(() => useAssistant())).toThrow(outsideProviderText);
  expect(renderHook(() => useAssistantPending()).result.current).toBe(false);

  const { result } = renderHook(() => ({ api: useAssistant(), pending: useAssistantPending() }), { wrapper });
  expect(result.current.api).toMatchObject({ chat: [], title: 'New chat', live: false, pending: null });
  expect(result.current.pending).toBe(false);
  act(() => result.current.api.setDraft('What is due?'));
  expect(result.current.api.draft).toBe('What is due?');
  await act(() => result.current.api.ask('What is due?'));
  expect(result.current.api.chat.map((m) => m.role)).toEqual(['user', 'error']);
  act(() => result.current.api.setMode('deep'));
  expect(result.current.api.mode).toBe('deep');
  expect(localStorage.getItem('lumora-assistant-mode')).toBe('deep');
});
