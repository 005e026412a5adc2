// The student's study blocks, kept per unit in local storage, and the exam plans they skipped.
import { isoDate } from '../study/terms/dates';
import { readJson, writeJson } from '../study/data/studyStorage';

export interface StudyBlock {
  id: string;
  /** YYYY-MM-DD */
  date: string;
  /** HH:MM */
  start: string;
  end: string;
  unit: string;
  title: string;
  why: string;
  source: 'exam' | 'week';
  assessmentId?: string;
}

export interface UnitBlock {
  unit: string;
  block: StudyBlock;
}

export const studyBlocksKey = 'lumora-study-blocks';
export const skippedExamPlansKey = 'lumora-exam-plan-skipped';

type BlockMap = Record<string, StudyBlock[]>;

const byDateStart = (a: StudyBlock, b: StudyBlock) =>
  a.date < b.date ? -1 : a.date > b.date ? 1 : a.start < b.start ? -1 : a.start > b.start ? 1 : 0;

function readMap(): BlockMap {
  const raw = readJson(studyBlocksKey);
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const out: BlockMap = {};
  for (const [unit, list] of Object.entries(raw as Record<string, unknown>)) {
    if (!Array.isArray(list)) continue;
    const blocks = list.filter(
      (b): b is StudyBlock =>
        !!b &&
        typeof b === 'object' &&
        typeof (b as StudyBlock).id === 'string' &&
        typeof (b as StudyBlock).date === 'string',
    );
    if (blocks.length) out[unit] = blocks.sort(byDateStart);
  }
  return out;
}

// A full or blocked storage leaves the blocks as they were.
const writeMap = (map: BlockMap) => writeJson(studyBlocksKey, map);

export function allStudyBlocks(): UnitBlock[] {
  const out: UnitBlock[] = [];
  for (const [unit, blocks] of Object.entries(readMap()))
    for (const block of blocks) out.push({ unit, block });
  return out.sort(
    (x, y) => byDateStart(x.block, y.block) || (x.unit < y.unit ? -1 : x.unit > y.unit ? 1 : 0),
  );
}

/** Adds the blocks under their units, replacing ones with their ids, in one write; false when storage refused it. */
export function saveStudyBlocks(entries: readonly UnitBlock[]): boolean {
  const map = readMap();
  for (const { unit, block } of entries)
    map[unit] = [...(map[unit] ?? []).filter((b) => b.id !== block.id), block].sort(byDateStart);
  return writeMap(map);
}

/** Adds a block under its unit, replacing one with its id: the unit's blocks, or null when storage refused it. */
export function saveStudyBlock(unit: string, block: StudyBlock): StudyBlock[] | null {
  if (!saveStudyBlocks([{ unit, block }])) return null;
  return readMap()[unit] ?? [];
}

export const isExamBlock = (block: StudyBlock, assessmentId?: string) =>
  block.source === 'exam' && (assessmentId === undefined || block.assessmentId === assessmentId);

export function readSkippedExamPlans(): Set<string> {
  const raw = readJson(skippedExamPlansKey);
  return new Set(Array.isArray(raw) ? raw.filter((x): x is string => typeof x === 'string') : []);
}

const writeSkipped = (ids: Set<string>) => writeJson(skippedExamPlansKey, ids.size ? [...ids].sort() : null);

/** False when storage refused to take the block out. */
export function removeStudyBlock(unit: string, id: string): boolean {
  const map = readMap();
  const block = map[unit]?.find((b) => b.id === id);
  if (!block) return true;
  map[unit] = map[unit].filter((b) => b.id !== id);
  if (map[unit].length === 0) delete map[unit];
  if (!writeMap(map)) return false;
  if (isExamBlock(block)) {
    const skipped = readSkippedExamPlans();
    skipped.add(block.id);
    writeSkipped(skipped);
  }
  return true;
}

/** "exam:<assessment id>:<YYYY-MM-DD>" names the assessment it plans for. */
const assessmentOfPlanId = (id: string) => {
  const m = /^exam:(.*):\d{4}-\d{2}-\d{2}$/.exec(id);
  return m ? m[1] : null;
};

/** Puts a fresh exam plan in place of the old one for those assessments; false when storage refused it. */
export function applyExamPlan(
  assessmentIds: readonly string[],
  blocks: readonly StudyBlock[],
  now: Date,
  skipped: readonly string[] = [],
): boolean {
  const ids = new Set(assessmentIds);
  const inList = (planId: string) => {
    const a = assessmentOfPlanId(planId);
    return a !== null && ids.has(a);
  };
  const nextSkipped = new Set([...readSkippedExamPlans()].filter((s) => !inList(s)));
  for (const s of skipped) if (inList(s)) nextSkipped.add(s);

  const today = isoDate(now);
  const map = readMap();
  for (const unit of Object.keys(map)) {
    map[unit] = map[unit].filter(
      (b) => !(isExamBlock(b) && b.assessmentId !== undefined && ids.has(b.assessmentId) && b.date > today),
    );
    if (map[unit].length === 0) delete map[unit];
  }
  for (const b of blocks) {
    if (!b.assessmentId || !ids.has(b.assessmentId)) continue;
    map[b.unit] = [...(map[b.unit] ?? []).filter((x) => x.id !== b.id), b].sort(byDateStart);
  }
  // The blocks first: skips without their blocks would hide steps of a plan that never landed.
  return writeMap(map) && writeSkipped(nextSkipped);
}
