import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { parseMarkdown } from './blocks';
import { MarkdownView } from './MarkdownView';
import { wikiLinkLabel } from './inline';

describe('blocks', () => {
  it('reads each block form in order, front matter removed', () => {
    const text = [
      '---',
      'title: x',
      '---',
      '# Cells',
      '',
      '```js',
      '# not a heading',
      '```',
      '---',
      '| Term | Meaning |',
      '| --- | :-: |',
      '| ATP | energy |',
      '> plain quote',
      '> [!warning] Exam tip',
      'Line one',
      'line two',
    ].join('\n');
    expect(parseMarkdown(text)).toEqual([
      { type: 'heading', level: 1, text: 'Cells' },
      { type: 'code', lang: 'js', text: '# not a heading' },
      { type: 'rule' },
      { type: 'table', header: ['Term', 'Meaning'], rows: [['ATP', 'energy']] },
      {
        type: 'quote',
        callout: null,
        blocks: [{ type: 'paragraph', lines: ['plain quote', '[!warning] Exam tip'] }],
      },
      { type: 'paragraph', lines: ['Line one', 'line two'] },
    ]);
  });

  it('makes a call-out of a quote whose first line names a type, titled by its title or the type', () => {
    expect(parseMarkdown('> [!tip] Remember\n> Mitochondria')[0]).toMatchObject({
      callout: { kind: 'tip', title: 'Remember' },
      blocks: [{ type: 'paragraph', lines: ['Mitochondria'] }],
    });
    expect(parseMarkdown('> [!NOTE]\n> x')[0]).toMatchObject({ callout: { kind: 'note', title: 'NOTE' } });
  });

  it('nests list items by two spaces or a tab, with task boxes', () => {
    const [list] = parseMarkdown('- [ ] read\n  - [x] chapter 1\n\t- chapter 2\n- done\n1. first');
    expect(list).toEqual({
      type: 'list',
      ordered: false,
      items: [
        {
          text: 'read',
          checked: false,
          ordered: false,
          children: [
            { text: 'chapter 1', checked: true, ordered: false, children: [] },
            { text: 'chapter 2', checked: null, ordered: false, children: [] },
          ],
        },
        { text: 'done', checked: null, ordered: false, children: [] },
        { text: 'first', checked: null, ordered: true, children: [] },
      ],
    });
  });

  it('runs an unclosed fence to the end', () => {
    expect(parseMarkdown('```\ncode\n# still code')).toEqual([
      { type: 'code', lang: '', text: 'code\n# still code' },
    ]);
  });
});

describe('MarkdownView', () => {
  it.each([
    ['Cells|the cell', 'the cell'],
    ['Biology/Cells#Membrane', 'Cells'],
    ['Cells.md', 'Cells'],
  ])('labels [[%s]] as %j', (raw, label) => {
    expect(wikiLinkLabel(raw)).toBe(label);
  });

  it('opens a resolved wiki link, marks an embed, and leaves an unresolved one as text', async () => {
    const onOpen = vi.fn();
    const links = new Map([
      ['Cells', 'Bio/Cells.md'],
      ['Diagram', 'Bio/Diagram.md'],
      ['Missing', null],
    ]);
    render(
      <MarkdownView content="See [[Cells]], ![[Diagram]] and [[Missing]]." links={links} onOpen={onOpen} />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Cells' }));
    expect(onOpen).toHaveBeenCalledWith('Bio/Cells.md');
    expect(screen.getByRole('button', { name: '↳ Diagram' })).toBeInTheDocument();
    expect(screen.getByText('Missing')).toHaveAttribute('title', 'Not in your notes yet');
  });

  it('shows a resolved link as its label when nothing can open it', () => {
    render(<MarkdownView content="See [[Cells]]." links={new Map([['Cells', 'Bio/Cells.md']])} />);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.getByText('Cells')).not.toHaveAttribute('title');
  });

  it('links only web addresses, with no referrer', () => {
    render(
      <MarkdownView content="[site](https://example.com/a) [local](file:///etc/passwd) [js](javascript:alert(1))" />,
    );
    const link = screen.getByRole('link', { name: 'site' });
    expect(link).toHaveAttribute('href', 'https://example.com/a');
    expect(link).toHaveAttribute('rel', expect.stringContaining('noreferrer'));
    expect(screen.getAllByRole('link')).toHaveLength(1);
  });

  it('styles bold, code, emphasis and tags, not emphasis inside a word nor a tag after a letter', () => {
    const { container } = render(
      <MarkdownView content="**key** and `a*b*c` and *stress* but snake*case*word, #exam and a#b and [x](https://e.com/#frag)" />,
    );
    expect(container.querySelector('strong')?.textContent).toBe('key');
    expect(container.querySelector('code')?.textContent).toBe('a*b*c');
    expect([...container.querySelectorAll('em')].map((e) => e.textContent)).toEqual(['stress']);
    expect([...container.querySelectorAll('.md-tag')].map((e) => e.textContent)).toEqual(['#exam']);
  });

  it('shows raw HTML as text, never as markup', () => {
    const { container } = render(
      <MarkdownView content={'<img src=x onerror="alert(1)"> <script>bad()</script>'} />,
    );
    expect(container.querySelector('img, script')).toBeNull();
    expect(container.textContent).toContain('<script>bad()</script>');
  });

  it('draws headings at their level, tables with a header, and task boxes disabled', () => {
    render(<MarkdownView content={'### Week 3\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n- [x] done'} />);
    expect(screen.getByRole('heading', { level: 3, name: 'Week 3' })).toBeInTheDocument();
    expect(screen.getByRole('columnheader', { name: 'A' })).toBeInTheDocument();
    expect(screen.getByRole('cell', { name: '2' })).toBeInTheDocument();
    expect(screen.getByRole('checkbox')).toBeDisabled();
    expect(screen.getByRole('checkbox')).toBeChecked();
  });
});
