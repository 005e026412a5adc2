import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { useCanvasConnect } from './canvasConnect';
import { clearCanvasCache } from './canvasSync';
import { SheetDialog } from '../ui/sheetDialog';
import { resetStudySettingsForTests } from '../study/data/studySettings';
import { installFakeCanvas, ok } from './testing/fakeCanvas';
import { resetTokenExpiryForTests } from './tokenExpiry';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetTokenExpiryForTests();
});

test('connect: empty fails at once, a second press while running does nothing, a pass buzzes "alignment"', async () => {
  const fake = installFakeCanvas({ token: false })
    .route('/api/v1/users/self', ok({ name: 'Ada' }))
    .route('/api/v1/courses', ok([]));
  fake.bridge.handle('haptic', () => null);
  const { result } = renderHook(() => useCanvasConnect());
  await act(() => result.current.connect());
  expect(result.current.outcome).toEqual({
    state: 'failed',
    fix: expect.objectContaining({ title: 'Paste your token first.' }),
  });
  expect(fake.secrets.size).toBe(0);

  act(() => result.current.setValue(' tok '));
  let first!: Promise<boolean>;
  let second!: Promise<boolean>;
  act(() => {
    first = result.current.connect();
    second = result.current.connect();
  });
  await expect(second).resolves.toBe(false);
  expect(result.current.busy).toBe(true);
  await act(async () => {
    await expect(first).resolves.toBe(true);
  });
  expect(result.current.outcome).toEqual({
    state: 'passed',
    line: 'Connected as Ada. 0 units · 0 deadlines.',
  });
  expect(result.current.value).toBe('');
  expect(fake.bridge.callsTo('secret_set')).toHaveLength(1);
  expect(fake.bridge.callsTo('haptic')).toEqual([{ pattern: 'alignment' }]);
  act(() => result.current.reset());
  expect(result.current.outcome).toEqual({ state: 'idle' });
});

test('the sheet focuses its first field and blocks submitting while disabled', () => {
  const submit = vi.fn();
  const { rerender } = render(
    <SheetDialog
      open
      onOpenChange={() => {}}
      title="Canvas token"
      submitLabel="Connect"
      onSubmit={submit}
      disabled
    >
      <input aria-label="Token" />
    </SheetDialog>,
  );
  expect(screen.getByLabelText('Token')).toHaveFocus();
  fireEvent.submit(screen.getByLabelText('Token').closest('form')!);
  expect(submit).not.toHaveBeenCalled();
  rerender(
    <SheetDialog open onOpenChange={() => {}} title="Canvas token" submitLabel="Connect" onSubmit={submit}>
      <input aria-label="Token" />
    </SheetDialog>,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Connect' }));
  expect(submit).toHaveBeenCalledTimes(1);
});
