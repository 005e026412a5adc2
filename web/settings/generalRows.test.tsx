import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { describe, expect, test } from 'vitest';
import { installFakeBridge, installFakeSettings } from '../testing';
import { NotificationsSettings } from './NotificationsSettings';
import { RecordingsSettings } from './RecordingsSettings';
import { saveFailedText, SettingsToastProvider } from '../ui/settingsToast';
import { WidgetsSettings } from './WidgetsSettings';

const settle = () => act(async () => {});
const withToast = (ui: ReactNode) => render(<SettingsToastProvider>{ui}</SettingsToastProvider>);
const toast = () => document.querySelector('[data-slot=settings-toast][data-state=open]')?.textContent;
const pressed = (group: string) =>
  screen.getByRole('group', { name: group }).querySelector('[aria-pressed=true]')?.textContent;

describe('notifications', () => {
  test('a failed read shows on, 22:00 and 07:00', async () => {
    const bridge = installFakeBridge();
    installFakeSettings(bridge);
    bridge.handle('plugin:store|get', () => {
      throw new Error('store gone');
    });
    withToast(<NotificationsSettings />);
    expect(document.querySelectorAll('[data-slot=settings-row-skeleton]')).toHaveLength(2);
    await settle();
    expect(pressed('Notifications')).toBe('On');
    expect(screen.getByLabelText('Quiet hours start')).toHaveValue('22:00');
    expect(screen.getByLabelText('Quiet hours end')).toHaveValue('07:00');
  });

  test('every change stores all three; an emptied time changes nothing', async () => {
    const files = installFakeSettings(installFakeBridge(), { vessaQuietTo: '06:30' });
    withToast(<NotificationsSettings />);
    await settle();
    fireEvent.change(screen.getByLabelText('Quiet hours start'), { target: { value: '21:30' } });
    await settle();
    expect(toast()).toBe('Quiet from 21:30Undo');
    expect(files.disk.get('settings.json')).toEqual({
      vessaNotify: 'on',
      vessaQuietFrom: '21:30',
      vessaQuietTo: '06:30',
    });
    const saves = files.saves('settings.json');
    fireEvent.change(screen.getByLabelText('Quiet hours end'), { target: { value: '' } });
    await settle();
    expect(files.saves('settings.json')).toBe(saves);
    expect(screen.getByLabelText('Quiet hours end')).toHaveValue('06:30');

    fireEvent.click(screen.getByRole('button', { name: 'Off' }));
    await settle();
    expect(toast()).toBe('Notifications offUndo');
    expect(screen.getByText('Notifications are off, so there is nothing to quiet.')).toBeInTheDocument();
    expect(screen.getByLabelText('Quiet hours start')).toBeDisabled();
    expect(files.disk.get('settings.json')?.vessaNotify).toBe('off');
  });
});

describe('widgets', () => {
  test('a change is stored, then announced to the page, with its toast', async () => {
    const files = installFakeSettings(installFakeBridge());
    const heard: unknown[] = [];
    window.addEventListener('lumora:mac-widgets', () =>
      heard.push(files.disk.get('settings.json')?.macWidgets),
    );
    withToast(<WidgetsSettings />);
    await settle();
    expect(pressed('Mac widgets')).toBe('On');
    fireEvent.click(screen.getByRole('button', { name: 'Off' }));
    await settle();
    expect(heard).toEqual(['off']);
    expect(toast()).toBe('Widgets offUndo');
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    await settle();
    expect(heard).toEqual(['off', 'on']);
    expect(pressed('Mac widgets')).toBe('On');
  });

  test('a change the settings file refuses keeps the old value shown and says it was not saved', async () => {
    const files = installFakeSettings(installFakeBridge(), { macWidgets: 'on' });
    const heard: unknown[] = [];
    window.addEventListener('lumora:mac-widgets', () => heard.push('event'));
    files.failSave('settings.json', 'disk full');
    withToast(<WidgetsSettings />);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Off' }));
    await settle();
    expect(pressed('Mac widgets')).toBe('On');
    expect(toast()).toBe(saveFailedText);
    expect(heard).toEqual([]);
    expect(files.disk.get('settings.json')).toEqual({ macWidgets: 'on' });
  });
});

test('recordings: a value outside the four reads as 14 days, and each choice says what happens', async () => {
  const files = installFakeSettings(installFakeBridge(), { recordingAudioDays: '90' });
  withToast(<RecordingsSettings />);
  await settle();
  expect(pressed('Keep the audio for')).toBe('14 days');
  for (const [choice, stored, text] of [
    ["Don't keep", '0', 'Recording audio will not be kept'],
    ['Always', 'always', 'Recording audio is kept for good'],
    ['30 days', '30', 'Recording audio kept for 30 days'],
  ]) {
    fireEvent.click(screen.getByRole('button', { name: choice }));
    await settle();
    expect(toast()).toBe(`${text}Undo`);
    expect(files.disk.get('settings.json')?.recordingAudioDays).toBe(stored);
  }
});
