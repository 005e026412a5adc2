// The strict marker's request: a head, the material (brief, rubric, work) fenced and cached, and
// the task. The criteria are named C1, C2, … so a reply can point back at them.
import type { RubricCriterion } from '../../notes/rubric/model';
import { fenceExplanation, type UntrustedFence } from '../agent/fence';

export function criteriaText(criteria: readonly RubricCriterion[]): string {
  return criteria
    .map((c, i) => {
      const lines = [`C${i + 1}. ${c.name} (${c.points} points)`];
      if (c.description) lines.push(`  What it asks: ${c.description}`);
      if (c.bands.length) {
        lines.push('  Levels, highest first:');
        for (const b of [...c.bands].sort((a, b) => b.points - a.points))
          lines.push(`  - ${b.label}, ${b.points} points: ${b.description || 'no descriptor given'}`);
      } else lines.push(`  No levels given: award points from 0 to ${c.points}.`);
      return lines.join('\n');
    })
    .join('\n\n');
}

export interface MarkingPrompt {
  head: string;
  material: string;
  task: string;
  /** The lengths the consent shows. */
  sizes: { brief: number; rubric: number; work: number };
}

export const markingTask = [
  'Mark the WORK against every criterion in the RUBRIC, one criterion at a time. The BRIEF says what was asked; it is not evidence that the work did it.',
  'For each criterion, choose the highest level whose descriptor the WORK fully meets, shown by text you can quote from the WORK. Evidence you cannot quote does not count: if you cannot point to it, the level is not met. A level that is only partly met is not met. When you are torn between two levels, choose the lower one.',
  'Know your skew and correct for it: markers like you over-mark short, thin or underdeveloped work, and reward confident prose, length and effort. Award nothing for effort, length, intent or promise. Mark what is on the page, not what the student clearly meant.',
  'For each criterion, copy one to three short spans from the WORK exactly as written, character for character, as quotes. Do not paraphrase, shorten inside a quote, join separate sentences or fix spelling: a quote that is not in the work is discarded. If the work does not address the criterion at all, give the lowest level and an empty list of quotes.',
  'reason is one sentence saying why this level and not the one above it, naming what the work does not show. nextLevel is one question the student could ask of their own work to reach the next level up, or an empty string at the top level. Neither may contain replacement text for the work.',
  'Reply with one JSON object and nothing else, with every criterion in rubric order, of this shape: {"criteria": [{"criterionId": "C1", "level": a level name from that criterion, "points": a number from 0 to that criterion\'s points, "quotes": [exact spans from the WORK], "reason": one sentence, "nextLevel": one question}]}',
].join('\n\n');

export function markingPrompt(
  m: { unit: string; assessment: string; workName: string; brief: string; work: string },
  criteria: readonly RubricCriterion[],
  fence: UntrustedFence,
): MarkingPrompt {
  const head = [
    'You are marking one piece of university work as a strict marker who has never met this student. You know nothing about them except the work, and you owe them nothing.',
    fenceExplanation(fence, 'workspace'),
  ].join('\n\n');
  const brief = fence.block('BRIEF', m.brief);
  const rubric = fence.block('RUBRIC', criteriaText(criteria));
  const work = fence.block('WORK', m.work);
  const material = [
    `Unit ${fence.inline(m.unit, 120)}. Assessment: ${fence.inline(m.assessment, 120)}. The work is ${fence.inline(m.workName, 120)}.`,
    brief,
    rubric,
    work,
  ]
    .filter(Boolean)
    .join('\n\n');
  return {
    head,
    material,
    task: markingTask,
    sizes: { brief: brief.length, rubric: material.length - brief.length - work.length, work: work.length },
  };
}
