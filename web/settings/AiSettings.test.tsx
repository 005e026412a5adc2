import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiKeySet, aiProvidersStatus, providerIds, resetProvidersStatus } from '../assistant/providers';
import { aiPolicyKey, reloadAiPolicy } from '../assistant/policy';
import { clearKeyCheck } from '../assistant/keyCheck';
import { installFakeSettings } from '../testing';
import { fakeProviders } from '../testing/fakeProviders';
import { installObservers } from '../testing/observers';
import { resetStatusRequest } from '../assistant/aiKeys';
import { AiConnection } from './AiConnection';
import { AiPage } from './AiPage';
import { AiSettings } from './AiSettings';
import { SettingsToastProvider } from '../ui/settingsToast';

const settle = () => act(async () => {});

const show = (node: React.ReactNode) =>
  render(
    <MemoryRouter>
      <SettingsToastProvider>{node}</SettingsToastProvider>
    </MemoryRouter>,
  );

const keyField = () => screen.getByLabelText(/API key$/);

async function typeKey(key: string) {
  fireEvent.change(keyField(), { target: { value: key } });
  fireEvent.click(screen.getByRole('button', { name: 'Save and check' }));
  await settle();
}

beforeEach(() => {
  resetProvidersStatus();
  resetStatusRequest();
  reloadAiPolicy();
});
afterEach(() => {
  for (const p of providerIds) clearKeyCheck(p);
  reloadAiPolicy();
});

describe('the key panel', () => {
  it('keeps the working key when its replacement is rejected', async () => {
    const { keys } = fakeProviders();
    keys.set('anthropic', 'sk-good');
    show(<AiConnection />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Manage' }));
    fireEvent.click(screen.getByRole('button', { name: 'Replace key' }));
    await typeKey('sk-goof');
    expect(screen.getByRole('alert')).toHaveTextContent("Anthropic didn't accept this key.");
    expect(keys.get('anthropic')).toBe('sk-good');
    // The entry stays open, emptied, and leaving it shows the key that is still saved and in use.
    expect(keyField()).toHaveValue('');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('Your Claude key is in your keyring.')).toBeInTheDocument();
    expect(screen.getByText(/in use/)).toBeInTheDocument();
  });

  it('says a key whose check could not reach the provider is saved but not checked, until a check passes', async () => {
    const providers = { unreachable: true };
    const { keys } = fakeProviders(providers);
    show(<AiConnection />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Set up' }));
    await typeKey('sk-good');
    expect(keys.get('anthropic')).toBe('sk-good');
    const row = document.querySelector('[data-slot="connection-row"]') as HTMLElement;
    expect(row).toHaveAttribute('data-status', 'attention');
    expect(within(row).getAllByText(/Saved, not checked yet|saved, not checked yet/).length).toBe(2);
    expect(screen.queryByText(/^Connected/)).toBeNull();
    providers.unreachable = false;
    fireEvent.click(screen.getByRole('button', { name: 'Check key' }));
    await settle();
    expect(row).toHaveAttribute('data-status', 'connected');
    expect(within(row).queryByText(/not checked yet/)).toBeNull();
  });

  it('stores nothing for a rejected first key and shows the fix with the entry', async () => {
    const { keys } = fakeProviders();
    show(<AiSettings variant="settings" />);
    await settle();
    expect(screen.getByText('No key of your own yet.')).toBeInTheDocument();
    await typeKey('sk-bad');
    expect(keys.size).toBe(0);
    expect(screen.getByRole('alert')).toHaveTextContent("Anthropic didn't accept this key.");
    expect(keyField()).toBeInTheDocument();
  });

  it('moves Vessa to OpenAI once its key is saved while Claude is active', async () => {
    const { keys } = fakeProviders({ good: ['sk-good', 'sk-open'] });
    keys.set('anthropic', 'sk-good');
    show(<AiSettings variant="settings" />);
    await settle();
    expect(screen.getByText('Vessa answers with Claude.')).toBeInTheDocument();
    const select = screen.getByRole('group', { name: 'AI provider' });
    fireEvent.click(within(select).getByRole('button', { name: 'OpenAI' }));
    await typeKey('sk-open');
    expect(screen.getByText('Vessa answers with OpenAI.')).toBeInTheDocument();
    expect(screen.getByText(/Key works\. OpenAI lets it use 2 models\./)).toBeInTheDocument();
    expect(within(select).getAllByRole('img', { name: 'key saved' })).toHaveLength(2);
  });

  it('removes a key only after asking', async () => {
    const { keys } = fakeProviders();
    await aiKeySet('gemini', 'sk-good');
    show(<AiSettings variant="settings" />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Remove key' }));
    expect(
      screen.getByText(
        /The key is deleted from your keyring, and Vessa stops answering on it until you add a key again\./,
      ),
    ).toBeInTheDocument();
    expect(keys.has('gemini')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Remove key' }));
    await settle();
    expect(keys.has('gemini')).toBe(false);
    expect(screen.getByLabelText('Gemini API key')).toBeInTheDocument();
  });

  it('in a browser points to the desktop app', () => {
    show(<AiSettings variant="settings" />);
    expect(
      screen.getByText("Your AI key lives in your computer's keyring, so it is set up in the desktop app."),
    ).toBeInTheDocument();
  });
});

describe('the AI connection row', () => {
  it('after its key is rejected it needs attention and, first in line, its fix is the primary action', async () => {
    const { keys } = fakeProviders();
    keys.set('anthropic', 'sk-revoked');
    show(<AiConnection primary />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Manage' }));
    fireEvent.click(screen.getByRole('button', { name: 'Check key' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    const row = document.getElementById('connection-ai') as HTMLElement;
    expect(row).toHaveAttribute('data-status', 'attention');
    expect(within(row).getByRole('alert')).toHaveTextContent("Anthropic didn't accept this key.");
    expect(within(row).getByRole('button', { name: 'Manage' })).toHaveAttribute('data-variant', 'primary');
  });
});

describe('the wizard form', () => {
  it('turns No-AI mode on for skip and off for an own key, and reports the route', async () => {
    const { keys } = fakeProviders();
    const onRoute = vi.fn();
    const observers = installObservers();
    show(<AiSettings variant="wizard" onRouteChange={onRoute} />);
    await settle();
    expect(onRoute).toHaveBeenLastCalledWith('none');
    expect(screen.getByText("Using your own key? Here's how to make a Claude key")).toBeInTheDocument();
    const films = () => document.querySelectorAll('[data-slot="walkthrough"]').length;
    expect(films()).toBe(1);
    // The key film plays by itself once it is in view.
    const film = document.querySelector('[data-slot="walkthrough"]')!;
    act(() => observers.intersect(film.querySelector('.wt-viewport')!, true, 1));
    expect(film.classList.contains('is-playing')).toBe(true);
    fireEvent.click(screen.getByLabelText(/Skip AI for now/));
    expect(films()).toBe(0);
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toMatchObject({ noAi: true });
    expect(screen.getByText(/^AI is off for now/)).toBeInTheDocument();
    fireEvent.click(screen.getByLabelText(/Use my own key/));
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toMatchObject({ noAi: false });
    // Claude's key entry in the wizard has the key film above it.
    expect(films()).toBe(1);
    await typeKey('sk-good');
    expect(keys.get('anthropic')).toBe('sk-good');
    await waitFor(() => expect(onRoute).toHaveBeenLastCalledWith('own_key'));
  });

  it('starts on skip while No-AI mode is on', async () => {
    fakeProviders();
    localStorage.setItem(aiPolicyKey, JSON.stringify({ noAi: true, unitsOff: [] }));
    reloadAiPolicy();
    show(<AiSettings variant="wizard" />);
    await settle();
    expect(screen.getByLabelText(/Skip AI for now/)).toBeChecked();
  });
});

describe('the AI page', () => {
  it('shows the active provider’s model choice and no Claude rows', async () => {
    const { bridge, keys } = fakeProviders();
    installFakeSettings(bridge);
    keys.set('gemini', 'k');
    await aiProvidersStatus();
    show(<AiPage />);
    await settle();
    expect(screen.getByLabelText('Gemini model')).toBeInTheDocument();
    expect(screen.queryByText('Quick answers')).toBeNull();
  });

  it('stores the default Claude model as no value', async () => {
    const { bridge } = fakeProviders();
    const files = installFakeSettings(bridge, { quickModel: 'claude-sonnet-5-5' });
    show(<AiPage />);
    await waitFor(() => expect(screen.getByLabelText('Quick answers')).toHaveValue('claude-sonnet-5-5'));
    expect(
      within(screen.getByLabelText('Quick answers')).getByRole('option', { name: 'Sonnet 5, default' }),
    ).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Quick answers'), { target: { value: 'claude-sonnet-5' } });
    await settle();
    expect(files.disk.get('settings.json')).not.toHaveProperty('quickModel');
    expect(screen.getByText('Quick answers use Sonnet 5')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    await settle();
    expect(files.disk.get('settings.json')).toMatchObject({ quickModel: 'claude-sonnet-5-5' });
  });

  it('turns No-AI mode on with a toast that undoes it', async () => {
    show(<AiPage />);
    fireEvent.click(
      within(screen.getByRole('group', { name: 'No-AI mode' })).getByRole('button', { name: 'On' }),
    );
    expect(screen.getByText('No-AI mode on. Every AI button is hidden.')).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toMatchObject({ noAi: true });
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(JSON.parse(localStorage.getItem(aiPolicyKey)!)).toMatchObject({ noAi: false });
  });
});
