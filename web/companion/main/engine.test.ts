import { afterEach, describe, expect, test, vi } from 'vitest';
import type { AssistantApi, ChatMessage } from '../../assistant/controller';
import { setAiForUnit } from '../../assistant/policy';
import { VaultError } from '../../notes/errors';
import type { Reference } from '../../study/materials/references';
import { installFakeBridge, type FakeBridge } from '../../testing';
import type { ChatMirror, DeskState, NextUpSnapshot, SaidLine } from '../bridge';
import { CompanionEngine, notSentText, type CompanionDeps, type CompanionInputs } from './engine';
import { freshAfterMs, notchOfferProposal } from './mirror';

const t0 = new Date(2026, 2, 10, 9, 0).getTime();
const minute = 60_000;

function fakeAssistant(over: Partial<AssistantApi> = {}): AssistantApi {
  const a = {
    chat: [] as ChatMessage[],
    pending: null,
    busy: false,
    live: true,
    incognito: false,
    offRecord: false,
    artifacts: [],
    conversationId: 'c1',
    scope: { kind: 'none' },
    attachmentCount: 0,
    ask: vi.fn(async () => true),
    stop: vi.fn(),
    newChat: vi.fn(async () => {}),
    acceptProposal: vi.fn(async () => null),
    dismissProposal: vi.fn(),
    ...over,
  };
  return a as unknown as AssistantApi;
}

const exchange = (n: number): ChatMessage[] =>
  Array.from({ length: n }, (_, i) =>
    i % 2 === 0
      ? { role: 'user', text: `q${i}`, mode: 'quick' }
      : { role: 'ai', text: `a${i}`, thinking: '', trace: [], mode: 'quick', streaming: false },
  );

interface Rig {
  bridge: FakeBridge;
  engine: CompanionEngine;
  deps: CompanionDeps & { clockAt: number; refs: Reference[] };
  inputs: CompanionInputs;
  set(patch: Partial<CompanionInputs>): void;
  last<T>(event: string): T;
  all<T>(event: string): T[];
  said(): SaidLine[];
  settle(): Promise<void>;
}

function rig(
  over: Partial<CompanionInputs> = {},
  handlers: Record<string, (args: unknown) => unknown> = {},
): Rig {
  const bridge = installFakeBridge({
    vessa_notch_publish: () => null,
    vessa_notch_drop_forget: () => null,
    vessa_home_offer: () => null,
    vessa_apply_home: () => null,
    vessa_notch_status: () => ({ home: 'notch', offer: false, docked: false }),
    refs_copy: () => true,
    ...handlers,
  });
  const deps = {
    clockAt: t0,
    refs: [] as Reference[],
    navigate: vi.fn(),
    writeHome: vi.fn(async () => {}),
    captureLine: vi.fn(async (line: string) => ({ path: `Inbox/${line}.md`, title: line, failure: null })),
    writeNote: vi.fn(async (path: string) => ({ path })),
    runQuick: vi.fn(async () => '[]'),
    prepareFile: vi.fn(async (file: { name: string }) => ({ id: `att-${file.name}` }) as never),
    readRefs: () => deps.refs,
    saveRefs: vi.fn((refs: readonly Reference[]) => (deps.refs = [...refs])),
    clock: () => deps.clockAt,
  };
  const engine = new CompanionEngine(deps);
  const inputs: CompanionInputs = {
    now: t0,
    assistant: fakeAssistant(),
    name: '  Ana Lima ',
    loading: false,
    units: [
      { code: 'BIOL1001', name: 'Cell Biology' },
      { code: 'CHEM1002', name: 'Chemistry' },
    ],
    assessments: [],
    events: [],
    blocks: [],
    vault: true,
    recorder: null,
    route: '/today',
    ...over,
  };
  const r: Rig = {
    bridge,
    engine,
    deps,
    inputs,
    set(patch) {
      Object.assign(r.inputs, patch);
      engine.update({ ...r.inputs });
    },
    all: <T>(event: string) => bridge.emitted.filter((e) => e.event === event).map((e) => e.payload as T),
    last: <T>(event: string) => r.all<T>(event).at(-1) as T,
    said: () => r.all<SaidLine>('vessa://said'),
    settle: () => new Promise((done) => setTimeout(done, 0)),
  };
  engine.update({ ...inputs });
  return r;
}

afterEach(() => {
  setAiForUnit('BIOL1001', true);
});

describe('the chat mirror and freshness', () => {
  test('the first opening is fresh: no messages, the earlier-chats link, no pending line', () => {
    const r = rig({ assistant: fakeAssistant({ chat: exchange(6), busy: true }) });
    const chat = r.last<ChatMirror>('vessa://chat');
    expect(chat.messages).toEqual([]);
    expect(chat.earlier).toBe(true);
    expect(chat.pending).toBeNull();
  });

  test.each([
    ['five minutes after the last answer keeps the last four', 5 * minute, 4],
    ['more than ten minutes after starts clean', freshAfterMs + minute, 0],
  ])('opening %s', async (_name, later, shown) => {
    const r = rig();
    r.set({ assistant: fakeAssistant({ chat: exchange(6), busy: true }) });
    r.set({ assistant: fakeAssistant({ chat: exchange(6), busy: false }) });
    r.deps.clockAt = t0 + later;
    await r.engine.intent({ kind: 'opened' });
    const chat = r.last<ChatMirror>('vessa://chat');
    expect(chat.messages.map((m) => m.text)).toEqual(shown ? ['q2', 'a3', 'q4', 'a5'] : []);
    expect(chat.earlier).toBe(true);
  });

  test('messages become what the surfaces draw, with the offer at the end while it is pending', () => {
    const r = rig();
    r.engine.home({ home: 'orb', placement: null, notch: true, offer: true, docked: false });
    r.deps.clockAt = t0 + 20 * minute;
    void r.engine.intent({ kind: 'opened' });
    r.set({
      assistant: fakeAssistant({
        chat: [
          { role: 'user', text: 'Look', mode: 'quick', images: ['data:image/png;base64,AA'] },
          { role: 'error', text: 'Add your own AI key in Settings to chat.', code: 'no_key' },
          { role: 'error', text: 'The provider stopped.', cutOff: true },
        ],
        busy: true,
        pending: { state: 'searching', label: 'Searching your notes…' },
      }),
    });
    // The opening above was fresh, so nothing shows until a question is asked.
    expect(r.last<ChatMirror>('vessa://chat').messages).toEqual([notchOfferProposal]);
    void r.engine.question({ text: '', deep: false });
    const chat = r.last<ChatMirror>('vessa://chat');
    expect(chat.messages).toEqual([
      { role: 'user', text: 'Look', withImage: true },
      { role: 'error', text: 'Add your own AI key in Settings to chat.', setup: true },
      { role: 'error', text: 'The provider stopped.', setup: false, cutOff: true },
      notchOfferProposal,
    ]);
    expect(chat.pending).toEqual({ orb: 'searching', label: 'Searching your notes…' });
  });
});

describe('questions from the surfaces', () => {
  test('a fresh popover over an old chat starts a new chat and asks there once it exists', async () => {
    const assistant = fakeAssistant({ chat: exchange(2) });
    const r = rig({ assistant });
    await r.engine.question({ text: 'What is due?', deep: false });
    expect(assistant.newChat).toHaveBeenCalledOnce();
    expect(assistant.ask).not.toHaveBeenCalled();
    // A later question while the new chat is made takes the first one's place.
    await r.engine.question({ text: 'What is due this week?', deep: true });
    const fresh = fakeAssistant({ conversationId: 'c2' });
    r.set({ assistant: fresh });
    await r.settle();
    expect(fresh.ask).toHaveBeenCalledOnce();
    expect(fresh.ask).toHaveBeenCalledWith('What is due this week?', {
      mode: 'deep',
      scope: { kind: 'none' },
    });
  });

  test.each([
    ['a code with a space', 'Explain biol 1001 week 3', { kind: 'unit', unit: 'BIOL1001' }, 'BIOL1001'],
    ['two codes', 'Compare BIOL1001 and CHEM1002', { kind: 'none' }, null],
    ['no unit', 'What is osmosis?', { kind: 'unit', unit: 'CHEM1002', week: 2 }, null],
  ])('%s scopes the question', async (_name, text, scope, chosen) => {
    const assistant = fakeAssistant({ scope: { kind: 'unit', unit: 'CHEM1002', week: 2 } });
    const r = rig({ assistant });
    await r.engine.question({ text, deep: false, voice: true });
    expect(assistant.ask).toHaveBeenCalledWith(text, { scope, voice: true });
    const desk = r.last<DeskState>('vessa://desk');
    if (chosen) expect(desk).toMatchObject({ unit: chosen, source: 'asked' });
    else expect(desk.source).not.toBe('asked');
  });

  test('a question without text, files or images does nothing', async () => {
    const r = rig();
    await r.engine.question({ text: '   ', deep: false });
    expect(r.inputs.assistant.ask).not.toHaveBeenCalled();
  });

  test('a unit with AI off refuses the question and forgets the held files', async () => {
    setAiForUnit('BIOL1001', false);
    const r = rig();
    await r.engine.question({ text: 'BIOL1001 help', deep: false, files: [{ token: 't1', name: 'a.pdf' }] });
    expect(r.inputs.assistant.ask).not.toHaveBeenCalled();
    expect(r.bridge.callsTo('vessa_notch_drop_forget')).toEqual([{ token: 't1' }]);
    expect(r.said().at(-1)).toEqual({ text: 'AI is turned off for this unit.' });
  });

  test('held files are taken, prepared and asked with; a failure forgets every one', async () => {
    const bytes = new Uint8Array([1, 2]).buffer;
    const ok = rig({}, { vessa_notch_drop_take: () => bytes });
    const files = [
      { token: 't1', name: 'a.pdf' },
      { token: 't2', name: 'b.pdf' },
    ];
    await ok.engine.question({ text: 'Summarise these', deep: false, files });
    expect(ok.deps.prepareFile).toHaveBeenCalledTimes(2);
    expect(vi.mocked(ok.deps.prepareFile).mock.calls[1][1].count).toBe(1);
    expect(ok.inputs.assistant.ask).toHaveBeenCalledWith('Summarise these', {
      scope: { kind: 'none' },
      attachments: [{ id: 'att-a.pdf' }, { id: 'att-b.pdf' }],
    });

    const failing = rig(
      {},
      {
        vessa_notch_drop_take: (args) => {
          if ((args as { token: string }).token === 't2') throw 'That file is no longer attached.';
          return bytes;
        },
      },
    );
    await failing.engine.question({ text: 'Summarise these', deep: false, files });
    expect(failing.inputs.assistant.ask).not.toHaveBeenCalled();
    expect(failing.bridge.callsTo('vessa_notch_drop_forget')).toEqual([{ token: 't1' }, { token: 't2' }]);
    expect(failing.said().at(-1)?.bad).toBe(true);
  });

  test('an assistant that does not take the question says nothing left this computer', async () => {
    const r = rig(
      { assistant: fakeAssistant({ ask: vi.fn(async () => false) }) },
      { vessa_notch_drop_take: () => new ArrayBuffer(1) },
    );
    await r.engine.question({ text: 'Read it', deep: false, files: [{ token: 't1', name: 'a.pdf' }] });
    expect(r.said().at(-1)).toEqual({ text: notSentText });
  });
});

describe('the notch offer and proposals', () => {
  test.each([
    ['accept', 'notch', 'Vessa is in the notch now.'],
    ['dismiss', 'orb', 'Vessa stays on the floating orb. You can move it any time in Settings.'],
  ] as const)('%s writes the home, spends the offer and says so', async (answer, home, line) => {
    const r = rig();
    r.engine.home({ home: 'orb', placement: null, notch: true, offer: true, docked: false });
    await r.engine.proposal({ id: 'vessa-home-offer', answer });
    expect(r.deps.writeHome).toHaveBeenCalledWith(home);
    expect(r.bridge.callsTo('vessa_home_offer')).toHaveLength(1);
    expect(r.bridge.callsTo('vessa_notch_status')).toHaveLength(1);
    expect(r.last<ChatMirror>('vessa://chat').messages).not.toContainEqual(notchOfferProposal);
    expect(r.said().at(-1)).toEqual({ text: line });
  });

  test('other proposals go to the assistant; one without an id is ignored', async () => {
    const r = rig();
    await r.engine.proposal({ id: 'p1', answer: 'accept' });
    await r.engine.proposal({ id: 'p2', answer: 'dismiss' });
    await r.engine.proposal({ answer: 'accept' } as never);
    expect(r.inputs.assistant.acceptProposal).toHaveBeenCalledWith('p1');
    expect(r.inputs.assistant.dismissProposal).toHaveBeenCalledWith('p2');
    expect(r.inputs.assistant.acceptProposal).toHaveBeenCalledOnce();
  });
});

const ref = (id: string, over: Partial<Reference> = {}): Reference => ({
  id,
  url: `https://example.org/${id}`,
  title: `Page ${id}`,
  site: 'Example',
  author: 'A. Writer',
  published: '2024-01-01',
  at: t0,
  unit: 'BIOL1001',
  session: null,
  note: '',
  ...over,
});

describe('intents', () => {
  test('open follows a route, maps old ones, and ignores two slashes', async () => {
    const r = rig();
    await r.engine.intent({ kind: 'open', to: '//evil.example/x' });
    await r.engine.intent({ kind: 'open', to: 'https://evil.example' });
    await r.engine.intent({ kind: 'open', to: '/deadlines' });
    expect(r.deps.navigate).toHaveBeenCalledExactlyOnceWith('/deadlines');
  });

  test('references are kept under the target, noted, moved and deleted', async () => {
    const r = rig({ route: '/units/BIOL1001' });
    await r.engine.intent({ kind: 'ref-add', page: { url: 'https://a.example', title: ' Osmosis ' } });
    await r.engine.intent({ kind: 'ref-add', page: { url: 'https://b.example' } });
    await r.engine.intent({ kind: 'ref-add', page: { url: '  ' } });
    expect(r.said().map((s) => s.text)).toEqual([
      'Kept: Osmosis',
      'Kept. That page gave no title, so the sheet will mark it.',
    ]);
    const [a, b] = r.deps.refs;
    expect(a.unit).toBe('BIOL1001');
    await r.engine.intent({ kind: 'ref-note', id: a.id, note: 'x'.repeat(250) });
    expect(r.deps.refs[0].note).toHaveLength(200);
    await r.engine.intent({ kind: 'ref-move', id: b.id, by: -1 });
    expect(r.deps.refs.map((x) => x.id)).toEqual([b.id, a.id]);
    await r.engine.intent({ kind: 'ref-delete', id: b.id });
    expect(r.last<DeskState>('vessa://desk').refs.map((x) => x.id)).toEqual([a.id]);
    expect(r.said().at(-1)).toEqual({ text: 'Deleted.' });
  });

  test.each([
    [
      'written and copied',
      true,
      true,
      null,
      'APA 7 sheet written to BIOL1001/References.md and copied.',
      false,
    ],
    ['written only', true, false, null, 'APA 7 sheet written to BIOL1001/References.md.', false],
    ['copied without a folder', false, true, null, 'Copied. No notes folder, so nothing was written.', false],
    [
      'copied after a folder error',
      true,
      true,
      new VaultError('That file is not inside your notes folder'),
      'Copied. That file is not inside your notes folder',
      false,
    ],
    ['neither', true, false, new Error('disk'), 'That sheet could not be written to your notes folder', true],
  ])('the reference sheet %s', async (_name, vault, copied, writeError, line, bad) => {
    const r = rig({ route: '/units/BIOL1001', vault }, { refs_copy: () => copied });
    r.deps.refs = [ref('r1')];
    r.engine = new CompanionEngine(r.deps);
    r.engine.update({ ...r.inputs });
    if (writeError) vi.mocked(r.deps.writeNote).mockRejectedValue(writeError);
    await r.engine.intent({ kind: 'ref-sheet' });
    expect(r.said().at(-1)).toEqual(bad ? { text: line, bad: true } : { text: line });
    expect(r.last<DeskState>('vessa://desk').busy).toBe(false);
  });

  test('filling missing fields merges what Vessa found, or says nothing is missing', async () => {
    const r = rig({ route: '/units/BIOL1001' });
    r.deps.refs = [ref('r1', { author: '' }), ref('r2', { unit: 'CHEM1002', author: '' })];
    r.engine = new CompanionEngine(r.deps);
    r.engine.update({ ...r.inputs });
    vi.mocked(r.deps.runQuick).mockResolvedValue('[{"id": "r1", "author": "B. Found"}]');
    await r.engine.intent({ kind: 'ref-fill' });
    expect(r.said().at(-1)).toEqual({ text: 'Vessa filled 1 of them. Every field it wrote is marked.' });
    expect(r.deps.refs.map((x) => [x.id, x.author])).toEqual([
      ['r2', ''],
      ['r1', 'B. Found'],
    ]);
    await r.engine.intent({ kind: 'ref-fill' });
    expect(r.said().at(-1)).toEqual({ text: 'Nothing is missing.' });
  });

  test('capture files the line under the target, and a failure to file says so', async () => {
    const r = rig();
    await r.engine.intent({ kind: 'capture', text: 'Check the lab times' });
    expect(r.said().at(-1)).toEqual({ text: 'Noted in Inbox/Check the lab times.md' });
    vi.mocked(r.deps.captureLine).mockRejectedValue(new Error('boom'));
    await r.engine.intent({ kind: 'capture', text: 'Again' });
    expect(r.said().at(-1)).toEqual({ text: 'That line could not be filed', bad: true });
  });

  test('context, stop, home and the recorder', async () => {
    const recorder = {
      status: 'idle' as const,
      title: '',
      unit: null,
      kind: 'other' as const,
      startedAt: null,
      saved: null,
      error: null,
      start: vi.fn(async () => {}),
      stop: vi.fn(async () => {}),
    };
    const r = rig({ recorder });
    await r.engine.intent({ kind: 'context', unit: 'CHEM1002' });
    expect(r.last<DeskState>('vessa://desk')).toMatchObject({ unit: 'CHEM1002', source: 'chosen' });
    await r.engine.intent({ kind: 'stop' });
    expect(r.inputs.assistant.stop).toHaveBeenCalled();
    await r.engine.intent({ kind: 'home', home: 'orb' });
    expect(r.deps.writeHome).toHaveBeenCalledWith('orb');
    expect(r.bridge.callsTo('vessa_apply_home')).toHaveLength(1);
    await r.engine.intent({ kind: 'record-start' });
    await r.engine.intent({ kind: 'record-stop' });
    expect(recorder.start).toHaveBeenCalled();
    expect(recorder.stop).toHaveBeenCalled();
    r.set({
      recorder: { ...recorder, status: 'recording', unit: 'BIOL1001', title: 'Lecture', startedAt: t0 },
    });
    expect(r.last('vessa://recording')).toEqual({
      status: 'recording',
      title: 'Lecture',
      unit: 'BIOL1001',
      startedAt: t0,
    });
    const notch = r.bridge.callsTo('vessa_notch_publish').at(-1) as { content: { recording: unknown } };
    expect(notch.content.recording).toEqual({ label: 'BIOL1001', started: t0 });
    r.set({ recorder: { ...recorder, saved: { where: 'BIOL1001, Week 2', at: t0 + minute } } });
    expect(r.said().at(-1)).toEqual({ text: 'Saved to BIOL1001, Week 2.' });
    expect(r.last('vessa://recording')).toBeNull();
  });
});

describe('the next-up snapshot and the notch', () => {
  test('the day is mirrored, and an unchanged day is not published again unless asked', () => {
    const r = rig({
      events: [
        {
          uid: 'e1',
          start: new Date(t0 + 30 * minute).toISOString(),
          end: new Date(t0 + 90 * minute).toISOString(),
          title: 'BIOL1001 Lecture',
          unit: 'BIOL1001',
          where: 'Room 2',
        },
      ],
      blocks: [{ date: '2026-03-10', start: '14:00', end: '13:00', title: 'Revise', unit: 'CHEM1002' }],
      assessments: [
        { id: 'a2', unit: 'CHEM1002', name: 'Quiz', due: '2026-03-12T00:00:00Z', status: 'todo' },
        { id: 'a1', unit: 'BIOL1001', name: 'Report', due: '2026-03-11T00:00:00Z', status: 'submitted' },
      ],
    });
    const snap = r.last<NextUpSnapshot>('vessa://next-up');
    expect(snap.name).toBe('Ana');
    expect(snap.next).toMatchObject({ kind: 'class', unit: 'BIOL1001', where: 'Room 2', overdue: false });
    expect(snap.today?.map((i) => [i.kind, i.title])).toEqual([
      ['class', 'BIOL1001 Lecture'],
      ['block', 'Revise'],
    ]);
    const block = snap.today![1];
    expect(Date.parse(block.end)).toBe(Date.parse(block.start));
    expect(snap.due).toEqual([
      { title: 'Quiz', unit: 'CHEM1002', at: '2026-03-12T00:00:00Z', to: '/deadlines?id=a2' },
    ]);

    const published = r.all('vessa://next-up').length;
    const notches = r.bridge.callsTo('vessa_notch_publish').length;
    r.set({});
    expect(r.all('vessa://next-up')).toHaveLength(published);
    expect(r.bridge.callsTo('vessa_notch_publish')).toHaveLength(notches);
    r.engine.askedAgain();
    expect(r.all('vessa://next-up')).toHaveLength(published + 1);
    expect(r.all('vessa://desk').length).toBeGreaterThan(1);
  });

  test('the snapshot and the day follow each change of the data they are made of, and only that', () => {
    const quiz = { id: 'a2', unit: 'CHEM1002', name: 'Quiz', due: '2026-03-12T00:00:00Z', status: 'todo' };
    const r = rig({ assessments: [quiz] });
    const snaps = () => r.all<NextUpSnapshot>('vessa://next-up');
    const days = () => r.bridge.callsTo('vessa_notch_publish');
    const [snapsAt, daysAt] = [snaps().length, days().length];

    // The same data handed in anew, as every render does: nothing is sent again.
    r.set({ route: '/deadlines', blocks: [], events: [], assessments: [quiz] });
    expect([snaps().length, days().length]).toEqual([snapsAt, daysAt]);

    const report = {
      id: 'a3',
      unit: 'BIOL1001',
      name: 'Report',
      due: '2026-03-11T00:00:00Z',
      status: 'todo',
    };
    r.set({ assessments: [quiz, report] });
    expect(
      snaps()
        .at(-1)!
        .due!.map((d) => d.title),
    ).toEqual(['Report', 'Quiz']);
    expect(days()).toHaveLength(daysAt + 1);

    r.set({
      blocks: [{ date: '2026-03-10', start: '14:00', end: '15:00', title: 'Revise', unit: 'CHEM1002' }],
    });
    expect(
      snaps()
        .at(-1)!
        .today!.map((i) => i.title),
    ).toEqual(['Revise']);
    r.set({
      blocks: [{ date: '2026-03-10', start: '16:00', end: '17:00', title: 'Revise', unit: 'CHEM1002' }],
    });
    expect(Date.parse(snaps().at(-1)!.today![0].start)).toBe(new Date(2026, 2, 10, 16, 0).getTime());

    r.set({ now: t0 + 3 * 24 * 60 * minute });
    expect(
      snaps()
        .at(-1)!
        .due!.map((d) => d.title),
    ).toEqual(['Report', 'Quiz']);
    expect(snaps().at(-1)!.today).toEqual([]);
  });
});
