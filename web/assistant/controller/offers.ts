// What the student's Yes and Not now on a proposal card do.
import { messageOf } from '../../lib/errorText';
import { acceptAction } from '../tools/accept';
import { visualAsk, visualDoneText } from '../tools/proposals';
import type { ChatCore } from './core';
import type { AskOptions } from './types';

export const stillAnsweringText = 'Vessa is still answering. Press Yes again when it has finished.';
export const notAskedText = 'That did not go. Vessa could not be asked just now.';

export function makeOffers(core: ChatCore, ask: (text: string, options?: AskOptions) => Promise<boolean>) {
  async function acceptProposal(id: string): Promise<string | null> {
    const index = core.get().chat.findIndex((m) => m.role === 'proposal' && m.proposal.id === id);
    const m = core.get().chat[index];
    if (!m || m.role !== 'proposal' || m.state === 'working' || m.state === 'done') return null;
    const p = m.proposal;
    if (p.kind === 'visual') {
      if (core.get().busy) {
        core.replaceMessage(index, { ...m, state: 'open', error: stillAnsweringText });
        return null;
      }
      core.replaceMessage(index, { ...m, state: 'done', result: visualDoneText(p), error: undefined });
      const taken = await ask(visualAsk(p));
      if (!taken) {
        const at = core.get().chat.findIndex((x) => x.role === 'proposal' && x.proposal.id === id);
        const cur = core.get().chat[at];
        if (cur?.role === 'proposal')
          core.replaceMessage(at, { ...cur, state: 'open', result: undefined, error: notAskedText });
      }
      return null;
    }
    core.replaceMessage(index, { ...m, state: 'working', error: undefined });
    const at = () => core.get().chat.findIndex((x) => x.role === 'proposal' && x.proposal.id === id);
    try {
      const done = await acceptAction(p, { ...core.deps.accept, findAssessment: core.findAssessment });
      const cur = core.get().chat[at()] as typeof m;
      core.replaceMessage(at(), { ...cur, state: 'done', result: done.result, href: done.href });
      return done.href;
    } catch (e) {
      const cur = core.get().chat[at()] as typeof m;
      core.replaceMessage(at(), { ...cur, state: 'open', error: messageOf(e) });
      return null;
    }
  }

  function dismissProposal(id: string) {
    const index = core.get().chat.findIndex((m) => m.role === 'proposal' && m.proposal.id === id);
    const m = core.get().chat[index];
    if (m?.role === 'proposal') core.replaceMessage(index, { ...m, state: 'dismissed' });
  }

  return { acceptProposal, dismissProposal };
}
