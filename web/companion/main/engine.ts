// The main window's side of the companion: it mirrors what the surfaces show, answers their
// questions through the main window's assistant and carries out their intents. The component
// hands it the latest inputs on every change; everything else here is plain state.
import type { AssistantApi, ChatScope } from '../../assistant/controller';
import type { ChatAttachment } from '../../assistant/attachments/attachments';
import { forgetAttachments } from '../../assistant/attachments/attachments';
import { aiBlockText } from '../../assistant/policy';
import type { RecorderView } from '../../shell/contracts/sessions';
import { redirectLegacyPath } from '../../shell/paths';
import { words } from '../../platform/words';
import {
  isTargetFresh,
  moveReferences,
  referenceTarget,
  type ChosenTarget,
  type Reference,
  type ReferenceStyle,
  type ReferenceTarget,
} from '../../study/materials/references';
import type { TimetableEvent } from '../../study/timetable/ics';
import { remember } from '../../lib/memo';
import { companionDay, localDateTimeMs, stableKey, type NotchContent } from '../agenda';
import {
  forgetDroppedFile,
  homeOffer,
  applyVessaHome,
  notchPublish,
  publishAppearance,
  notchStatus,
  publishChat,
  publishDesk,
  publishNextUp,
  publishRecording,
  publishSaid,
  takeDroppedFile,
  type Appearance,
  type Held,
  type Intent,
  type NextUpSnapshot,
  type NotchStatus,
  type ProposalAnswer,
  type SaidLine,
  type SurfaceQuestion,
} from '../bridge';
import { addReference, fillMissing, writeSheet, type DeskWork } from './desk';
import {
  chatMirror,
  freshOnOpen,
  nextUpSnapshot,
  notchOfferProposal,
  notchRecording,
  questionScope,
  recorderMirror,
  type SnapshotInput,
} from './mirror';

export const notSentText = words.notSentNothingLeft;
export const attachFailedText = 'That file could not be attached';
export const notFiledText = 'That line could not be filed';

/** Everything the controller reads of the main window, handed in on every change. */
export interface CompanionInputs {
  /** The minute clock. */
  now: number;
  assistant: AssistantApi;
  name: string | null | undefined;
  loading: boolean;
  units: readonly { code: string; name: string }[];
  assessments: SnapshotInput['assessments'];
  events: readonly TimetableEvent[];
  blocks: SnapshotInput['blocks'];
  /** Whether a notes folder is set. */
  vault: boolean;
  recorder: RecorderView | null;
  /** The main window's route. */
  route: string;
}

/** What the controller does in the main window besides the companion's own commands. */
export interface CompanionDeps {
  navigate(to: string): void;
  writeHome(home: string): Promise<void>;
  captureLine(
    line: string,
    unit: string | null,
  ): Promise<{ path: string | null; title: string; failure: string | null }>;
  writeNote(path: string, text: string): Promise<{ path: string }>;
  /** One quick assistant turn with a single user message and no rules. */
  runQuick(prompt: string): Promise<string>;
  prepareFile(
    file: { name: string; bytes: Uint8Array },
    options: { count: number; chatId: string; incognito: boolean; scope: ChatScope },
  ): Promise<ChatAttachment>;
  readRefs(): Reference[];
  saveRefs(refs: readonly Reference[]): void;
  /** Milliseconds since the epoch, for what the minute clock is too coarse for. */
  clock(): number;
}

/** A list as a memo input: itself, or one key for every empty list (a fresh `[]` each render). */
const listKey = (list: readonly unknown[]) => (list.length ? list : 'empty');

const message = (e: unknown) => (e instanceof Error ? e.message : typeof e === 'string' ? e : '');

export class CompanionEngine {
  private inputs: CompanionInputs | null = null;
  private fresh = true;
  private lastBusy = 0;
  private status: NotchStatus | null = null;
  private chosen: ChosenTarget | null = null;
  private refs: Reference[];
  private style: ReferenceStyle = 'apa';
  private busy = false;
  private appearance: Appearance | null = null;
  private waiting: { question: SurfaceQuestion; from: string } | null = null;
  private sent = { snapshot: '', chat: '', desk: '', notch: '', recording: '' };
  private recorderSeen = { saved: 0, error: null as string | null };
  private disposed = false;
  // The snapshot and the notch's day read every assessment; most updates change neither.
  private keptSnapshot = remember<NextUpSnapshot>();
  private keptDay = remember<NotchContent>();

  constructor(private readonly deps: CompanionDeps) {
    this.refs = deps.readRefs();
  }

  dispose() {
    this.disposed = true;
  }

  /** The latest inputs: publishes what changed and asks a question that waited for a new chat. */
  update(inputs: CompanionInputs) {
    if (this.disposed) return;
    const before = this.inputs;
    this.inputs = inputs;
    if (inputs.assistant.busy) this.lastBusy = this.deps.clock();
    this.publishAll(false);
    this.followRecorder(before?.recorder ?? null, inputs.recorder);
    const waiting = this.waiting;
    if (waiting && inputs.assistant.conversationId !== waiting.from) {
      this.waiting = null;
      void this.ask(waiting.question);
    }
  }

  /** The appearance and citation style from the settings, read once at start. */
  settings(appearance: Appearance, style: ReferenceStyle) {
    this.appearance = appearance;
    this.style = style;
    void publishAppearance(appearance);
    this.publishAll(false);
  }

  /** The notch's placement and whether its offer is pending. */
  home(status: NotchStatus | null) {
    this.status = status;
    this.publishAll(false);
  }

  /** A surface asked for everything again. */
  askedAgain() {
    if (this.appearance) void publishAppearance(this.appearance);
    this.publishAll(true);
  }

  private get offer(): boolean {
    return this.status?.offer === true;
  }

  target(): ReferenceTarget {
    const i = this.inputs;
    if (!i) return { unit: null, session: null, source: 'none' };
    const now = this.deps.clock();
    const chosen = isTargetFresh(this.chosen, i.route, now) ? this.chosen : null;
    const on = this.onNow(now);
    const snapshot = this.snapshot();
    return referenceTarget({
      chosen,
      path: i.route,
      nowUnit: on?.unit ?? null,
      nowTitle: on?.title ?? null,
      nextUnit: snapshot?.next?.unit ?? null,
      nextTitle: snapshot?.next?.title ?? null,
    });
  }

  /** The class or study block in progress. */
  private onNow(now: number): { unit: string; title: string } | null {
    const i = this.inputs!;
    const cls = i.events.find(
      (e) => !e.allDay && e.unit && Date.parse(e.start) <= now && now < Date.parse(e.end),
    );
    if (cls?.unit) return { unit: cls.unit, title: cls.title };
    const block = i.blocks.find(
      (b) => b.unit && localDateTimeMs(b.date, b.start) <= now && now < localDateTimeMs(b.date, b.end),
    );
    return block?.unit ? { unit: block.unit, title: `Study block: ${block.title}` } : null;
  }

  private snapshot() {
    const i = this.inputs;
    if (!i) return null;
    return this.keptSnapshot(
      [i.now, i.name, i.loading, listKey(i.events), stableKey(i.blocks), i.assessments],
      () =>
        nextUpSnapshot({
          now: new Date(i.now),
          name: i.name,
          loading: i.loading,
          events: i.events,
          blocks: i.blocks,
          assessments: i.assessments,
        }),
    );
  }

  private publishAll(again: boolean) {
    const i = this.inputs;
    if (!i || this.disposed) return;
    const send = <T>(key: keyof typeof this.sent, value: T, publish: (v: T) => unknown) => {
      const text = stableKey(value);
      if (!again && this.sent[key] === text) return;
      this.sent[key] = text;
      void publish(value);
    };
    send('snapshot', this.snapshot(), (v) => v && publishNextUp(v));
    send('chat', chatMirror(i.assistant, this.fresh, this.offer), publishChat);
    const target = this.target();
    send(
      'desk',
      {
        refs: this.refs,
        unit: target.unit,
        session: target.session,
        source: target.source,
        units: i.units.map((u) => u.code),
        style: this.style,
        busy: this.busy,
      },
      publishDesk,
    );
    const ask = i.assistant.live && !aiBlockText(target.unit);
    const recording = notchRecording(i.recorder, i.now);
    const content = this.keptDay(
      [
        i.now,
        listKey(i.events),
        stableKey(i.blocks),
        i.assessments,
        stableKey(i.units.map((u) => u.code)),
        target.unit,
        ask,
        stableKey(recording),
      ],
      () =>
        companionDay({
          now: i.now,
          events: i.events,
          blocks: i.blocks,
          assessments: i.assessments,
          units: i.units.map((u) => u.code),
          unit: target.unit,
          ask,
          recording,
        }),
    );
    // The notch content is the main window's own; asking again does not resend it.
    if (stableKey(content) !== this.sent.notch) {
      this.sent.notch = stableKey(content);
      void notchPublish(content);
    }
    send('recording', recorderMirror(i.recorder, this.deps.clock()), publishRecording);
  }

  private followRecorder(before: RecorderView | null, now: RecorderView | null) {
    if (!now) return;
    if (now.saved && now.saved.at !== this.recorderSeen.saved) {
      this.recorderSeen.saved = now.saved.at;
      if (before) void publishSaid({ text: `Saved to ${now.saved.where}.` });
    }
    if (now.error && now.error !== this.recorderSeen.error) {
      this.recorderSeen.error = now.error;
      if (before) void publishSaid({ text: now.error, bad: true });
    }
    if (!now.error) this.recorderSeen.error = null;
  }

  private say(line: SaidLine) {
    void publishSaid(line);
  }

  // ---- Questions ----

  async question(q: SurfaceQuestion) {
    const a = this.inputs?.assistant;
    if (!a) return;
    if (this.waiting || (this.fresh && a.chat.length > 0 && !a.busy)) {
      // A later question that also has to wait takes the earlier one's place.
      this.waiting = { question: q, from: this.waiting?.from ?? a.conversationId };
      this.fresh = false;
      this.publishAll(false);
      try {
        await a.newChat();
      } catch (e) {
        console.warn('A new chat for the companion failed', e);
      }
      return;
    }
    this.fresh = false;
    this.publishAll(false);
    await this.ask(q);
  }

  private forgetHeld(files: readonly Held[]) {
    for (const f of files) void forgetDroppedFile(f.token);
  }

  private async ask(q: SurfaceQuestion) {
    const i = this.inputs;
    if (!i) return;
    const a = i.assistant;
    const text = typeof q.text === 'string' ? q.text.trim() : '';
    const files = Array.isArray(q.files) ? q.files : [];
    const images = Array.isArray(q.images) ? q.images.filter((x) => typeof x === 'string') : [];
    if (!text && files.length === 0 && images.length === 0) return;

    const target = this.target();
    const { scope, asked } = questionScope(text, i.units, target.unit, a.scope);
    if (asked) {
      this.chosen = { unit: asked, session: null, source: 'asked', at: this.deps.clock(), path: i.route };
      this.publishAll(false);
    }
    const scopeUnit = scope.kind === 'none' ? null : scope.unit;
    const scopeAssessment = scope.kind === 'none' ? null : scope.assessmentId;
    const own = a.scope.kind === 'none' ? null : a.scope;
    const refusal =
      aiBlockText(scopeUnit, scopeAssessment) ??
      (images.length ? aiBlockText(own?.unit ?? null, own?.assessmentId ?? null) : null);
    if (refusal) {
      this.forgetHeld(files);
      this.say({ text: refusal });
      return;
    }
    const options = {
      ...(images.length ? { images } : {}),
      ...(q.deep === true ? { mode: 'deep' as const } : {}),
      scope,
      ...(q.voice === true ? { voice: true } : {}),
    };
    if (files.length === 0) {
      try {
        await a.ask(text, options);
      } catch (e) {
        console.warn('The companion question failed', e);
      }
      return;
    }

    const prepared: ChatAttachment[] = [];
    try {
      for (const f of files) {
        const bytes = new Uint8Array(await takeDroppedFile(f.token));
        prepared.push(
          await this.deps.prepareFile(
            { name: f.name, bytes },
            {
              count: a.attachmentCount + prepared.length,
              chatId: a.conversationId,
              incognito: a.incognito || a.offRecord,
              scope,
            },
          ),
        );
      }
    } catch (e) {
      forgetAttachments(prepared.map((p) => p.id));
      this.forgetHeld(files);
      this.say({ text: message(e) || attachFailedText, bad: true });
      return;
    }
    let taken = false;
    try {
      taken = await a.ask(text, { ...options, attachments: prepared });
    } catch {
      taken = false;
    }
    if (!taken) {
      forgetAttachments(prepared.map((p) => p.id));
      this.say({ text: notSentText });
    }
  }

  // ---- Proposals and the notch offer ----

  async proposal(answer: ProposalAnswer) {
    const a = this.inputs?.assistant;
    if (!answer || typeof answer.id !== 'string' || !answer.id || !a) return;
    if (answer.id === notchOfferProposal.id) return this.answerOffer(answer.answer === 'accept');
    if (answer.answer === 'accept') await a.acceptProposal(answer.id).catch(() => null);
    else if (answer.answer === 'dismiss') a.dismissProposal(answer.id);
  }

  private async answerOffer(accept: boolean) {
    if (this.status) this.status = { ...this.status, offer: false };
    this.publishAll(false);
    try {
      await this.deps.writeHome(accept ? 'notch' : 'orb');
    } catch {
      // the placement below still follows what the back end holds
    }
    await homeOffer();
    this.home(await notchStatus());
    this.say({
      text: accept
        ? 'Vessa is in the notch now.'
        : 'Vessa stays on the floating orb. You can move it any time in Settings.',
    });
  }

  // ---- Intents ----

  async intent(intent: Intent) {
    const i = this.inputs;
    if (!i || !intent || typeof intent !== 'object') return;
    switch (intent.kind) {
      case 'opened':
        this.fresh = freshOnOpen(this.lastBusy, this.deps.clock());
        this.publishAll(false);
        return;
      case 'stop':
        i.assistant.stop();
        return;
      case 'open': {
        const to = intent.to;
        if (typeof to !== 'string' || !to.startsWith('/') || to.startsWith('//')) return;
        this.deps.navigate(redirectLegacyPath(to));
        return;
      }
      case 'context':
        this.chosen = {
          unit: typeof intent.unit === 'string' ? intent.unit : null,
          session: null,
          source: 'chosen',
          at: this.deps.clock(),
          path: i.route,
        };
        this.publishAll(false);
        return;
      case 'home':
        try {
          await this.deps.writeHome(String(intent.home ?? ''));
          await applyVessaHome();
        } catch {
          // nothing to tell: Settings shows where Vessa is
        }
        return;
      case 'record-start':
        await i.recorder?.start();
        return;
      case 'record-stop':
        await i.recorder?.stop();
        return;
      case 'capture':
        return this.capture(intent.text);
      case 'ref-add':
        return addReference(this.desk(), intent.page);
      case 'ref-delete':
        this.setRefs(this.refs.filter((r) => r.id !== intent.id));
        this.say({ text: 'Deleted.' });
        return;
      case 'ref-move': {
        const by = intent.by === -1 || intent.by === 1 ? intent.by : 0;
        this.setRefs(moveReferences(this.refs, this.target().unit, intent.id, by));
        return;
      }
      case 'ref-note': {
        const note = typeof intent.note === 'string' ? intent.note.slice(0, 200) : '';
        this.setRefs(this.refs.map((r) => (r.id === intent.id ? { ...r, note } : r)));
        return;
      }
      case 'ref-sheet':
        return writeSheet(this.desk());
      case 'ref-fill':
        return fillMissing(this.desk());
    }
  }

  private setBusy(busy: boolean) {
    this.busy = busy;
    this.publishAll(false);
  }

  /** What the desk's work reads and changes of the controller. */
  private desk(): DeskWork {
    return {
      refs: this.refs,
      setRefs: (refs) => this.setRefs(refs),
      target: this.target(),
      style: this.style,
      vault: this.inputs?.vault ?? false,
      setBusy: (busy) => this.setBusy(busy),
      say: (line) => this.say(line),
      deps: this.deps,
    };
  }

  private setRefs(refs: Reference[]) {
    this.refs = refs;
    this.deps.saveRefs(refs);
    this.publishAll(false);
  }

  private async capture(line: unknown) {
    const text = typeof line === 'string' ? line.trim() : '';
    if (!text) return;
    try {
      const filed = await this.deps.captureLine(text, this.target().unit);
      if (filed.failure) this.say({ text: filed.failure, bad: true });
      else this.say({ text: filed.path ? `Noted in ${filed.path}` : `Noted: ${filed.title}` });
    } catch {
      this.say({ text: notFiledText, bad: true });
    }
  }
}
