import type { ChatMirror } from '../bridge';

export interface MirroredAnswer {
  text: string;
  done: boolean;
  failed?: string;
  made?: string;
  cutOff?: string;
}

const same = (text: string) => text.replace(/\s+/g, ' ').trim();

/** The mirrored answer to a question asked from the popover, or null while none has come. */
export function answerTo(chat: ChatMirror, question: string): MirroredAnswer | null {
  const messages = chat.messages;
  const wanted = same(question);
  let asked = -1;
  for (let i = messages.length - 1; i >= 0; i--) {
    const m = messages[i];
    if (m.role === 'user' && same(m.text) === wanted) {
      asked = i;
      break;
    }
  }
  if (asked < 0) return null;
  const at = messages.findIndex((m, i) => i > asked && (m.role === 'ai' || m.role === 'error'));
  if (at < 0) return null;
  const reply = messages[at];
  if (reply.role === 'error') return { text: '', done: true, failed: reply.text };
  if (reply.role !== 'ai') return null;
  const answer: MirroredAnswer = { text: reply.text, done: !reply.streaming && !chat.pending };
  if (reply.made) answer.made = reply.made;
  for (const m of messages.slice(at + 1)) {
    if (m.role === 'user') break;
    if (m.role === 'error') {
      if (m.cutOff) answer.cutOff = m.text;
      break;
    }
  }
  return answer;
}
