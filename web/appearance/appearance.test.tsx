import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { installFakeBridge, installFakeStore, installMatchMedia } from '../testing';
import { AppearanceSettings } from './AppearanceSettings';
import { loadAtmosphere, loadTheme, saveTheme } from './appearance';
import { AtmosphereProvider, ThemeProvider, useAtmosphere, useTheme } from './ThemeProvider';
import { saveFailedText, SettingsToastProvider } from '../ui/settingsToast';

const theme = () => document.documentElement.getAttribute('data-theme');
const settle = () => act(async () => {});

function Appearance() {
  return (
    <ThemeProvider>
      <AtmosphereProvider>
        <SettingsToastProvider>
          <AppearanceSettings />
        </SettingsToastProvider>
      </AtmosphereProvider>
    </ThemeProvider>
  );
}

describe('theme', () => {
  test('the first frame has the local theme, then the store’s, which local storage then keeps', async () => {
    localStorage.setItem('lumora-theme', 'dark');
    const bridge = installFakeBridge();
    installFakeStore(bridge, { 'theme.json': { theme: 'light' } });
    let firstFrame: string | null = null;
    function Probe() {
      const { theme: t } = useTheme();
      firstFrame ??= t;
      return null;
    }
    render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    expect(firstFrame).toBe('dark');
    expect(theme()).toBe('dark');
    await settle();
    expect(theme()).toBe('light');
    expect(localStorage.getItem('lumora-theme')).toBe('light');
  });

  test('System on a dark Mac says so and drops the attribute; the toast says the theme follows the Mac', async () => {
    installMatchMedia({ '(prefers-color-scheme: dark)': true });
    localStorage.setItem('lumora-theme', 'light');
    render(<Appearance />);
    await settle();
    expect(theme()).toBe('light');
    expect(screen.getByText('Light or dark whatever your computer is set to.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'System' }));
    await settle();
    expect(theme()).toBeNull();
    expect(screen.getByText('Following your computer, which is dark right now.')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Theme follows your computer');
    expect(localStorage.getItem('lumora-theme')).toBe('system');

    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    await settle();
    expect(theme()).toBe('light');
    expect(localStorage.getItem('lumora-theme')).toBe('light');
  });

  test('a choice goes to local storage before the store, and a failing store is silent', async () => {
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, { 'theme.json': {} });
    let localWhenStored: string | null = null;
    bridge.handle('plugin:store|set', () => {
      localWhenStored = localStorage.getItem('lumora-theme');
      return null;
    });
    await saveTheme('dark');
    expect(localWhenStored).toBe('dark');

    files.failSave('theme.json', 'disk full');
    await expect(saveTheme('light')).resolves.toBeUndefined();
    expect(localStorage.getItem('lumora-theme')).toBe('light');
  });

  test('loading falls back to local storage outside the app, on a store error and on a strange value', async () => {
    localStorage.setItem('lumora-theme', 'dark');
    localStorage.setItem('lumora-atmosphere', 'forest');
    expect(await loadTheme()).toBe('dark');
    const bridge = installFakeBridge();
    installFakeStore(bridge, { 'theme.json': { theme: 'sepia', atmosphere: 'dusk' } });
    expect(await loadTheme()).toBe('dark');
    expect(await loadAtmosphere()).toBe('dusk');
    bridge.handle('plugin:store|get', () => {
      throw new Error('store gone');
    });
    expect(await loadAtmosphere()).toBe('forest');
    localStorage.setItem('lumora-theme', 'sepia');
    expect(await loadTheme()).toBeUndefined();
  });

  test('useTheme outside its provider throws', () => {
    function Bare() {
      useTheme();
      return null;
    }
    expect(() => render(<Bare />)).toThrow('useTheme must be used inside ThemeProvider');
  });
});

describe('atmosphere', () => {
  test('a change says so, Off by name, and is stored both ways', async () => {
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, { 'theme.json': {} });
    render(<Appearance />);
    await settle();
    expect(screen.getByRole('group', { name: 'Atmosphere' })).toHaveTextContent('CrimsonNavyForestDuskOff');
    fireEvent.click(screen.getByRole('button', { name: 'Off' }));
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent('Atmosphere off');
    expect(screen.getByText('Off: every page starts on the plain background.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Dusk' }));
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent('Atmosphere set to Dusk');
    expect(localStorage.getItem('lumora-atmosphere')).toBe('dusk');
    expect(files.disk.get('theme.json')).toEqual({ atmosphere: 'dusk' });
  });

  test('a choice the store would not save says so and changes nothing', async () => {
    localStorage.setItem('lumora-atmosphere', 'forest');
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, { 'theme.json': { atmosphere: 'forest' } });
    render(<Appearance />);
    await settle();
    files.failSave('theme.json', 'disk full');
    fireEvent.click(screen.getByRole('button', { name: 'Navy' }));
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent(saveFailedText);
    expect(screen.getByRole('status')).not.toHaveTextContent('Atmosphere set to Navy');
    expect(screen.getByRole('button', { name: 'Forest' })).toHaveAttribute('aria-pressed', 'true');
    expect(localStorage.getItem('lumora-atmosphere')).toBe('forest');
    expect(files.disk.get('theme.json')).toEqual({ atmosphere: 'forest' });
  });

  test('outside a provider the stored atmosphere shows and setting it does nothing', () => {
    localStorage.setItem('lumora-atmosphere', 'navy');
    let seen = '';
    function Bare() {
      const { atmosphere, setAtmosphere } = useAtmosphere();
      seen = atmosphere;
      setAtmosphere('off');
      return null;
    }
    render(<Bare />);
    expect(seen).toBe('navy');
    expect(localStorage.getItem('lumora-atmosphere')).toBe('navy');
  });
});
