// Units taught under more than one code: ask which stream the student is in, once per unit.
import { remember } from '../lib/memo';
import { Button } from '../ui';
import { joinAnd } from '../study/assessments/assessmentEdits';
import { crossListQuestions, type CrossListQuestion } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';

// Today and Deadlines both ask: the questions are worked out once for each change of the data.
const asked = remember<CrossListQuestion[]>();

export function crossListText(q: CrossListQuestion, compact: boolean): string {
  const has = q.count === 1 ? `${q.unit} has a deadline` : `${q.unit} has ${q.count} deadlines`;
  const ask = compact
    ? ' Which are you in?'
    : " If that isn't your stream, they aren't yours. Which are you in?";
  return `${has} for ${joinAnd(q.others)} too.${ask}`;
}

export function CrossListQuestions({
  data,
  compact = false,
}: {
  data: Pick<ZazValue, 'assessments' | 'notMine' | 'setStreams' | 'toast'>;
  compact?: boolean;
}) {
  const questions = asked([data.assessments, data.notMine], () =>
    crossListQuestions(data.assessments, data.notMine),
  );
  if (questions.length === 0) return null;
  return (
    <div className="flex flex-col gap-2">
      {questions.map((q) => {
        const codes = [q.unit, ...q.others];
        return (
          <div
            key={q.unit}
            role="group"
            aria-label={`${q.unit} streams`}
            className="flex flex-wrap items-center gap-2 text-sm"
          >
            <span>{crossListText(q, compact)}</span>
            {codes.map((code) => (
              <Button
                key={code}
                size="sm"
                variant="outline"
                onClick={() => {
                  const hidden = codes.filter((c) => c !== code);
                  data.setStreams(q.unit, hidden);
                  data.toast(`Hiding ${joinAnd(hidden)} work. It's under Not for you on Deadlines.`);
                }}
              >
                {code}
              </Button>
            ))}
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                data.setStreams(q.unit, []);
                data.toast(`Keeping all of ${q.unit}'s work.`);
              }}
            >
              Both
            </Button>
          </div>
        );
      })}
    </div>
  );
}
