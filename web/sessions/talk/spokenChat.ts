// One spoken call with the assistant: Vessa speaks first, the student answers through the ear,
// each answer is streamed and spoken sentence by sentence, and the call goes on hands-free until
// the student ends it. A request that was replaced or aborted drops out by identity.
import { assistantErrorText, runAssistant, type AgentMessage } from '../../assistant/agent';
import type { AiRuleLine } from '../../assistant/agent/prompt';
import type { AgentEvent, AgentTurnResult, RunOptions } from '../../assistant/agent/loop';
import type { AgentInput } from '../../assistant/agent/request';
import { createStore } from '../../lib/store';
import type { VoiceStream } from '../../voice';
import { Ear } from './ear';
import { Speaker } from './speaker';
import { SpeechFeeder } from './speechText';
import type { Turn } from './transcript';
import { parseTurnTags, stripTurnTags } from './turnTags';

export type CallPhase = 'idle' | 'listening' | 'thinking' | 'speaking';

export interface SpokenChatState {
  phase: CallPhase;
  turns: Turn[];
  reply: string;
  error: string | null;
  started: boolean;
}

export type RunTurn = (
  input: AgentInput,
  onEvent: (event: AgentEvent) => void,
  signal: AbortSignal,
) => Promise<AgentTurnResult>;

export interface SpokenChatDeps {
  run?: RunTurn;
  rules?: () => AiRuleLine[];
  unit?: string | null;
  week?: number | null;
  ear?: Ear;
  speaker?: Speaker;
  clock?: () => number;
  runOptions?: RunOptions;
}

interface Request {
  controller: AbortController;
  raw: string;
  stream: VoiceStream | null;
  feeder: SpeechFeeder | null;
}

const messageOf = (e: unknown) =>
  e instanceof Error && e.message ? e.message : String(e || 'Something went wrong.');

/** The call's messages: the instruction and opener, then the turns, one message per change of speaker. */
export function callMessages(brief: string, opener: string, turns: readonly Turn[]): AgentMessage[] {
  const out: { role: 'user' | 'assistant'; content: string }[] = [
    { role: 'user', content: `${brief}\n\n${opener}` },
  ];
  for (const turn of turns) {
    const role = turn.who === 'vessa' ? 'assistant' : 'user';
    const last = out[out.length - 1];
    if (last.role === role) last.content = `${last.content}\n\n${turn.text}`;
    else out.push({ role, content: turn.text });
  }
  return out as AgentMessage[];
}

export class SpokenChat {
  readonly state = createStore<SpokenChatState>({
    phase: 'idle',
    turns: [],
    reply: '',
    error: null,
    started: false,
  });
  readonly ear: Ear;
  readonly speaker: Speaker;
  private brief = '';
  private request: Request | null = null;
  private alive = true;
  private readonly run: RunTurn;
  private readonly clock: () => number;

  constructor(
    private readonly opener: string,
    private readonly deps: SpokenChatDeps = {},
  ) {
    this.ear = deps.ear ?? new Ear(() => {}, 2000);
    this.ear.onDone = (text) => this.heard(text);
    this.speaker = deps.speaker ?? new Speaker();
    this.clock = deps.clock ?? Date.now;
    this.run =
      deps.run ?? ((input, onEvent, signal) => runAssistant(input, onEvent, signal, deps.runOptions));
  }

  private set(patch: Partial<SpokenChatState>) {
    if (this.alive) this.state.set({ ...this.state.get(), ...patch });
  }

  private addTurn(turn: Omit<Turn, 'at'>) {
    this.set({ turns: [...this.state.get().turns, { ...turn, at: this.clock() }] });
  }

  begin(brief: string) {
    this.brief = brief;
    this.set({ turns: [], reply: '', error: null, started: true });
    this.sendTurn();
  }

  private listen() {
    if (!this.alive || !this.state.get().started) return;
    this.set({ phase: 'listening' });
    void this.ear.listen();
  }

  private heard(text: string) {
    if (!this.state.get().started) return;
    this.addTurn({ who: 'you', text });
    this.sendTurn();
  }

  private openVoice(r: Request) {
    r.stream = this.speaker.stream(() => {
      if (this.request === r || !this.request) this.set({ phase: 'speaking' });
    });
    r.feeder = new SpeechFeeder(r.stream);
  }

  private sendTurn() {
    this.finishEarly();
    this.set({ phase: 'thinking', error: null });
    const { turns } = this.state.get();
    const r: Request = { controller: new AbortController(), raw: '', stream: null, feeder: null };
    this.request = r;
    const current = () => this.alive && this.request === r && !r.controller.signal.aborted;
    const scope =
      this.deps.unit != null
        ? { kind: 'unit' as const, unit: this.deps.unit, week: this.deps.week ?? null }
        : undefined;
    const input: AgentInput = {
      messages: callMessages(this.brief, this.opener, turns),
      mode: 'quick',
      rules: this.deps.rules?.() ?? [],
      ...(scope ? { scope, scopeText: null } : {}),
    };
    this.run(
      input,
      (event) => {
        if (event.type !== 'text' || !current()) return;
        r.raw += event.delta;
        const reply = stripTurnTags(r.raw).trim();
        if (!r.feeder) this.openVoice(r);
        r.feeder!.update(reply, false);
        this.set({ reply });
      },
      r.controller.signal,
    ).then(
      (result) => {
        if (!current()) return;
        const { spoken, verdict, card } = parseTurnTags(result.text || r.raw);
        if (verdict) {
          const turns = [...this.state.get().turns];
          for (let i = turns.length - 1; i >= 0; i--) {
            if (turns[i].who !== 'you') continue;
            turns[i] = { ...turns[i], verdict };
            break;
          }
          this.set({ turns });
        }
        if (!r.feeder) this.openVoice(r);
        r.feeder!.update(spoken, true);
        this.request = null;
        if (spoken || card) this.addTurn({ who: 'vessa', text: spoken, ...(card ? { card } : {}) });
        this.set({ reply: '' });
        void r.stream!.done.then((played) => {
          if (played && this.request === null) this.listen();
        });
      },
      (e: unknown) => {
        if (!current()) return;
        this.request = null;
        const arrived = stripTurnTags(r.raw).trim();
        if (!arrived) {
          this.set({ phase: 'idle', reply: '', error: messageOf(e) });
          return;
        }
        if (!r.feeder) this.openVoice(r);
        r.feeder!.update(arrived, true);
        this.addTurn({ who: 'vessa', text: arrived });
        this.set({ reply: '', error: assistantErrorText(messageOf(e)) });
        void r.stream!.done.then((played) => {
          if (played && this.request === null) this.listen();
        });
      },
    );
  }

  /** Stops a request still running and keeps what had arrived of it as Vessa's turn. */
  private finishEarly() {
    const r = this.request;
    if (!r) return;
    this.request = null;
    r.controller.abort();
    r.feeder?.close();
    const arrived = stripTurnTags(r.raw).trim();
    if (arrived) this.addTurn({ who: 'vessa', text: arrived });
    this.set({ reply: '' });
  }

  send(text: string) {
    this.speaker.stop();
    this.finishEarly();
    this.ear.close();
    const said = text.trim();
    if (!said) return;
    this.addTurn({ who: 'you', text: said });
    this.sendTurn();
  }

  interrupt() {
    this.speaker.stop();
    this.finishEarly();
    this.listen();
  }

  end(): Turn[] {
    this.speaker.stop();
    this.finishEarly();
    this.ear.close();
    this.set({ phase: 'idle', started: false });
    return this.state.get().turns;
  }

  dispose() {
    this.request?.controller.abort();
    this.request = null;
    this.ear.close();
    this.speaker.close();
    this.alive = false;
  }
}
