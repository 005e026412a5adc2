import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { lending, renderWithFeatures } from '../../../testing/features';
import { setIncognito } from '../../chats/incognito';
import type { Artifact, ArtifactKind } from '../model';
import { ArtifactView, ArtifactVersionPicker } from './ArtifactView';
import { ArtifactSurroundingsProvider } from './context';
import { saveFailedText } from '../../../ui/settingsToast';

const artifact = (kind: ArtifactKind, ...contents: string[]): Artifact => ({
  id: 'a1',
  kind,
  title: 'Week 3 plan',
  language: kind === 'code' ? 'python' : null,
  versions: contents.map((content, i) => ({ n: i + 1, content, at: '2026-03-01T00:00:00Z', turn: 0 })),
});

/** A calendar store that adds or replaces by id, as the calendar's does; it refuses once `room` is used up. */
function calendar(room = Infinity) {
  const blocks = new Map<string, { unit: string; title: string; id: string }>();
  const area = lending({
    studyBlockStore: {
      allStudyBlocks: () => [],
      applyExamPlan: () => true,
      readSkippedExamPlans: () => new Set<string>(),
      exportCalendar: async () => 'saved' as const,
      saveStudyBlock: (unit, block) => {
        if (!blocks.has(block.id) && blocks.size >= room) return null;
        blocks.set(block.id, { unit, title: block.title, id: block.id });
        return [block];
      },
    },
  });
  return { blocks, area };
}

function show(
  a: Artifact,
  options: { chatId?: string; unit?: string | null; store?: ReturnType<typeof calendar> } = {},
) {
  const store = options.store ?? calendar();
  const view = renderWithFeatures(
    [store.area],
    <ArtifactSurroundingsProvider
      value={{
        chatId: options.chatId ?? 'chat-1',
        units: [{ code: 'STAT1001' }, { code: 'HIST2040' }],
        navigate: () => {},
      }}
    >
      <ArtifactView artifact={a} unit={options.unit ?? null} />
    </ArtifactSurroundingsProvider>,
  );
  return { ...view, store };
}

const plan = JSON.stringify({
  blocks: [
    {
      date: '2026-03-06',
      start: '09:00',
      end: '10:00',
      unit: 'STAT1001',
      title: 'Regression',
      why: 'Quiz next week',
    },
    { date: '2026-03-06', start: '14:00', end: '15:00', unit: 'HIST2040', title: 'Reading' },
    { date: '2026-03-07', start: '10:30', end: '11:30', title: 'Catch up' },
  ],
});

afterEach(() => setIncognito(false));

describe('a study plan', () => {
  it('adds the blocks that have a unit, and then stays added', () => {
    const { store } = show(artifact('study_plan', plan));
    expect(screen.getByText('Fri 6 Mar')).toBeTruthy();
    expect(screen.getByText('09:00 to 10:00')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Add to calendar' }));
    expect(screen.getByRole('status').textContent).toBe('2 study blocks added to your calendar');
    expect(store.blocks.size).toBe(2);
    expect([...store.blocks.keys()]).toContain('STAT1001-vessa-chat-1-a1-2026-03-06-0900');
    const done = screen.getByRole('button', { name: 'Added to calendar' }) as HTMLButtonElement;
    expect(done.disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Open Calendar' })).toBeTruthy();
  });

  it('files blocks that name no unit under the picked one', () => {
    const { store } = show(artifact('study_plan', plan));
    fireEvent.change(screen.getByLabelText('Unit for blocks that name none'), {
      target: { value: 'HIST2040' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Add to calendar' }));
    expect(screen.getByRole('status').textContent).toBe('3 study blocks added to your calendar');
    expect(store.blocks.get('HIST2040-vessa-chat-1-a1-2026-03-07-1030')?.title).toBe('Catch up');
  });

  it('says so when storage refuses the blocks, and leaves the button to try again', () => {
    const store = calendar(0);
    show(artifact('study_plan', plan), { store });
    const button = () => screen.getByRole('button', { name: 'Add to calendar' }) as HTMLButtonElement;
    fireEvent.click(button());
    expect(screen.getByRole('status').textContent).toBe(saveFailedText);
    expect(button().disabled).toBe(false);
    expect(screen.queryByRole('button', { name: 'Open Calendar' })).toBeNull();

    const partly = calendar(1);
    cleanup();
    show(artifact('study_plan', plan), { store: partly });
    fireEvent.click(button());
    expect(screen.getByRole('status').textContent).toBe(
      "1 study block added to your calendar. Lumora couldn't save the rest, so try again.",
    );
    expect(partly.blocks.size).toBe(1);
    expect(button().disabled).toBe(false);
  });

  it('cannot be added while every block lacks a unit and none is picked', () => {
    const none = JSON.stringify([{ date: '2026-03-07', start: '10:30', end: '11:30', title: 'Catch up' }]);
    show(artifact('study_plan', none));
    expect((screen.getByRole('button', { name: 'Add to calendar' }) as HTMLButtonElement).disabled).toBe(
      true,
    );
  });

  it('from two chats keeps both chats blocks, though artifact ids start again in each', () => {
    const store = calendar();
    const first = show(artifact('study_plan', plan), { chatId: '2026-03-01-chat-090000-ab12', store });
    fireEvent.click(screen.getByRole('button', { name: 'Add to calendar' }));
    first.unmount();
    const other = JSON.stringify([
      { date: '2026-03-06', start: '09:00', end: '09:30', unit: 'STAT1001', title: 'Something else' },
    ]);
    show(artifact('study_plan', other), { chatId: '2026-03-02-chat-100000-cd34', store });
    fireEvent.click(screen.getByRole('button', { name: 'Add to calendar' }));
    const titles = [...store.blocks.values()].filter((b) => b.unit === 'STAT1001').map((b) => b.title);
    expect(titles.sort()).toEqual(['Regression', 'Something else']);
  });

  it('with no readable block says so', () => {
    show(artifact('study_plan', '{"blocks": "soon"}'));
    expect(screen.getByText('This plan has no study blocks Vessa could read.')).toBeTruthy();
  });
});

describe('a flashcard deck', () => {
  const deck = 'Q: Mean?\nA: The average.\n\nQ: Median?\nA: The middle value.';

  it('shows one card at a time, wrapping around', () => {
    show(artifact('flashcards', deck), { unit: 'STAT1001' });
    expect(screen.getByText('Card 1 of 2')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Show answer' }));
    expect(screen.getByText('The average.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByText('Card 2 of 2')).toBeTruthy();
    expect(screen.queryByText('The middle value.')).toBeNull();
  });

  it('cannot be filed with every card unchecked, without a unit, or in incognito', () => {
    show(artifact('flashcards', deck), { unit: 'STAT1001' });
    const add = () => screen.getByRole('button', { name: /to Revise$/ }) as HTMLButtonElement;
    expect(add().textContent).toBe('Add 2 cards to Revise');
    expect(add().disabled).toBe(false);
    for (const box of screen.getAllByRole('checkbox')) fireEvent.click(box);
    expect(add().textContent).toBe('Add 0 cards to Revise');
    expect(add().disabled).toBe(true);
    fireEvent.click(screen.getAllByRole('checkbox')[0]);
    expect(add().textContent).toBe('Add 1 card to Revise');
    fireEvent.change(screen.getByLabelText('Unit to file the cards under'), { target: { value: '' } });
    expect(add().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Unit to file the cards under'), {
      target: { value: 'STAT1001' },
    });
    act(() => setIncognito(true));
    expect(add().disabled).toBe(true);
    expect(add().title).toBe('Incognito is on, so nothing is written to your notes.');
  });
});

describe('a quiz', () => {
  const quiz = JSON.stringify([
    { q: 'Spread?', options: ['Mean', 'Variance'], answer: 1, why: 'It measures spread.' },
    { q: 'Centre?', options: ['Mean', 'Range'], answer: 0 },
  ]);

  it('locks each answer, marks it and counts the right ones', () => {
    show(artifact('quiz', quiz));
    expect(screen.getByText('0 of 2 answered')).toBeTruthy();
    fireEvent.click(screen.getAllByRole('button', { name: 'Mean' })[0]);
    expect(screen.getByText('Not quite: the answer is Variance. It measures spread.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Variance' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Variance' }).dataset.state).toBe('good');
    fireEvent.click(screen.getAllByRole('button', { name: 'Mean' })[1]);
    expect(screen.getByText('Right.')).toBeTruthy();
    expect(screen.getByText('1 of 2 right')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start again' }));
    expect(screen.getByText('0 of 2 answered')).toBeTruthy();
  });
});

describe('the other kinds', () => {
  it('shows a page sanitised in a frame that may do nothing', () => {
    const { container } = show(
      artifact(
        'page',
        '<h1>Plan</h1><script>parent.x=1</script><img src="https://x/a.png"><a href="https://x">out</a>',
      ),
    );
    const frame = container.querySelector('iframe')!;
    expect(frame.getAttribute('sandbox')).toBe('');
    const doc = frame.getAttribute('srcdoc')!;
    expect(doc).toMatch(/^<!doctype html>\n/);
    expect(doc).not.toMatch(/script|https:\/\/x/);
    expect(doc).toContain('<h1>Plan</h1>');
  });

  it('shows a table, code with its language, and a document as rich text', () => {
    expect(
      show(artifact('table', 'Week | Topic\n--- | ---\n1 | Intro')).container.querySelector('th')
        ?.textContent,
    ).toBe('Week');
    expect(show(artifact('table', 'just words')).container.querySelector('pre')?.textContent).toBe(
      'just words',
    );
    const code = show(artifact('code', 'print(1)')).container;
    expect(code.querySelector('figcaption')?.textContent).toBe('python');
    expect(
      show(artifact('document', '- one\n- **two**')).container.querySelector('li strong')?.textContent,
    ).toBe('two');
  });

  it('shows the chosen version, and says when a chart or diagram cannot be read', () => {
    const { container } = show(artifact('document', 'first', 'second'));
    expect(container.textContent).toContain('second');
    expect(show(artifact('chart', '{"type": "pie"}')).container.textContent).toBe(
      'This chart has no data Vessa could read.',
    );
    expect(show(artifact('diagram', 'boxes')).container.textContent).toBe(
      'This diagram has no boxes Vessa could read.',
    );
  });

  it('draws a chart and a diagram with their accessible names', () => {
    const chart =
      '{"type": "bar", "title": "Marks", "x": {"label": "Task"}, "y": {"label": "Mark", "unit": "%"}, "series": [{"name": "Mine", "points": [{"x": "Essay", "y": 72}]}]}';
    show(artifact('chart', chart));
    expect(
      screen.getByRole('img', { name: 'Bar chart: Marks. Mark by Task, 1 series and 1 point.' }),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Mine' }));
    expect(screen.getByText('At least one series stays on')).toBeTruthy();
    const figure = screen.getByRole('img', { name: /^Bar chart/ });
    fireEvent.keyDown(figure, { key: 'End' });
    expect(screen.getByText('Essay: Mine 72%')).toBeTruthy();
    fireEvent.keyDown(figure, { key: 'Escape' });
    expect(screen.queryByText('Essay: Mine 72%')).toBeNull();
    const diagram =
      '{"title": "Law", "nodes": [{"id": "a", "label": "Drafted"}, {"id": "b", "label": "Debated"}, {"id": "c", "label": "Passed"}], "edges": [{"from": "a", "to": "b"}, {"from": "b", "to": "c"}]}';
    const { container } = show(artifact('diagram', diagram));
    expect(
      screen.getByRole('img', { name: 'Diagram: Law. 3 boxes and 2 arrows, running top to bottom.' }),
    ).toBeTruthy();
    fireEvent.click(container.querySelector('[data-box="b"]')!);
    expect(screen.getByText('Follows Drafted.')).toBeTruthy();
    expect(screen.getByText('Leads to Passed.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Step through' }));
    expect(screen.getByText('1 of 3')).toBeTruthy();
  });
});

describe('the version picker', () => {
  it('reads "Version 1" alone, else lists the versions newest first', () => {
    const one = show(artifact('document', 'a')).unmount;
    one();
    const { container, rerender } = renderWithFeatures(
      [],
      <ArtifactVersionPicker artifact={artifact('document', 'a')} value={1} onChange={() => {}} />,
    );
    expect(container.textContent).toBe('Version 1');
    rerender(
      <ArtifactVersionPicker artifact={artifact('document', 'a', 'b', 'c')} value={3} onChange={() => {}} />,
    );
    expect([...container.querySelectorAll('option')].map((o) => o.textContent)).toEqual([
      'Version 3 of 3',
      'Version 2 of 3',
      'Version 1 of 3',
    ]);
  });
});
