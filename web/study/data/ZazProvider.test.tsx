import { act, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, expect, test, vi } from 'vitest';
import { clearCanvasCache } from '../../platform/canvasSync';
import { connectionStatus, statusDesktopOnly } from './connectionStatus';
import { resetStudySettingsForTests } from './studySettings';
import { setUniversitySource } from '../terms/universityInForce';
import { useZaz, useZazOptional, ZazProvider, type ZazValue } from './ZazProvider';

// The store's operations and sync are tested in studyStore.test.ts; here, the provider's part.

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  setUniversitySource(null);
});

const wrapper = ({ children }: { children: ReactNode }) => <ZazProvider>{children}</ZazProvider>;

async function mounted(): Promise<{ current: ZazValue }> {
  const { result } = renderHook(() => useZaz(), { wrapper });
  await waitFor(() => expect(['live', 'empty', 'error']).toContain(result.current.live.state));
  return result;
}

test('useZaz outside the provider names the provider; the optional reader answers null', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => renderHook(() => useZaz())).toThrow('useZaz must be used inside ZazProvider');
  expect(renderHook(() => useZazOptional()).result.current).toBeNull();
});

test('in a plain browser nothing syncs and the status read throws its sentence', async () => {
  const result = await mounted();
  expect(result.current.live).toMatchObject({ state: 'empty', desktop: false });
  await expect(connectionStatus()).rejects.toThrow(statusDesktopOnly);
});

test('a reader is drawn again after an operation; a reader of one part only when that part changes', async () => {
  let partDraws = 0;
  const { result } = renderHook(
    () => {
      const whole = useZaz();
      const names = useZaz((z) => z.assessments.map((a) => a.name).join(', '));
      return { whole, names };
    },
    { wrapper },
  );
  const { result: part } = renderHook(
    () => {
      partDraws += 1;
      return useZaz((z) => z.assessments.length);
    },
    { wrapper },
  );
  act(() => {
    result.current.whole.addAssessment({ unit: 'ARTS1000', name: 'Essay', weight: 30, due: null });
  });
  expect(result.current.names).toBe('Essay');
  expect(result.current.whole.assessments).toHaveLength(1);
  // The second provider is a window of its own: it read storage when it was made.
  expect(part.current).toBe(0);
  const draws = partDraws;
  act(() => result.current.whole.toast('Saved'));
  expect(result.current.whole.toastMessage).toBe('Saved');
  expect(partDraws).toBe(draws);
});

test('an old store of typed marks is folded in once; a mark already in the override wins', () => {
  localStorage.setItem(
    'lumora-overrides',
    JSON.stringify({ a: { mark: 90 }, b: { weight: 500, name: 'B' } }),
  );
  localStorage.setItem('lumora-marks', JSON.stringify({ a: 10, b: 70, c: 'x', d: 101 }));
  render(<ZazProvider />);
  expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({
    a: { mark: 90 },
    b: { name: 'B', mark: 70 },
  });
  expect(localStorage.getItem('lumora-marks')).toBeNull();
});
