import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { ErrorBoundary, errorDetailsText } from './ErrorBoundary';
import { crashSlug, errorReason } from '../lib/errorText';
import { guardComponent, wrapFeatureRoutes, type FeatureDescriptor } from './features';
import { lending, renderWithFeatures } from '../testing/features';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('error texts', () => {
  test.each([
    [new Error('  Cannot read\n\tproperty  x '), 'Cannot read property x'],
    ['plain text thrown', 'plain text thrown'],
    [{ message: 'an object with a message' }, 'an object with a message'],
    [null, 'No reason was reported.'],
    [new Error(''), 'No reason was reported.'],
    [42, '42'],
  ])('reason of %j', (thrown, want) => {
    expect(errorReason(thrown)).toBe(want);
  });

  test('a reason longer than 200 characters keeps its first 199 and an ellipsis', () => {
    const reason = errorReason(new Error(`${'a'.repeat(198)} ${'b'.repeat(51)}`));
    expect(reason).toBe(`${'a'.repeat(198)}…`);
    expect(errorReason(new Error('c'.repeat(250)))).toBe(`${'c'.repeat(199)}…`);
  });

  test.each([
    ['Study this unit', 'study-this-unit'],
    ['  Privacy and data!! ', 'privacy-and-data'],
    ['¿?', 'app'],
    ['x'.repeat(80), 'x'.repeat(60)],
  ])('slug of %s', (label, want) => {
    expect(crashSlug(label)).toBe(want);
  });
});

describe('ErrorBoundary', () => {
  let fail = true;
  function Flaky() {
    if (fail) throw new Error('The calendar feed was malformed.');
    return <p>Calendar is back</p>;
  }

  test('a failure offers a retry and a second failure a reload, while the rest stays', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = userEvent.setup();
    fail = true;
    render(
      <>
        <ErrorBoundary label="Calendar">
          <Flaky />
        </ErrorBoundary>
        <p>The sidebar</p>
      </>,
    );
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('Calendar could not be shown');
    expect(alert).toHaveTextContent('The calendar feed was malformed. The rest of the app is still working.');
    expect(screen.getByText('The sidebar')).toBeInTheDocument();
    expect(log).toHaveBeenCalledWith(
      '[Lumora] Calendar threw during render',
      expect.any(Error),
      expect.any(String),
    );

    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByRole('alert')).toHaveTextContent('It failed again after a retry, so reload the app.');
    expect(screen.getByRole('button', { name: 'Reload' })).toBeInTheDocument();
    expect(document.querySelector('[data-error-help]')).toHaveTextContent('If it keeps happening');
  });

  test('after a working retry the content is mounted afresh', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = userEvent.setup();
    fail = true;
    render(
      <ErrorBoundary label="Calendar">
        <Flaky />
      </ErrorBoundary>,
    );
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('Calendar is back')).toBeInTheDocument();
  });

  test('"Copy the details" copies the support line and the message, and says when it cannot', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = userEvent.setup();
    fail = true;
    const help = lending({
      helpDetails: async () => ({ appVersion: '0.9.4' }),
      supportContextLine: (d, extra) => `Lumora ${(d as { appVersion: string }).appVersion} · ${extra}`,
    });
    renderWithFeatures(
      [help],
      <ErrorBoundary label="Study this unit">
        <Flaky />
      </ErrorBoundary>,
    );
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await user.click(screen.getByRole('button', { name: 'Copy the details' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Copied' })).toBeInTheDocument());
    expect(writeText).toHaveBeenCalledWith(
      'Lumora 0.9.4 · crash:study-this-unit\nThe calendar feed was malformed.',
    );

    writeText.mockRejectedValueOnce(new Error('denied'));
    await user.click(screen.getByRole('button', { name: 'Copied' }));
    await waitFor(() => expect(screen.getByRole('button', { name: "Couldn't copy" })).toBeInTheDocument());
  });

  test('without the help details the place stands alone, and an empty message adds nothing', async () => {
    expect(await errorDetailsText('crash:app', ' ')).toBe('crash:app');
    expect(await errorDetailsText('crash:app', 'a\n b')).toBe('crash:app\na b');
  });
});

describe('wrapping features', () => {
  test('each route and each Today part gets a boundary with the feature label', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const Boom = () => {
      throw new Error('no');
    };
    const feature: FeatureDescriptor = {
      id: 'deadlines',
      label: 'Deadlines',
      group: 'plan',
      order: 3,
      path: '/deadlines',
      routes: [{ path: '/deadlines', element: <Boom /> }],
      todayCard: { order: 2, Component: Boom },
      TodayHero: Boom,
    };
    const [wrapped] = wrapFeatureRoutes([feature]);
    expect(wrapped.routes[0].path).toBe('/deadlines');
    expect((wrapped.routes[0].element as { key: string }).key).toBe('page:deadlines:/deadlines');
    const Card = wrapped.todayCard!.Component;
    const Hero = wrapped.TodayHero!;
    render(
      <>
        {wrapped.routes[0].element}
        <Card />
        <Hero />
      </>,
    );
    expect(screen.getAllByRole('alert').map((a) => a.querySelector('.font-semibold')?.textContent)).toEqual([
      'Deadlines could not be shown',
      'Deadlines could not be shown',
      'Deadlines could not be shown',
    ]);
  });

  test('a guarded component passes its properties and is named after what it guards', () => {
    function Greeting({ name }: { name: string }) {
      return <p>Hello {name}</p>;
    }
    const Guarded = guardComponent(Greeting, 'Today');
    render(<Guarded name="Sam" />);
    expect(screen.getByText('Hello Sam')).toBeInTheDocument();
    expect(Guarded.displayName).toBe('Guarded(Greeting)');
    expect(guardComponent(() => null, 'Today').displayName).toBe('Guarded(Today)');
  });
});
