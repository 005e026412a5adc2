import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { describe, expect, test, vi } from 'vitest';
import { Card, CardContent, Section } from './card';
import { Stat, StatRow, ConnectionStatus, DueText, UnitAvatar } from './display';
import { ExpandList } from './expandList';
import { ProposalCard, Progress } from './feedback';
import { ImagePreviewDialog } from './imagePreviewDialog';
import { PageHeader, PageLevelContext } from './page';
import { Tabs, TabsContent, TabsList, TabsTrigger } from './tabs';

describe('Card and Section', () => {
  test.each([
    ['feature', 'hero'],
    ['hero', 'hero'],
    ['standard', 'standard'],
    ['quiet', 'quiet'],
    ['well', 'well'],
  ] as const)('a %s card is marked data-tier %s', (tier, mark) => {
    render(
      <Card tier={tier} size="sm">
        <CardContent>body</CardContent>
      </Card>,
    );
    const card = screen.getByText('body').parentElement!;
    expect(card).toHaveAttribute('data-slot', 'card');
    expect(card).toHaveAttribute('data-tier', mark);
    expect(card).toHaveAttribute('data-size', 'sm');
    expect(screen.getByText('body')).toHaveAttribute('data-slot', 'card-content');
  });

  test('a small card uses the small spacing except when quiet', () => {
    render(
      <>
        <Card size="sm">a</Card>
        <Card size="sm" tier="quiet">
          b
        </Card>
      </>,
    );
    expect(screen.getByText('a').className).toContain('[--card-pad:var(--pad-card-sm)]');
    expect(screen.getByText('b').className).toContain('[--card-pad:0px]');
    expect(screen.getByText('b').className).not.toContain('pad-card-sm');
  });

  test('Section heads its body and spans the grid from the large breakpoint', () => {
    render(
      <Section title="This week" meta="3 due" span={6} footer="Updated now">
        rows
      </Section>,
    );
    expect(screen.getByRole('heading', { name: 'This week' })).toHaveClass('type-section');
    const section = screen.getByRole('heading').closest('section')!;
    expect(section).toHaveAttribute('data-slot', 'section');
    expect(section.className).toContain('lg:col-span-6');
    expect(screen.getByText('rows')).toHaveClass('border-t');
    expect(screen.getByText('Updated now')).toHaveAttribute('data-slot', 'section-footer');
  });
});

test('PageHeader is the page heading on a page and a section head inside a section', () => {
  const { rerender } = render(<PageHeader title="Deadlines" meta="4 this week" />);
  expect(screen.getByRole('heading', { level: 1, name: 'Deadlines' })).toHaveClass('type-title');
  rerender(
    <PageLevelContext.Provider value="section">
      <PageHeader title="Deadlines" meta="4 this week" />
    </PageLevelContext.Provider>,
  );
  expect(screen.getByRole('heading', { level: 2, name: 'Deadlines' })).toHaveClass('type-section');
});

test('Tabs move with the arrow keys and show the chosen panel', async () => {
  const user = userEvent.setup();
  render(
    <Tabs defaultValue="a">
      <TabsList variant="default">
        <TabsTrigger value="a">Overview</TabsTrigger>
        <TabsTrigger value="b">Marks</TabsTrigger>
      </TabsList>
      <TabsContent value="a">first</TabsContent>
      <TabsContent value="b">second</TabsContent>
    </Tabs>,
  );
  expect(screen.getByRole('tablist')).toHaveAttribute('data-variant', 'line');
  const [a, b] = screen.getAllByRole('tab');
  expect(a).toHaveAttribute('data-slot', 'tabs-trigger');
  expect(a).toHaveAttribute('aria-selected', 'true');
  await user.click(a);
  await user.keyboard('{ArrowRight}');
  expect(b).toHaveFocus();
  await user.keyboard('{Enter}');
  expect(b).toHaveAttribute('aria-selected', 'true');
  expect(b).toHaveAttribute('data-active');
  expect(screen.getByText('second')).toBeVisible();
});

describe('display parts', () => {
  test.each([
    [1.5, '100'],
    [-1, '0'],
    [0.12345, '12.3'],
  ])('Progress %s reports %s', (value, now) => {
    render(<Progress value={value} />);
    expect(screen.getByRole('progressbar', { name: 'Loading' })).toHaveAttribute('aria-valuenow', now);
  });

  test('Progress without a value sweeps and reports no value', () => {
    render(<Progress label="Syncing" inline />);
    const bar = screen.getByRole('progressbar', { name: 'Syncing' });
    expect(bar).not.toHaveAttribute('aria-valuenow');
    expect(bar.firstElementChild).toHaveClass('animate-progress');
  });

  test('stats in a row carry the divider; a stat with a link is a link', () => {
    render(
      <MemoryRouter>
        <StatRow>
          <Stat label="Due" value="4" urgent />
          <Stat label="Average" value="72" to="/marks" />
        </StatRow>
        <Stat label="Alone" value="1" />
      </MemoryRouter>,
    );
    const due = screen.getByText('Due').parentElement!;
    expect(due.className).toContain('border-l');
    expect(screen.getByText('4')).toHaveClass('text-urgent');
    expect(screen.getByRole('link', { name: /Average/ })).toHaveAttribute('href', '/marks');
    expect(screen.getByText('Alone').parentElement!.className).not.toContain('border-l');
  });

  test('ConnectionStatus says the tone label unless told otherwise, with the detail', () => {
    render(<ConnectionStatus status="attention" detail="2 days" />);
    expect(screen.getByText(/Needs attention/)).toHaveTextContent('Needs attention · 2 days');
  });

  test('DueText shows the urgency', () => {
    const now = new Date(2026, 0, 5, 12);
    render(<DueText due={new Date(2026, 0, 5, 13)} now={now} />);
    expect(screen.getByText('in 1 h')).toHaveAttribute('data-urgency', 'urgent');
  });

  test('UnitAvatar is an image named by its code', () => {
    render(<UnitAvatar code="ABCD1001" initials="A1" tone="olive" />);
    expect(screen.getByRole('img', { name: 'ABCD1001' })).toHaveTextContent('A1');
  });
});

test('ProposalCard disables both buttons while busy', () => {
  const onAccept = vi.fn();
  const { rerender } = render(
    <ProposalCard title="Move the essay" onAccept={onAccept} onDismiss={() => {}} />,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Yes, do it' }));
  expect(onAccept).toHaveBeenCalled();
  rerender(<ProposalCard title="Move the essay" busy onAccept={onAccept} onDismiss={() => {}} />);
  expect(screen.getByRole('button', { name: 'Working' })).toBeDisabled();
  expect(screen.getByRole('button', { name: 'Not now' })).toBeDisabled();
});

test('ExpandList keeps one row open at a time', async () => {
  const user = userEvent.setup();
  render(
    <ExpandList
      rows={[
        ['Extensions', 'Ask before the due date.'],
        ['Special consideration', 'Apply within five days.'],
      ]}
    />,
  );
  const [first, second] = screen.getAllByRole('button');
  expect(first).toHaveAttribute('aria-expanded', 'false');
  expect(first).toHaveTextContent('Show Extensions');
  await user.click(first);
  expect(first).toHaveAttribute('aria-expanded', 'true');
  expect(first).toHaveTextContent('Hide Extensions');
  expect(screen.getByText('Ask before the due date.')).toBeInTheDocument();
  await user.click(second);
  expect(first).toHaveAttribute('aria-expanded', 'false');
  expect(second).toHaveAttribute('aria-expanded', 'true');
  await act(() => new Promise((r) => setTimeout(r, 700)));
  expect(screen.queryByText('Ask before the due date.')).toBeNull();
});

test('ImagePreviewDialog is open while an image is given and closes with its button', async () => {
  const user = userEvent.setup();
  const onClose = vi.fn();
  const { rerender } = render(<ImagePreviewDialog imageUrl={null} onClose={onClose} />);
  expect(screen.queryByRole('dialog')).toBeNull();
  rerender(<ImagePreviewDialog imageUrl="/lumora-logo.png" onClose={onClose} />);
  const dialog = screen.getByRole('dialog', { name: 'Image preview' });
  expect(screen.getByRole('img', { name: 'Attached image preview' })).toHaveAttribute(
    'src',
    '/lumora-logo.png',
  );
  expect(dialog).toHaveAttribute('data-state', 'open');
  await user.click(screen.getByRole('button', { name: 'Close' }));
  expect(onClose).toHaveBeenCalled();
});
