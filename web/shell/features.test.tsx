import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Suspense, useState, type ComponentType } from 'react';
import { describe, expect, test } from 'vitest';
import { lazyPage, warmPages } from './features';

type Props = { name: string };

function Counter({ name }: Props) {
  const [n, setN] = useState(0);
  return (
    <button type="button" onClick={() => setN(n + 1)}>
      {name} {n}
    </button>
  );
}

const shown = (page: ComponentType<Props>, name: string) => {
  const Page = page;
  return (
    <Suspense fallback={<p>loading</p>}>
      <Page name={name} />
    </Suspense>
  );
};

describe('pages whose code loads when first shown', () => {
  test('the fallback shows until the code is there, and the mount that waited keeps its state', async () => {
    let arrive!: (c: ComponentType<Props>) => void;
    const Page = lazyPage(() => new Promise<ComponentType<Props>>((ok) => (arrive = ok)));
    const first = render(shown(Page, 'a'));
    expect(screen.getByText('loading')).toBeTruthy();
    await act(async () => arrive(Counter));
    await userEvent.click(await screen.findByRole('button', { name: 'a 0' }));

    // Drawn again with other properties, the mount that waited keeps its state.
    first.rerender(shown(Page, 'b'));
    expect(screen.getByRole('button', { name: 'b 1' })).toBeTruthy();
    first.unmount();

    render(shown(Page, 'c'));
    expect(screen.queryByText('loading')).toBeNull();
    expect(screen.getByRole('button', { name: 'c 0' })).toBeTruthy();
  });

  test('code fetched ahead by the warm-up draws at once; a load that failed is tried again', async () => {
    let tries = 0;
    const Page = lazyPage(async () => {
      tries += 1;
      if (tries === 1) throw new Error('offline');
      return Counter;
    });
    await warmPages();
    expect(tries).toBe(1);
    await warmPages();
    expect(tries).toBe(2);
    render(shown(Page, 'd'));
    expect(screen.getByRole('button', { name: 'd 0' })).toBeTruthy();
  });
});
