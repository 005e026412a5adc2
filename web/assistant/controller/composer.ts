// The composer's attachments: files and long pastes added one at a time, and the files another
// page hands over, taken only from the notes folder and only while the chat has room.
import { messageOf } from '../../lib/errorText';
import {
  AttachError,
  attachPastedText,
  maxChatAttachments,
  prepareAttachment,
  reopenAttachment,
  type ChatAttachment,
} from '../attachments/attachments';
import type { ChatCore } from './core';
import type { ReceiveInput } from './types';

export const partlyAttachedText =
  'Some of those files could not be attached: they are not in your notes folder, or the chat is full.';

export function makeComposer(core: ChatCore) {
  const attachScope = () => {
    const s = core.get().scope;
    if (s.kind === 'project')
      return { dir: s.dir, assessmentId: s.assessmentId ?? null, unit: s.unit || null };
    if (s.kind === 'unit')
      return { unit: s.unit, week: s.week ?? null, assessmentId: s.assessmentId ?? null };
    return null;
  };
  const attachOptions = () => ({
    scope: attachScope(),
    chatId: core.get().conversationId,
    incognito: core.offRecord(),
    count: core.get().attachmentCount,
  });

  async function addFiles(files: readonly File[]) {
    for (const file of files) {
      try {
        const bytes = new Uint8Array(await file.arrayBuffer());
        const a = await prepareAttachment({ name: file.name, type: file.type, bytes }, attachOptions());
        core.withCounts({ pendingAttachments: [...core.get().pendingAttachments, a] });
      } catch (e) {
        core.patch({
          attachError: e instanceof AttachError ? e.message : `Couldn't attach ${file.name}: ${messageOf(e)}`,
        });
      }
    }
  }

  async function addPastedText(text: string) {
    try {
      const a = await attachPastedText(text, attachOptions());
      core.withCounts({ pendingAttachments: [...core.get().pendingAttachments, a] });
    } catch (e) {
      core.patch({
        attachError: e instanceof AttachError ? e.message : `Couldn't attach that paste: ${messageOf(e)}`,
      });
    }
  }

  async function receive(input: ReceiveInput) {
    if (input.scope) core.patch({ scope: input.scope });
    if (input.context) core.patch({ context: input.context });
    if (input.draft !== undefined) core.patch({ draft: input.draft });
    const given = input.attachments ?? [];
    if (!given.length) return;
    const room = Math.max(0, maxChatAttachments - core.get().attachmentCount);
    const taken: ChatAttachment[] = [];
    for (const a of given) {
      if (taken.length >= room || !a.vaultPath) continue;
      const read = await reopenAttachment({ name: a.name, kind: a.kind, vaultPath: a.vaultPath }).catch(
        () => null,
      );
      if (!read) continue;
      if (input.context?.unit) read.unit = input.context.unit;
      if (input.context?.week != null) read.week = input.context.week;
      taken.push(read);
    }
    core.withCounts({
      pendingAttachments: [...core.get().pendingAttachments, ...taken],
      ...(taken.length < given.length ? { attachError: partlyAttachedText } : {}),
    });
  }

  return { addFiles, addPastedText, receive };
}
