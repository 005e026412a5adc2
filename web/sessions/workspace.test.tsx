import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useEffect, type ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { AssistantOpenContext, type AssistantOpenValue } from '../shell/layout/assistantOpen';
import type { DocumentViewerSlotProps } from '../shell/contracts/documents';
import type { ModuleItem } from '../study/materials/materials';
import { lending, renderWithFeatures } from '../testing/features';
import { LectureSession, type LectureProps } from './LectureSession';
import { emptySession, type StudySession } from './sessionRecord';
import type { SessionSpeech } from './sessionSpeech';
import { TutorialSession, type TutorialProps } from './TutorialSession';
import { notesSplitKey } from './workspaceRules';

// The viewer as the notes area lends it, down to what the workspace reads: the page count and page.
function FakeViewer({ path, page, onPages }: DocumentViewerSlotProps) {
  const pages = Number(/(\d+) pages/.exec(path)?.[1] ?? 1);
  useEffect(() => onPages?.(pages), [pages, onPages]);
  return <p data-testid="viewer">{`${path} at ${page}`}</p>;
}

const noSpeech: SessionSpeech = {
  availability: async () => 'not_supported',
  start: async () => async () => {},
};

const filing = { storageFull: false, unwritten: [], folder: 'COMP1000/Lectures/Week 03', filed: false };
const deck = { name: 'Week 3.pdf', path: 'COMP1000/Lectures/Week 03/Week 3 20 pages.pdf' };

function item(id: string, title: string, extra: Partial<ModuleItem> = {}): ModuleItem {
  return {
    id,
    type: 'File',
    title,
    contentId: id,
    pageUrl: null,
    position: 1,
    indent: 0,
    htmlUrl: null,
    externalUrl: null,
    fileIds: [id],
    fileIdsError: null,
    kind: 'Lectures',
    ...extra,
  };
}

function assistantValue(): AssistantOpenValue & { asked: Record<string, unknown>[] } {
  const asked: Record<string, unknown>[] = [];
  return {
    asked,
    open: false,
    setOpen: () => {},
    toggle: () => {},
    close: () => {},
    openAssistant: (r) => void asked.push(r),
    queued: null,
    takeQueued: () => null,
  };
}

function wrap(ui: ReactNode, assistant?: AssistantOpenValue) {
  return renderWithFeatures(
    [lending({ DocumentViewer: FakeViewer })],
    <MemoryRouter>
      {assistant ? <AssistantOpenContext.Provider value={assistant}>{ui}</AssistantOpenContext.Provider> : ui}
    </MemoryRouter>,
  );
}

function lecture(over: Partial<LectureProps> = {}, record: Partial<StudySession> = {}) {
  const onPatch = vi.fn();
  const props: LectureProps = {
    unit: 'COMP1000',
    week: 3,
    record: { ...emptySession('COMP1000', 'lecture', 3), ...record },
    filing,
    canGenerate: true,
    speech: noSpeech,
    readRecorded: async () => '',
    onPatch,
    onSave: async () => {},
    ensureFolder: async () => null,
    ...over,
  };
  return { props, onPatch };
}

const notesField = () => screen.getByRole('textbox', { name: 'My notes' }) as HTMLTextAreaElement;

function type(field: HTMLTextAreaElement, value: string) {
  fireEvent.change(field, { target: { value } });
  field.setSelectionRange(value.length, value.length);
}

afterEach(() => {
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe('stamping notes over a multi-page deck', () => {
  test('page keys turn the slide, Enter stamps a moved slide and Ctrl+Enter stamps by hand', async () => {
    const { props } = lecture({ deck });
    wrap(<LectureSession {...props} />);
    expect(await screen.findByTestId('page-counter')).toHaveTextContent('Slide 1 of 20');
    const field = notesField();
    type(field, '[Slide 1] intro');
    fireEvent.keyDown(field, { key: 'PageDown' });
    fireEvent.keyDown(field, { key: ']', ctrlKey: true });
    expect(screen.getByTestId('page-counter')).toHaveTextContent('Slide 3 of 20');
    expect(screen.getByTestId('viewer')).toHaveTextContent('at 3');

    fireEvent.keyDown(field, { key: 'Enter' });
    expect(field.value).toBe('[Slide 1] intro\n[Slide 3] ');
    type(field, `${field.value}mean`);
    fireEvent.keyDown(field, { key: 'PageUp' });
    field.setSelectionRange(0, 0);
    fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true });
    expect(field.value).toBe('[Slide 2] [Slide 1] intro\n[Slide 3] mean');
  });

  test('a one-page document has no counter and no stamps', async () => {
    const { props } = lecture({ deck: { name: 'handout.pdf', path: 'COMP1000/handout.pdf' } });
    wrap(<LectureSession {...props} />);
    await screen.findByTestId('viewer');
    expect(screen.queryByTestId('page-counter')).toBeNull();
    const field = notesField();
    type(field, 'a line');
    fireEvent.keyDown(field, { key: 'Enter', ctrlKey: true });
    expect(field.value).toBe('a line');
  });

  test('the preview reads the notes back with chips that show their slide', async () => {
    const { props } = lecture({ deck }, { notes: 'Intro\n\n[Slide 4] the mean\n[Slide 6] ' });
    wrap(<LectureSession {...props} />);
    await screen.findByTestId('page-counter');
    fireEvent.click(screen.getByRole('button', { name: 'Preview' }));
    const preview = screen.getByTestId('stamped-preview');
    expect(within(preview).getByText('the mean')).toBeInTheDocument();
    expect(within(preview).getByText('Nothing written under this one yet.')).toBeInTheDocument();
    fireEvent.click(within(preview).getByRole('button', { name: 'Slide 4' }));
    expect(screen.getByTestId('page-counter')).toHaveTextContent('Slide 4 of 20');
  });
});

describe('the document column and the week on the platform', () => {
  test("the week's files download into the record", async () => {
    const slides = item('11', 'Lecture 3 slides');
    const page = item('12', 'Reading', { type: 'Page', contentId: null, fileIds: ['12'] });
    const quiz = item('13', 'Quiz', { type: 'Quiz', fileIds: [] });
    const onDownload = vi.fn(async () => ({
      name: 'Lecture 3 slides',
      path: 'COMP1000/Lectures/Week 03/l3.pdf',
    }));
    const { props, onPatch } = lecture({ items: [slides, page, quiz], materials: 'ready', onDownload });
    wrap(<LectureSession {...props} />);
    const rows = screen.getByRole('list', { name: 'Week 03 files' });
    expect(within(rows).getAllByRole('listitem')).toHaveLength(2);
    expect(within(rows).getByText('A file linked inside a Canvas page')).toBeInTheDocument();
    expect(within(rows).getByText('Slides')).toBeInTheDocument();
    await act(async () => fireEvent.click(within(rows).getAllByRole('button', { name: 'Download' })[0]!));
    expect(onDownload).toHaveBeenCalledWith(slides, 'lecture');
    expect(onPatch).toHaveBeenCalledWith({
      slides: { name: 'Lecture 3 slides', path: 'COMP1000/Lectures/Week 03/l3.pdf' },
    });
  });

  test.each([
    ['off', 'No files in week 03 yet', 'Connect Canvas in Settings to pull your lecture slides'],
    ['error', 'Canvas materials could not be loaded', 'Check your Canvas token in Settings'],
    ['ready', 'No files in week 03 yet', 'Canvas has nothing filed under this week.'],
  ] as const)('with the materials %s it says so', (materials, title, body) => {
    const { props } = lecture({ materials, items: [] });
    wrap(<LectureSession {...props} />);
    expect(screen.getByText(title)).toBeInTheDocument();
    expect(screen.getByText(new RegExp(body))).toBeInTheDocument();
  });
});

describe('the More menu', () => {
  test('Pick another file leaves the deck and the file the record held', async () => {
    const { props, onPatch } = lecture(
      { deck, items: [], materials: 'ready', modulesUrl: 'https://canvas.example.edu/courses/9/modules' },
      { slides: { name: 'mine.pdf', path: 'COMP1000/Lectures/Week 03/mine 2 pages.pdf' } },
    );
    const view = wrap(<LectureSession {...props} />);
    await screen.findByTestId('viewer');
    fireEvent.click(screen.getByRole('button', { name: 'More' }));
    const menu = await screen.findByRole('menu');
    expect(
      within(menu).getByText(
        'Nothing is filed yet. Save or Make creates the folder, and your typing stays in the app until then.',
      ),
    ).toBeInTheDocument();
    expect(within(menu).getByText('Open the unit in Canvas')).toBeInTheDocument();
    expect(within(menu).getByRole('menuitemcheckbox', { name: /Auto-stamp/ })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    fireEvent.click(within(menu).getByText('Pick another file'));
    expect(onPatch).toHaveBeenCalledWith({ slides: null });
    // The host still offers its deck, but this workspace no longer uses it.
    view.rerender(
      <MemoryRouter>
        <LectureSession {...props} record={{ ...props.record, slides: null }} />
      </MemoryRouter>,
    );
    expect(screen.queryByTestId('viewer')).toBeNull();
  });
});

describe('asking Vessa', () => {
  test('sends the slide on screen with its text and the end of the notes', async () => {
    const assistant = assistantValue();
    const readPage = vi.fn(async () => 'Mean and variance');
    const { props } = lecture({ deck, readPage }, { notes: 'my notes' });
    wrap(<LectureSession {...props} />, assistant);
    await screen.findByTestId('page-counter');
    const ask = screen.getByRole('button', { name: /Ask Vessa/ });
    expect(ask).toHaveAttribute('title', 'Ask Vessa about the slide on screen');
    await act(async () => fireEvent.click(ask));
    expect(readPage).toHaveBeenCalledWith(deck, 1);
    expect(assistant.asked).toEqual([
      expect.objectContaining({
        where: 'panel',
        contextLabel: 'COMP1000 Week 3, slide 1',
        page: 1,
        pageText: 'Mean and variance',
        notesExcerpt: 'my notes',
      }),
    ]);
  });

  test('is not there outside the frame', () => {
    const { props } = lecture();
    wrap(<LectureSession {...props} />);
    expect(screen.queryByRole('button', { name: /Ask Vessa/ })).toBeNull();
  });
});

describe('the notes splitter on a large screen', () => {
  test('moves by the keys and keeps the share', async () => {
    vi.stubGlobal('matchMedia', () => ({
      matches: true,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
    localStorage.setItem(notesSplitKey, '0.9');
    const { props } = lecture();
    wrap(<LectureSession {...props} />);
    const handle = screen.getByRole('separator', { name: 'Resize the notes' });
    expect(handle).toHaveAttribute('aria-valuenow', '62');
    fireEvent.keyDown(handle, { key: 'End' });
    fireEvent.keyDown(handle, { key: 'ArrowLeft' });
    expect(handle).toHaveAttribute('aria-valuenow', '26');
    expect(localStorage.getItem(notesSplitKey)).toBe('0.260');
    fireEvent.doubleClick(handle);
    expect(localStorage.getItem(notesSplitKey)).toBe('0.400');
    expect(screen.getByTestId('workspace-grid').style.gridTemplateColumns).toBe(
      'minmax(0, 0.6fr) 20px minmax(0, 0.4fr)',
    );
  });
});

describe('the tutorial', () => {
  function tutorial(over: Partial<TutorialProps> = {}, record: Partial<StudySession> = {}) {
    const onPatch = vi.fn();
    const props: TutorialProps = {
      unit: 'COMP1000',
      week: 3,
      record: { ...emptySession('COMP1000', 'tutorial', 3), ...record },
      filing,
      onPatch,
      onSave: async () => {},
      ...over,
    };
    return { props, onPatch };
  }

  test('question sheets download to the left, solutions under the solution field', async () => {
    const sheet = item('21', 'Tutorial 3 questions');
    const solution = item('22', 'Tutorial 3 worked solutions');
    const onDownload = vi.fn(async (i: ModuleItem) => ({
      name: i.title,
      path: `COMP1000/Tutorials/Week 03/${i.id}.pdf`,
    }));
    const { props, onPatch } = tutorial({ items: [sheet, solution], materials: 'ready', onDownload });
    wrap(<TutorialSession {...props} />);
    const left = screen.getByRole('region', { name: 'Tutorial document' });
    expect(within(left).getByText('Tutorial 3 questions')).toBeInTheDocument();
    expect(within(left).queryByText('Tutorial 3 worked solutions')).toBeNull();
    await act(async () => fireEvent.click(within(left).getByRole('button', { name: 'Download' })));
    expect(onPatch).toHaveBeenCalledWith({
      questions: { name: sheet.title, path: 'COMP1000/Tutorials/Week 03/21.pdf' },
    });

    fireEvent.click(screen.getByRole('tab', { name: 'Solution' }));
    expect(screen.getByText('Not released yet')).toBeInTheDocument();
    const notes = screen.getByRole('region', { name: 'Week 3 tutorial' });
    await act(async () => fireEvent.click(within(notes).getByRole('button', { name: 'Download' })));
    expect(onPatch).toHaveBeenCalledWith({
      solutionFile: { name: solution.title, path: 'COMP1000/Tutorials/Week 03/22.pdf' },
    });
  });

  test('a released solution shows on the left while its field is open, and stamps pages', async () => {
    const { props } = tutorial(
      {},
      {
        questions: { name: 'q.pdf', path: 'COMP1000/Tutorials/Week 03/q 4 pages.pdf' },
        solutionFile: { name: 's.pdf', path: 'COMP1000/Tutorials/Week 03/s 6 pages.pdf' },
      },
    );
    wrap(<TutorialSession {...props} />);
    expect(await screen.findByTestId('page-counter')).toHaveTextContent('Page 1 of 4');
    fireEvent.click(screen.getByRole('tab', { name: 'Solution' }));
    await waitFor(() => expect(screen.getByTestId('page-counter')).toHaveTextContent('Page 1 of 6'));
    expect(
      screen.getByText(
        'The released solution is on the left, filed at COMP1000/Tutorials/Week 03/s 6 pages.pdf.',
      ),
    ).toBeInTheDocument();
    const field = screen.getByRole('textbox', { name: 'Solution notes' }) as HTMLTextAreaElement;
    fireEvent.keyDown(field, { key: 'PageDown' });
    type(field, 'step one');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(field.value).toBe('step one\n[Page 2] ');
  });
});
