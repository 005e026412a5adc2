import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { DictationService } from '../../shell/contracts/sessions';
import { lending, renderWithFeatures } from '../../testing/features';
import { ChatBox, type ChatBoxProps } from './ChatBox';
import { pictureSizeText, pictureTypeText, sendsOnKey } from './rules';

afterEach(() => vi.useRealTimers());

function Box(props: Partial<ChatBoxProps> & { start?: string }) {
  const [value, setValue] = useState(props.start ?? '');
  return <ChatBox value={value} onChange={setValue} onSend={() => {}} {...props} />;
}

const png = (name: string, size = 10) => {
  const f = new File([new Uint8Array(Math.min(size, 16))], name, { type: 'image/png' });
  Object.defineProperty(f, 'size', { value: size });
  return f;
};

const box = () => screen.getByRole('textbox') as HTMLTextAreaElement;
const paste = (init: { files?: File[]; text?: string }) =>
  fireEvent.paste(box(), {
    clipboardData: { files: init.files ?? [], getData: () => init.text ?? '' },
  });

describe('the chat box', () => {
  test.each([
    [{ key: 'Enter', shiftKey: false }, true],
    [{ key: 'Enter', shiftKey: true }, false],
    [{ key: 'Enter', shiftKey: false, isComposing: true }, false],
    [{ key: 'Enter', shiftKey: false, keyCode: 229 }, false],
    [{ key: 'a', shiftKey: false }, false],
  ])('key %j sends: %s', (e, sends) => expect(sendsOnKey(e)).toBe(sends));

  test('Enter sends the trimmed text and clears the box; Shift+Enter and composing do not', () => {
    const onSend = vi.fn();
    renderWithFeatures([], <Box onSend={onSend} start="  What is osmosis?  " />);
    fireEvent.keyDown(box(), { key: 'Enter', shiftKey: true });
    fireEvent.keyDown(box(), { key: 'Enter', isComposing: true });
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledWith('What is osmosis?', []);
    expect(box().value).toBe('');
  });

  test('nothing is sent while loading, disabled or empty; loading shows Stop', () => {
    const onSend = vi.fn();
    const onStop = vi.fn();
    const { rerender } = renderWithFeatures([], <Box onSend={onSend} start="Hi" loading onStop={onStop} />);
    fireEvent.keyDown(box(), { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: 'Stop' }));
    expect(onStop).toHaveBeenCalled();
    rerender(<Box key="empty" onSend={onSend} start="" />);
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
    expect(onSend).not.toHaveBeenCalled();
  });

  test('pictures: the type and 5 MB limits, the last four kept, and the image question alone', async () => {
    const onSend = vi.fn();
    renderWithFeatures([], <Box onSend={onSend} />);
    paste({ files: [png('huge.png', 6 * 1024 * 1024)] });
    expect(await screen.findByRole('alert')).toHaveTextContent(pictureSizeText);
    paste({ files: [new File(['x'], 'a.bmp', { type: 'image/bmp' })] });
    expect(await screen.findByRole('alert')).toHaveTextContent(pictureTypeText);
    for (const n of [1, 2, 3, 4, 5]) {
      paste({ files: [png(`p${n}.png`)] });
      await screen.findByRole('button', { name: `Remove p${n}.png` });
    }
    expect(screen.queryByRole('button', { name: 'Remove p1.png' })).toBeNull();
    expect(screen.getAllByRole('button', { name: /^Preview / })).toHaveLength(4);
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledWith("What's in this image?", expect.any(Array));
    expect(onSend.mock.calls[0][1]).toHaveLength(4);
  });

  test('with a file handler files go to it, and a long paste goes to the paste handler', () => {
    const onFiles = vi.fn();
    const onLongPaste = vi.fn();
    renderWithFeatures([], <Box onFiles={onFiles} onLongPaste={onLongPaste} />);
    expect(screen.getByRole('button', { name: 'Attach files' })).toBeInTheDocument();
    const file = png('shot.png');
    paste({ files: [file] });
    expect(onFiles).toHaveBeenCalledWith([file]);
    paste({ text: 'x'.repeat(2000) });
    expect(onLongPaste).not.toHaveBeenCalled();
    paste({ text: 'x'.repeat(2001) });
    expect(onLongPaste).toHaveBeenCalledWith('x'.repeat(2001));
    expect(screen.queryByRole('button', { name: /^Preview / })).toBeNull();
  });

  test('toggles show only when given; Think is off while loading', () => {
    const think = { on: true, onChange: vi.fn() };
    renderWithFeatures([], <Box think={think} loading />);
    expect(screen.queryByRole('button', { name: /Notes/ })).toBeNull();
    const button = screen.getByRole('button', { name: /Think/ });
    expect(button).toHaveAttribute('title', 'Deep thinking is on');
    expect(button).toBeDisabled();
  });

  test('focuses 60 ms after it appears, unless another field has focus', () => {
    vi.useFakeTimers();
    renderWithFeatures([], <Box autoFocus />);
    act(() => vi.advanceTimersByTime(59));
    expect(document.activeElement).not.toBe(box());
    act(() => vi.advanceTimersByTime(1));
    expect(document.activeElement).toBe(box());
  });
});

describe('dictation in the box', () => {
  function service(over: Partial<DictationService> = {}) {
    const sessions: { onSegment: (s: { id: string; text: string }) => void; onError: (c: string) => void }[] =
      [];
    const stop = vi.fn(async () => {});
    const s: DictationService = {
      availability: async () => 'available',
      start: async (o) => {
        sessions.push(o);
        return { stop };
      },
      busyText: () => null,
      ...over,
    };
    return { s, sessions, stop };
  }

  test('segments follow the typed text, the timer runs, sending stops dictation first', async () => {
    const { s, sessions, stop } = service();
    const onSend = vi.fn();
    renderWithFeatures([lending({ dictation: s })], <Box onSend={onSend} start="Tell me" />);
    fireEvent.change(box(), { target: { value: '' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    await waitFor(() => expect(sessions).toHaveLength(1));
    expect(await screen.findByText('Recording')).toBeInTheDocument();
    expect(box()).toHaveAttribute('placeholder', 'Listening…');
    act(() => sessions[0].onSegment({ id: 'a', text: 'about osmosis' }));
    act(() => sessions[0].onSegment({ id: 'b', text: 'and diffusion' }));
    act(() => sessions[0].onSegment({ id: 'a', text: 'about osmosis please' }));
    expect(box().value).toBe('about osmosis please and diffusion');
    fireEvent.keyDown(box(), { key: 'Enter' });
    await waitFor(() => expect(onSend).toHaveBeenCalledWith('about osmosis please and diffusion', []));
    expect(stop).toHaveBeenCalled();
  });

  test.each([
    ['permission_denied', /microphone and speech recognition access/],
    ['on_device_unavailable', /never sends your voice to a server/],
    ['restricted', /^Dictation is restricted on this (Mac|computer)\.$/],
  ])('availability %s gives its sentence', async (availability, text) => {
    const { s, sessions } = service({ availability: async () => availability });
    renderWithFeatures([lending({ dictation: s })], <Box />);
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(sessions).toHaveLength(0);
  });

  test('a busy microphone, an error while dictating and a start failure', async () => {
    const busy = service({ busyText: () => 'The microphone is in use. Stop it there first.' });
    const { unmount } = renderWithFeatures([lending({ dictation: busy.s })], <Box />);
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The microphone is in use.');
    unmount();

    const failing = service();
    const view = renderWithFeatures([lending({ dictation: failing.s })], <Box />);
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    await waitFor(() => expect(failing.sessions).toHaveLength(1));
    act(() => failing.sessions[0].onError('audio_engine'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Dictation stopped');
    expect(screen.queryByText('Recording')).toBeNull();
    view.unmount();

    const refused = service({
      start: async () => {
        throw new Error('');
      },
    });
    renderWithFeatures([lending({ dictation: refused.s })], <Box />);
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Dictation could not start');
  });

  test('leaving stops dictation; without the service there is no Dictate', async () => {
    const { s, sessions, stop } = service();
    const { unmount } = renderWithFeatures([lending({ dictation: s })], <Box />);
    fireEvent.click(await screen.findByRole('button', { name: 'Dictate' }));
    await waitFor(() => expect(sessions).toHaveLength(1));
    unmount();
    expect(stop).toHaveBeenCalled();
    renderWithFeatures([], <Box />);
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Dictate' })).toBeNull();
  });
});
