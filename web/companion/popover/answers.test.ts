import { expect, test } from 'vitest';
import { emptyChatMirror, type ChatMirror, type MirrorMessage } from '../bridge';
import { answerTo } from './answers';

const user = (text: string): MirrorMessage => ({ role: 'user', text, withImage: false });
const ai = (text: string, streaming = false, made?: string): MirrorMessage => ({
  role: 'ai',
  text,
  streaming,
  ...(made ? { made } : {}),
});
const error = (text: string, cutOff = false): MirrorMessage => ({
  role: 'error',
  text,
  setup: false,
  ...(cutOff ? { cutOff: true as const } : {}),
});
const chat = (messages: MirrorMessage[], pending: ChatMirror['pending'] = null): ChatMirror => ({
  ...emptyChatMirror,
  messages,
  pending,
});

test.each([
  ['no user message yet', chat([ai('hello')]), null],
  ['asked, nothing back yet', chat([user('what  is\nthis ')]), null],
  [
    'an error after it',
    chat([user('what is this'), error('No key')]),
    { text: '', done: true, failed: 'No key' },
  ],
  [
    'an answer still streaming',
    chat([user('what is this'), ai('It is', true)]),
    { text: 'It is', done: false },
  ],
  [
    'an answer while the chat is still busy',
    chat([user('what is this'), ai('It is')], { orb: 'working', label: 'Thinking' }),
    { text: 'It is', done: false },
  ],
  [
    'a finished answer that made a card',
    chat([user('what is this'), ai('Done', false, 'card')]),
    { text: 'Done', done: true, made: 'card' },
  ],
  [
    'cut off before the next question',
    chat([user('what is this'), ai('Half'), error('Stopped', true)]),
    { text: 'Half', done: true, cutOff: 'Stopped' },
  ],
  [
    'a cut-off after a later question is not this answer',
    chat([user('what is this'), ai('Whole'), user('next'), error('Stopped', true)]),
    { text: 'Whole', done: true },
  ],
  [
    'the last time the question was asked counts',
    chat([user('what is this'), ai('First'), user('what is this'), ai('Second')]),
    { text: 'Second', done: true },
  ],
])('%s', (_name, mirror, out) => {
  expect(answerTo(mirror, ' what is  this')).toEqual(out);
});
