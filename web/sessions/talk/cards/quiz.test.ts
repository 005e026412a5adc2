import { describe, expect, it } from 'vitest';
import { Ear } from '../ear';
import { Speaker } from '../speaker';
import { fakeClock, fakeEarDictation, fakeVoice } from '../testing';
import { SpokenQuiz, verdictLine } from './quiz';

const { now, pass } = fakeClock(1000);

const cards = [
  { key: 'k1', front: 'What do mitochondria do?', back: 'Mitochondria produce ATP' },
  { key: 'k2', front: 'When did the war end?', back: '1945' },
  {
    key: 'k3',
    front: 'Explain osmosis',
    back: 'Water moves across a membrane towards more solute particles',
  },
];

function setup(assistant: string | null | Error = null) {
  const dictation = fakeEarDictation();
  const voice = fakeVoice();
  const graded: [string, number][] = [];
  const asked: string[] = [];
  const quiz = new SpokenQuiz({
    ear: new Ear(() => {}, 2000, dictation, now),
    speaker: new Speaker(voice),
    grade: (key, g) => graded.push([key, g]),
    askAssistant: async (card, said) => {
      asked.push(`${card.key}: ${said}`);
      if (assistant instanceof Error) throw assistant;
      return assistant;
    },
  });
  return { dictation, voice, graded, asked, quiz };
}

async function answer(d: ReturnType<typeof fakeEarDictation>, text: string) {
  await pass(10);
  d.say(text);
  await pass(2300);
}

describe('the spoken quiz', () => {
  it('asks each card, marks what was heard and grades it into the schedule', async () => {
    const { dictation, voice, graded, quiz } = setup();
    const done = quiz.start(cards);
    await answer(dictation, 'the mitochondria make ATP');
    await answer(dictation, 'nineteen forty five');
    // The third back has more key words than the computer checks, and the assistant may not be asked.
    await answer(dictation, 'water goes in');
    expect(quiz.state.get()).toMatchObject({
      phase: 'listening',
      shown: { word: 'The answer', back: cards[2].back },
    });
    await answer(dictation, "No, I didn't get it, yes");
    await done;
    expect(graded).toEqual([
      ['k1', 3],
      ['k2', 4],
      ['k3', 1],
    ]);
    expect(voice.said).toEqual([
      'First one. What do mitochondria do?',
      'Close. Missing: produce The answer is: Mitochondria produce ATP',
      'Next. When did the war end?',
      'Right. The answer is: 1945',
      'Next. Explain osmosis',
      `Here's the answer: ${cards[2].back}. Did you have it?`,
      "That's all 3 done. Nice work.",
    ]);
    expect(quiz.state.get()).toMatchObject({ live: false, phase: 'idle', lastCount: 3 });
  });

  it("takes the assistant's verdict when the computer cannot decide, and falls back when it fails", async () => {
    const marked = setup('VERDICT: right\nSpot on.');
    const first = marked.quiz.start([cards[2]]);
    await answer(marked.dictation, 'water crosses the membrane towards the solute');
    await first;
    expect(marked.asked).toEqual(['k3: water crosses the membrane towards the solute']);
    expect(marked.graded).toEqual([['k3', 4]]);
    expect(marked.voice.said[1]).toBe(`Right. The answer is: ${cards[2].back}`);

    const failing = setup(new Error('offline'));
    const second = failing.quiz.start([cards[2]]);
    await answer(failing.dictation, 'water crosses');
    await answer(failing.dictation, 'maybe');
    await second;
    expect(failing.graded).toEqual([['k3', 3]]);
  });

  it('ends at once on End, keeping the grades given', async () => {
    const { dictation, voice, graded, quiz } = setup();
    void quiz.start(cards);
    await answer(dictation, 'mitochondria produce ATP');
    await pass(10);
    quiz.stop();
    dictation.say('nineteen forty five');
    await pass(5000);
    expect(graded).toEqual([['k1', 4]]);
    expect(voice.said).not.toContain("That's all 3 done. Nice work.");
    expect(quiz.state.get()).toMatchObject({ live: false, phase: 'idle', lastCount: 1 });
  });

  it('does nothing without due cards', async () => {
    const { voice, quiz } = setup();
    await quiz.start([]);
    expect(voice.said).toEqual([]);
    expect(quiz.state.get().live).toBe(false);
  });

  it.each([
    ['right', '', 'Right. The answer is: ATP'],
    ['wrong', 'Missing: atp', 'Not quite. Missing: atp The answer is: ATP'],
    ['close', '', 'Close. The answer is: ATP'],
  ] as const)('says a %s verdict', (verdict, why, line) => {
    expect(verdictLine(verdict, why, 'ATP')).toBe(line);
  });
});
