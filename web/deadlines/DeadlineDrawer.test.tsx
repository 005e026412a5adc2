import { act, cleanup, fireEvent, screen, waitFor, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { fakeAssessment as a, fakeStudyData } from './testing/fakeStudyData';
import type { ZazValue } from '../study/data/ZazProvider';
import type { AiUseSlots, AiUseEntry } from '../shell/contracts/aiUse';
import type { ExamSlots } from '../shell/contracts/exams';
import type { RubricSlots } from '../shell/contracts/rubrics';
import type { WorkspaceSlots, UnitWorkspace } from '../shell/contracts/workspaces';
import { installFakeBridge, uninstallFakeBridges } from '../testing';
import { DeadlinesView } from './DeadlinesPage';
import { forgetWorkspaces } from './workspaceCache';

// What the areas lend in these tests; the registry is built from them when a test renders.
const aiUse: AiUseSlots = {};
const exams: ExamSlots = {};
const rubrics: RubricSlots = {};
const workspaces: WorkspaceSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...aiUse, ...exams, ...rubrics, ...workspaces })], ui, options);

const clear = (seam: object) => {
  for (const k of Object.keys(seam)) delete (seam as Record<string, unknown>)[k];
};

afterEach(() => {
  cleanup();
  [aiUse, exams, rubrics, workspaces].forEach(clear);
  forgetWorkspaces();
  uninstallFakeBridges();
  vi.unstubAllGlobals();
});

const now = new Date(2026, 2, 4, 9, 0);
const at = (d: number, h = 17) => new Date(2026, 2, d, h).toISOString();
const fake = (assessments: Assessment[]) => fakeStudyData(now, assessments);

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname + l.search}</output>;
}

function show(data: ZazValue, id: string, { held = new Set<string>(), onReveal = vi.fn() } = {}) {
  render(
    <MemoryRouter initialEntries={[`/deadlines?id=${encodeURIComponent(id)}`]}>
      <DeadlinesView data={data} now={now} held={held} onReveal={onReveal} />
      <Where />
    </MemoryRouter>,
  );
  return screen.getByRole('complementary', { name: 'Deadline details' });
}

const ws = (over: Partial<UnitWorkspace> = {}): UnitWorkspace => ({
  path: 'MERQ3243/Assignments/Essay',
  name: 'Essay',
  assessmentId: '11:22',
  hasRubric: false,
  editedAt: null,
  ...over,
});

describe('the drawer’s actions', () => {
  test('a timetable exam offers revision and nothing to edit; a platform row can be hidden', () => {
    exams.examSitting = () => ({ when: at(20, 9), venue: 'Hall 4', seat: 'D14', source: 'timetable' });
    const d = fake([a({ id: '11:30', name: 'Final exam', kind: 'exam', final: true })]);
    const drawer = show(d, '11:30');
    expect(within(drawer).getByText('MERQ3243 · Exam timetable')).toBeTruthy();
    expect(within(drawer).queryByRole('button', { name: 'Edit' })).toBeNull();
    expect(within(drawer).queryByText('Mark')).toBeNull();
    expect(within(drawer).getByText('Hall 4')).toBeTruthy();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Plan revision' }));
    expect(screen.getByTestId('where').textContent).toBe('/revise?unit=MERQ3243');
  });

  test('Not for me hides the row, closes and says where it went; the student’s own has no such button', () => {
    const d = fake([a({ id: '11:22', name: 'Essay' }), a({ id: 'manual:1', name: 'Talk', manual: true })]);
    const drawer = show(d, '11:22');
    fireEvent.click(within(drawer).getByRole('button', { name: 'Not for me' }));
    expect(d.setNotForMe).toHaveBeenCalledWith('11:22', true);
    expect(d.toast).toHaveBeenCalledWith("MERQ3243 Essay is hidden. It's under Not for you on Deadlines.");
    expect(screen.queryByRole('complementary', { name: 'Deadline details' })).toBeNull();
    cleanup();
    const own = show(d, 'manual:1');
    expect(within(own).getByText('MERQ3243 · Other · Added by you')).toBeTruthy();
    expect(within(own).queryByRole('button', { name: 'Not for me' })).toBeNull();
  });

  test('without a workspace area there is no workspace button; with one, it opens or starts it', async () => {
    const d = fake([a({ id: '11:22', name: 'Essay', due: at(6) })]);
    let drawer = show(d, '11:22');
    expect(within(drawer).queryByRole('button', { name: /workspace/ })).toBeNull();
    cleanup();

    workspaces.listWorkspaces = vi.fn(async () => [ws()]);
    rubrics.checkAgainstRubric = vi.fn();
    drawer = show(d, '11:22');
    fireEvent.click(await within(drawer).findByRole('button', { name: 'Check against rubric' }));
    expect(rubrics.checkAgainstRubric).toHaveBeenCalledWith({
      assessmentId: '11:22',
      unit: 'MERQ3243',
      name: 'Essay',
      workspace: 'MERQ3243/Assignments/Essay',
    });
    fireEvent.click(within(drawer).getByRole('button', { name: 'Open workspace' }));
    expect(screen.getByTestId('where').textContent).toBe(
      '/units/MERQ3243/assessments/MERQ3243%2FAssignments%2FEssay',
    );
  });

  test('a workspace is started and opened', async () => {
    workspaces.listWorkspaces = vi.fn(async () => []);
    workspaces.startWorkspace = vi.fn(async () => ws());
    const d = fake([a({ id: '11:22', name: 'Essay' })]);
    const drawer = show(d, '11:22');
    fireEvent.click(await within(drawer).findByRole('button', { name: 'Start workspace' }));
    await waitFor(() =>
      expect(screen.getByTestId('where').textContent).toBe(
        '/units/MERQ3243/assessments/MERQ3243%2FAssignments%2FEssay',
      ),
    );
    expect(workspaces.startWorkspace).toHaveBeenCalledWith({ id: '11:22', unit: 'MERQ3243', name: 'Essay' });
  });

  test('a workspace that cannot be made says why and stays unstarted', async () => {
    workspaces.listWorkspaces = vi.fn(async () => []);
    workspaces.startWorkspace = vi.fn(async () => {
      throw new Error('The notes folder is not set');
    });
    const d = fake([a({ id: '11:22', name: 'Essay' })]);
    const drawer = show(d, '11:22');
    fireEvent.click(await within(drawer).findByRole('button', { name: 'Start workspace' }));
    await waitFor(() =>
      expect(d.toast).toHaveBeenCalledWith(
        'The workspace was not made: The notes folder is not set. Check the notes folder in Settings.',
      ),
    );
    expect(within(drawer).getByRole('button', { name: 'Start workspace' })).toBeTruthy();
    expect(screen.getByTestId('where').textContent).toBe('/deadlines?id=11%3A22');
  });

  test('the workspace list of a unit is read once for rows opened within 30 seconds', async () => {
    workspaces.listWorkspaces = vi.fn(async () => []);
    workspaces.startWorkspace = vi.fn();
    const d = fake([a({ id: '11:22' }), a({ id: '11:23' })]);
    show(d, '11:22');
    await screen.findByRole('button', { name: 'Start workspace' });
    fireEvent.click(screen.getAllByRole('row')[2]);
    await screen.findByRole('button', { name: 'Start workspace' });
    expect(workspaces.listWorkspaces).toHaveBeenCalledTimes(1);
  });
});

describe('the drawer’s facts', () => {
  const rubricOf = async (assessment: Assessment) => {
    const drawer = show(fake([assessment]), assessment.id);
    const row = await within(drawer).findByText('Rubric');
    return () => row.nextElementSibling?.textContent;
  };

  test.each([
    ['a rubric with three criteria', async () => ({ criteria: [1, 2, 3] }), '3 criteria · from Canvas'],
    ['a rubric with one', async () => ({ criteria: [1] }), '1 criterion · from Canvas'],
    ['no rubric', async () => null, 'None on Canvas yet'],
    [
      'a failed read',
      async () => {
        throw new Error('403');
      },
      'Could not read it from Canvas',
    ],
  ])('in the desktop app, %s reads as the platform says', async (_, read, text) => {
    installFakeBridge();
    rubrics.canvasRubric = vi.fn(read);
    const rubric = await rubricOf(a({ id: '11:22' }));
    await waitFor(() => expect(rubric()).toBe(text));
    expect(rubrics.canvasRubric).toHaveBeenCalledWith('11', '22', 'MERQ3243');
  });

  test('a rubric in the workspace, the student’s own and the browser need no platform read', async () => {
    installFakeBridge();
    workspaces.listWorkspaces = async () => [ws({ hasRubric: true })];
    rubrics.canvasRubric = vi.fn(async () => null);
    let rubric = await rubricOf(a({ id: '11:22' }));
    await waitFor(() => expect(rubric()).toBe('In your workspace'));
    cleanup();
    rubric = await rubricOf(a({ id: 'manual:1', manual: true }));
    expect(rubric()).toBe('None, you added this one');
    cleanup();
    uninstallFakeBridges();
    forgetWorkspaces();
    workspaces.listWorkspaces = async () => [];
    rubric = await rubricOf(a({ id: '11:22' }));
    await waitFor(() => expect(rubric()).toBe('Not read yet'));
    expect(rubrics.canvasRubric).not.toHaveBeenCalled();
  });

  test('a held mark is not shown until it is opened', () => {
    const onReveal = vi.fn();
    const drawer = show(fake([a({ id: '11:22', mark: 81, status: 'marked' })]), '11:22', {
      held: new Set(['11:22']),
      onReveal,
    });
    expect(within(drawer).getByText('New mark')).toBeTruthy();
    expect(within(drawer).queryByText('81')).toBeNull();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Open to see' }));
    expect(onReveal).toHaveBeenCalledWith('11:22');
  });

  test('an edited assessment says what was edited', () => {
    const drawer = show(
      fake([a({ id: '11:22', weight: 40, edited: { weight: { canvas: 30 }, due: { canvas: null } } })]),
      '11:22',
    );
    expect(
      within(drawer).getByText('Edited by you: weight and due date. Edit it to see what Canvas says.'),
    ).toBeTruthy();
  });

  test('the extension and special-consideration dates, and without a date the reason', () => {
    const drawer = show(fake([a({ id: '11:22', due: new Date(2026, 3, 10, 17).toISOString() })]), '11:22');
    const section = within(drawer).getByRole('region', { name: 'If something goes wrong' });
    expect(
      within(section).getByText(
        'Simple extension: you can ask from Mon 6 Apr until Fri 10 Apr, 17:00, for up to 5 days.',
      ),
    ).toBeTruthy();
    expect(within(section).getByText('Special consideration: apply by Wed 15 Apr, 11:59 pm.')).toBeTruthy();
    expect(
      within(within(section).getByRole('list', { name: 'Legend' }))
        .getAllByRole('listitem')
        .map((l) => l.textContent),
    ).toEqual(['Extension window', 'Due', 'Special consideration']);
    cleanup();
    const undated = show(fake([a({ id: '11:23' })]), '11:23');
    expect(
      within(undated).getByText(
        'There is no date yet, so there is nothing to work out. The extension and special consideration dates show here once there is one.',
      ),
    ).toBeTruthy();
  });
});

describe('AI use in the drawer', () => {
  const entry: AiUseEntry = { when: '2026-03-03T01:00:00Z', model: 'claude-x', purpose: 'To plan' };
  const aiSection = (drawer: HTMLElement) => within(within(drawer).getByRole('region', { name: 'AI use' }));

  test('an unknown rule asks for the outline’s rule and saves the student’s choice', () => {
    const setAiRule = vi.fn(() => true);
    Object.assign(aiUse, { setAiRule });
    const ai = aiSection(show(fake([a({ id: '11:22' })]), '11:22'));
    expect(ai.getByText('The rule in your unit outline')).toBeTruthy();
    fireEvent.click(
      within(ai.getByRole('radiogroup', { name: 'AI rule for this assessment' })).getByLabelText(
        'Acknowledge',
      ),
    );
    expect(setAiRule).toHaveBeenCalledWith('11:22', 'allowed-acknowledge');
  });

  test('a known rule shows its chip, and Change opens the choice until Cancel', () => {
    Object.assign(aiUse, { setAiRule: vi.fn(() => true) });
    const ai = aiSection(show(fake([a({ id: '11:22', ai: 'limited' })]), '11:22'));
    expect(ai.queryByRole('radiogroup')).toBeNull();
    fireEvent.click(ai.getByRole('button', { name: 'Change' }));
    expect(ai.getByRole('radiogroup', { name: 'AI rule for this assessment' })).toBeTruthy();
    fireEvent.click(ai.getByRole('button', { name: 'Cancel' }));
    expect(ai.queryByRole('radiogroup')).toBeNull();
  });

  test('without the policy area the rule is shown but cannot be set', () => {
    const ai = aiSection(show(fake([a({ id: '11:22' })]), '11:22'));
    expect(ai.getByText(/Lumora has not been told this rule yet/)).toBeTruthy();
    expect(ai.queryByRole('radiogroup')).toBeNull();
    expect(ai.queryByRole('button', { name: 'Write my AI statement' })).toBeNull();
  });

  const withLog = (entries: AiUseEntry[], write = vi.fn(async () => null as never)) => {
    Object.assign(aiUse, {
      readAiUseLog: vi.fn(async () => entries),
      aiStatementText: vi.fn(() => 'I acknowledge the use of Claude.'),
      writeAiStatement: write,
    });
  };

  test.each([
    [
      { path: 'MERQ3243/Assignments/Essay/ai-statement.md', how: 'written' },
      'Saved as ai-statement.md in your workspace, with the record of each use.',
    ],
    [
      { path: 'MERQ3243/Assignments/Essay/ai-statement.md', how: 'updated' },
      "Updated ai-statement.md in your workspace. Anything you wrote outside Lumora's part is kept.",
    ],
    [
      { path: 'MERQ3243/Assignments/Essay/ai-statement 2.md', how: 'beside' },
      'Your ai-statement.md has your own changes, so this one is saved beside it as ai-statement 2.md.',
    ],
  ])('the statement is copied and saved in the workspace (%o)', async (file, saved) => {
    withLog(
      [entry, { ...entry, purpose: 'To check' }],
      vi.fn(async () => file as never),
    );
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: vi.fn(async () => {}) } });
    workspaces.listWorkspaces = async () => [ws()];
    const ai = aiSection(show(fake([a({ id: '11:22', ai: 'ok' })]), '11:22'));
    expect(await ai.findByText('Your AI-use log has 2 entries for this task.')).toBeTruthy();
    fireEvent.click(ai.getByRole('button', { name: 'Write my AI statement' }));
    expect(await ai.findByText(`Copied. ${saved}`)).toBeTruthy();
    expect(ai.getByText('I acknowledge the use of Claude.')).toBeTruthy();
    expect(aiUse.writeAiStatement).toHaveBeenCalledWith(
      'MERQ3243/Assignments/Essay',
      expect.objectContaining({ id: '11:22' }),
      expect.any(Array),
    );
  });

  test('without a clipboard or a workspace, the statement is there to select', async () => {
    withLog([entry]);
    workspaces.listWorkspaces = async () => [];
    const ai = aiSection(show(fake([a({ id: '11:22', ai: 'no' })]), '11:22'));
    // Something is logged, so the button shows even though the rule now says no.
    fireEvent.click(await ai.findByRole('button', { name: 'Write my AI statement' }));
    expect(
      await ai.findByText(
        'Select the statement to copy it. Start a workspace to keep a copy beside your work.',
      ),
    ).toBeTruthy();
    expect(aiUse.writeAiStatement).not.toHaveBeenCalled();
  });

  test('with nothing logged there is nothing to acknowledge', async () => {
    withLog([]);
    const ai = aiSection(show(fake([a({ id: '11:22', ai: 'allowed' })]), '11:22'));
    await act(async () => {});
    expect(ai.queryByText(/Your AI-use log has/)).toBeNull();
    fireEvent.click(ai.getByRole('button', { name: 'Write my AI statement' }));
    expect(
      await ai.findByText(
        'Nothing is logged for this task yet, so there is nothing to acknowledge. Each AI request you make for it is logged as you go.',
      ),
    ).toBeTruthy();
  });
});
