// A quiz answered on the spot; the answers stay on screen and go nowhere.
import { useState } from 'react';
import { Button } from '../../../ui/button';
import type { QuizQuestion } from '../content';

export const emptyQuizText = 'This quiz has no questions Vessa could read.';

export function QuizView({ questions }: { questions: readonly QuizQuestion[] }) {
  const [answers, setAnswers] = useState<(number | null)[]>(() => questions.map(() => null));
  if (questions.length === 0) return <p className="text-sm text-muted-foreground">{emptyQuizText}</p>;
  const answered = answers.filter((a) => a !== null).length;
  const right = answers.filter((a, i) => a === questions[i].answer).length;
  const total = questions.length;
  return (
    <div className="space-y-4 text-sm">
      {questions.map((q, i) => {
        const chosen = answers[i];
        return (
          <fieldset key={i} className="space-y-1" aria-label={q.q}>
            <legend className="font-medium">{q.q}</legend>
            {q.options.map((o, k) => {
              const state =
                chosen === null ? undefined : k === q.answer ? 'good' : k === chosen ? 'wrong' : undefined;
              return (
                <button
                  key={k}
                  type="button"
                  disabled={chosen !== null}
                  data-state={state}
                  aria-pressed={chosen === k}
                  className="block w-full rounded-md border border-border px-2 py-1 text-left data-[state=good]:border-emerald-500 data-[state=good]:bg-emerald-500/10 data-[state=wrong]:border-red-500 data-[state=wrong]:bg-red-500/10"
                  onClick={() => setAnswers(answers.map((a, j) => (j === i ? k : a)))}
                >
                  {o}
                </button>
              );
            })}
            {chosen !== null && (
              <p role="status">
                {chosen === q.answer ? 'Right.' : `Not quite: the answer is ${q.options[q.answer]}.`}
                {q.why && ` ${q.why}`}
              </p>
            )}
          </fieldset>
        );
      })}
      <div className="flex flex-wrap items-center gap-2">
        <span>{answered === total ? `${right} of ${total} right` : `${answered} of ${total} answered`}</span>
        {answered > 0 && (
          <Button size="sm" variant="outline" onClick={() => setAnswers(questions.map(() => null))}>
            Start again
          </Button>
        )}
      </div>
      <p className="text-xs text-muted-foreground">Your answers stay here. Nothing is sent.</p>
    </div>
  );
}
