import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { describe, expect, test } from 'vitest';
import { renderWithFeatures } from '../testing/features';
import { SessionWorkspace } from './SessionWorkspace';
import type { SessionSpeech, SpeechHandlers } from './sessionSpeech';
import { makeSessionStore, type SessionFileIo, type SessionStorage, type SessionStore } from './sessionStore';

function memoryStorage(full = { on: false }): SessionStorage {
  let text: string | null = null;
  return {
    read: () => text,
    write(t) {
      if (full.on) throw new DOMException('quota', 'QuotaExceededError');
      text = t;
    },
  };
}

function io(failing: string[] = []): SessionFileIo {
  return {
    desktop: () => true,
    async writeText(_folder, file) {
      if (failing.includes(file)) throw new Error('The disk is offline.');
    },
    async setRevise() {},
  };
}

function fakeSpeech() {
  const live: { on: SpeechHandlers | null } = { on: null };
  const speech: SessionSpeech = {
    availability: async () => 'available',
    async start(on) {
      live.on = on;
      return async () => {
        live.on = null;
      };
    },
  };
  return { speech, live };
}

function show(
  store: SessionStore,
  speech: SessionSpeech,
  stream: 'lecture' | 'tutorial' = 'lecture',
  file?: (unit: string, stream: 'lecture' | 'tutorial', week: number) => Promise<string | null>,
) {
  return renderWithFeatures(
    [],
    <MemoryRouter>
      <SessionWorkspace unit="COMP1000" week={3} stream={stream} store={store} speech={speech} file={file} />
    </MemoryRouter>,
  );
}

const transcriptField = () => screen.getByRole('textbox', { name: 'Transcript' }) as HTMLTextAreaElement;
const openTranscript = () => fireEvent.click(screen.getByRole('button', { name: /^Transcript/ }));

describe('the workspace of a class', () => {
  test('typed and dictated transcript survives closing the page and is offered again', async () => {
    const store = makeSessionStore(io(), memoryStorage());
    const { speech, live } = fakeSpeech();
    const view = show(store, speech);
    fireEvent.change(screen.getByRole('textbox', { name: 'My notes' }), {
      target: { value: 'my own notes' },
    });
    openTranscript();
    fireEvent.change(transcriptField(), { target: { value: 'typed line' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Record' }));
    await waitFor(() => expect(live.on).not.toBeNull());
    act(() => live.on!.segment({ id: '1-1', text: 'dictated wor', final: false }));
    // While listening the transcript is read back, with the words not final yet under it.
    expect(screen.getByTestId('transcript-live')).toHaveTextContent('dictated wor');
    act(() => {
      live.on!.segment({ id: '1-1', text: 'dictated words', final: true });
      live.on!.segment({ id: '1-1', text: 'dictated words', final: true });
    });
    expect(screen.getByTestId('transcript-line')).toHaveTextContent(
      'Listening on this computer. 4 words so far.',
    );
    view.unmount();
    expect(live.on).toBeNull();

    show(store, speech);
    openTranscript();
    expect(transcriptField().value).toBe('typed line\ndictated words');
    expect((screen.getByRole('textbox', { name: 'My notes' }) as HTMLTextAreaElement).value).toBe(
      'my own notes',
    );
    expect(screen.getByText(/The transcript you had not kept yet is back/)).toBeInTheDocument();
    expect(store.get('COMP1000', 'lecture', 3)?.transcript).toBe('');
  });

  test('a failed file write is shown instead of "Filed"', async () => {
    const store = makeSessionStore(io(['notes.md']), memoryStorage());
    store.patch('COMP1000', 'lecture', 3, { sessionPath: 'COMP1000/Lectures/Week 03' });
    await store.flush();
    const { speech } = fakeSpeech();
    show(store, speech);
    fireEvent.change(screen.getByRole('textbox', { name: 'My notes' }), { target: { value: 'words' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(screen.getByTestId('filing-status')).toHaveTextContent(
        'Not saved to notes.md: The disk is offline',
      ),
    );
    expect(screen.getByTestId('filing-status')).not.toHaveTextContent('Filed');
  });

  test('a session folder that cannot be made says why and leaves the session unfiled', async () => {
    const store = makeSessionStore(io(), memoryStorage());
    show(store, fakeSpeech().speech, undefined, async () => {
      throw new Error('A file is already at COMP1000/Lectures');
    });
    fireEvent.change(screen.getByRole('textbox', { name: 'My notes' }), { target: { value: 'words' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(
      await screen.findByText('Session folder not created: A file is already at COMP1000/Lectures'),
    ).toBeInTheDocument();
    expect(screen.getByTestId('filing-status')).toHaveTextContent('Not filed yet');
    expect(store.get('COMP1000', 'lecture', 3)?.notes).toBe('words');
  });

  test('typing that local storage cannot keep is said at once', async () => {
    const store = makeSessionStore(io(), memoryStorage({ on: true }));
    show(store, fakeSpeech().speech);
    fireEvent.change(screen.getByRole('textbox', { name: 'My notes' }), { target: { value: 'words' } });
    expect(await screen.findByRole('alert')).toHaveTextContent('its storage is full');
  });

  test.each(['lecture', 'tutorial'] as const)(
    'the %s workspace closes in a browser whose scroll answers a promise',
    (stream) => {
      const scroll = Element.prototype.scrollIntoView;
      Element.prototype.scrollIntoView = () => Promise.resolve() as unknown as void;
      try {
        const view = show(makeSessionStore(io(), memoryStorage()), fakeSpeech().speech, stream);
        expect(() => view.unmount()).not.toThrow();
      } finally {
        Element.prototype.scrollIntoView = scroll;
      }
    },
  );

  test('the tutorial stream shows the three fields', () => {
    const store = makeSessionStore(io(), memoryStorage());
    show(store, fakeSpeech().speech, 'tutorial');
    expect(screen.getByRole('heading', { name: 'Week 3 tutorial, COMP1000' })).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Went wrong' })).toBeInTheDocument();
  });
});
