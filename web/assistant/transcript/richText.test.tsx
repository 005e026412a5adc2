import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { citationList, citationMarks } from './citations';
import { InlineMarkdown } from './InlineMarkdown';
import { insertMarks, markdownBlocks } from './markdown';
import { htmlToPlainText, maxRichNodes, RichText } from './RichText';

describe('source marks', () => {
  it('go after the full stop, before the space that follows it', () => {
    const text = 'Variance measures spread. It is squared.';
    expect(insertMarks(text, [{ at: 26, n: 1, label: '' }])).toBe(
      'Variance measures spread.\uE0001\uE001 It is squared.',
    );
  });

  it('are put in from the last position, higher numbers first on a tie', () => {
    expect(
      insertMarks('ab', [
        { at: 1, n: 1, label: '' },
        { at: 1, n: 2, label: '' },
        { at: 2, n: 3, label: '' },
      ]),
    ).toBe('a\uE0001\uE001\uE0002\uE001b\uE0003\uE001');
  });

  it('are drawn as badges named by their source', () => {
    render(
      <InlineMarkdown
        text="Spread is variance. Next."
        marks={[{ at: 20, n: 2, label: 'Lecture 3, STAT1001 · Week 3' }]}
      />,
    );
    expect(screen.getByLabelText('Source 2: Lecture 3, STAT1001 · Week 3').textContent).toBe('2');
  });
});

describe('citationList', () => {
  it.each([
    [
      { unit: 'stat1001', week: 3, page: 12, title: 'Lecture notes' },
      'STAT1001 · Week 3 · page 12',
      '/units/STAT1001/weeks/3',
    ],
    [
      { unit: 'STAT1001', week: 3, page: 4, title: 'STAT1001 week 03 slides, slide 4' },
      '',
      '/units/STAT1001/weeks/3',
    ],
    [{ unit: 'STAT1001', week: null, page: null, title: 'Outline' }, 'STAT1001', '/units/STAT1001'],
    [{ unit: null, week: 13, page: null, title: 'Week 1 reading' }, 'Week 13', null],
    [{ unit: null, week: null, page: 2, title: 'Notes p. 2' }, '', null],
  ])('places %o as "%s"', (c, where, href) => {
    const [source] = citationList([{ n: 1, quote: 'q', ...c }]);
    expect(source.where).toBe(where);
    expect(source.href).toBe(href);
  });

  it('keeps one source per number, in number order, and labels marks with where', () => {
    const base = { quote: '', page: null, unit: 'HIST2040', week: null };
    const list = citationList([
      { n: 2, title: 'B', ...base },
      { n: 1, title: 'A', ...base },
      { n: 2, title: 'B again', ...base },
    ]);
    expect(list.map((s) => s.title)).toEqual(['A', 'B']);
    expect(citationMarks([{ n: 1, at: 4, title: 'A', ...base }])).toEqual([
      { at: 4, n: 1, label: 'A, HIST2040' },
    ]);
  });
});

describe('markdown blocks', () => {
  it('splits lists by kind, paragraphs by blank lines, and drops heading marks', () => {
    expect(markdownBlocks('## Plan\nRead first\n- one\n* two\n1. three\n2) four\n\nAfter')).toEqual([
      { type: 'paragraph', lines: ['Plan', 'Read first'] },
      { type: 'bullets', items: ['one', 'two'] },
      { type: 'numbers', items: ['three', 'four'] },
      { type: 'paragraph', lines: ['After'] },
    ]);
  });

  it('reads a rule under a line with a bar as text, not as a table', () => {
    expect(markdownBlocks('either | or\n---').map((b) => b.type)).toEqual(['paragraph']);
  });

  it('reads fenced code and pipe tables', () => {
    expect(
      markdownBlocks('```python\nprint("<b>")\n```\n| Week | Mark |\n|---|:--:|\n| 1 | 72 \\| A |\n| 2 |'),
    ).toEqual([
      { type: 'code', language: 'python', text: 'print("<b>")' },
      {
        type: 'table',
        rows: [
          ['Week', 'Mark'],
          ['1', '72 | A'],
          ['2', ''],
        ],
      },
    ]);
  });
});

describe('InlineMarkdown', () => {
  it('renders a table with its header row and inline code', () => {
    const { container } = render(
      <InlineMarkdown text={'| Term | Means |\n| --- | --- |\n| `sd` | **spread** |'} />,
    );
    expect([...container.querySelectorAll('th')].map((t) => t.textContent)).toEqual(['Term', 'Means']);
    expect(container.querySelector('td code')?.textContent).toBe('sd');
    expect(container.querySelector('td strong')?.textContent).toBe('spread');
  });

  it('makes checked in-app links buttons and leaves the rest as labels', () => {
    const onLink = vi.fn();
    render(
      <InlineMarkdown
        onLink={onLink}
        text="See [week 7](/units/qxwv1001/weeks/7?stream=lecture), [later](/units/QXWV1001/weeks/14), [out](https://example.com), [far](//example.com) and ![chart](/today)."
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: 'week 7' }));
    expect(onLink).toHaveBeenCalledWith('/units/QXWV1001/weeks/7?stream=lecture');
    expect(screen.getAllByRole('button')).toHaveLength(1);
    expect(screen.getByText(/later, out, far and chart\./)).toBeTruthy();
  });

  it('shows only labels without a link handler, and never HTML', () => {
    const { container } = render(<InlineMarkdown text={'[home](/today) <img src=x onerror=alert(1)>'} />);
    expect(container.querySelector('button, img')).toBeNull();
    expect(container.textContent).toBe('home <img src=x onerror=alert(1)>');
  });
});

describe('RichText', () => {
  it('shows a brief without its script, with image and http notes', () => {
    const { container } = render(
      <RichText
        text={
          '<p>Write <b>1500</b> words.<script>alert(1)</script></p><img src="https://x/y.png"><img alt="Rubric table"><a href="http://example.com/a">Guide</a> <a href="https://example.com/b" onclick="x()">Portal</a><a href="javascript:alert(1)">Click</a>'
        }
      />,
    );
    expect(container.textContent).toBe(
      'Write 1500 words.Image in the Canvas briefImage: Rubric tableGuide (not an https link, so it does not open) PortalClick',
    );
    expect(container.querySelector('script, img')).toBeNull();
    const links = container.querySelectorAll('a');
    expect(links).toHaveLength(1);
    expect(links[0].getAttribute('href')).toBe('https://example.com/b');
    expect(links[0].getAttribute('rel')).toBe('noopener noreferrer');
    expect(links[0].getAttribute('onclick')).toBeNull();
  });

  it('keeps tables and maps headings onto two levels', () => {
    const { container } = render(
      <RichText text="<h1>Task</h1><h5>Notes</h5><table><tr><th>Criterion</th></tr><tr><td>Depth</td></tr></table><svg><text>x</text></svg><custom>kept text</custom>" />,
    );
    expect(container.querySelector('h3')?.textContent).toBe('Task');
    expect(container.querySelector('h4')?.textContent).toBe('Notes');
    expect(container.querySelector('table th')?.textContent).toBe('Criterion');
    expect(container.querySelector('td')?.textContent).toBe('Depth');
    expect(container.querySelector('svg, custom')).toBeNull();
    expect(container.textContent).toContain('kept text');
  });

  it('visits at most its node budget', () => {
    const many = '<p>' + '<span>w</span>'.repeat(maxRichNodes) + '</p>';
    const { container } = render(<RichText text={many} />);
    expect(container.textContent!.length).toBeLessThan(maxRichNodes);
  });

  it('shows Markdown text with InlineMarkdown and nothing for empty text', () => {
    expect(render(<RichText text="" />).container.innerHTML).toBe('');
    expect(render(<RichText text={'- a\n- b'} />).container.querySelectorAll('li')).toHaveLength(2);
  });
});

describe('htmlToPlainText', () => {
  it.each([
    ['  plain text  ', 'plain text'],
    ['<p>One</p><style>p{}</style><script>x</script>\n\n\n\n<p>Two</p>', 'One\n\nTwo'],
  ])('%j reads %j', (input, out) => {
    expect(htmlToPlainText(input)).toBe(out);
  });
});
