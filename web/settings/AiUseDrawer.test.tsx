import { render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { createRegistry, RegistryContext } from '../shell/registry';
import { UseDrawer } from './AiUseLog';

it("asks for the statement with the assessment's id, so uses made while incognito are counted in", () => {
  const loggedAiStatement = vi.fn(() => 'I acknowledge the use of Claude.');
  const registry = createRegistry([{ id: 'assistant', slots: { loggedAiStatement } }]);
  const entries = [{ when: '2026-03-01T10:00:00Z', model: 'claude-opus-5', purpose: 'Plan the essay.' }];
  render(
    <RegistryContext.Provider value={registry}>
      <UseDrawer logged={{ id: '11:22', name: 'Essay', unit: 'ABCD1234', entries }} onClose={() => {}} />
    </RegistryContext.Provider>,
  );
  expect(screen.getByText('I acknowledge the use of Claude.')).toBeTruthy();
  expect(loggedAiStatement).toHaveBeenCalledWith({ id: '11:22', name: 'Essay', unit: 'ABCD1234' }, entries, {
    appendix: false,
  });
});
