// The web layer's one door to on-device dictation: who holds the microphone, the back end's codes
// as sentences, segment messages filtered so each change reaches the consumer once, and a stop
// that always completes.
import { words } from '../platform/words';
import { Channel, invoke, isDesktopApp } from '../bridge/ipc';

export type MicPurpose = 'recording' | 'other';

export const micBusyTexts = {
  recording_in_progress: 'Vessa is recording. Stop the recording to use the mic here.',
  microphone_busy: 'The microphone is in use. Stop it there first.',
} as const;

export const availabilityValues = [
  'available',
  'not_supported',
  'on_device_unavailable',
  'permission_denied',
  'permission_undetermined',
  'restricted',
] as const;
export type Availability = (typeof availabilityValues)[number];

export const speechErrorCodes = [
  'permission_denied',
  'on_device_unavailable',
  'audio_engine',
  'interrupted',
  'recording_unavailable',
  'recording_in_progress',
  'microphone_busy',
  'unknown',
] as const;
export type SpeechErrorCode = (typeof speechErrorCodes)[number];

export const speechErrorTexts: Record<SpeechErrorCode, string> = {
  permission_denied: words.speechNotAllowed,
  on_device_unavailable: words.speechOnDeviceUnavailable,
  audio_engine: 'The microphone could not be opened. Check that an input is connected and try again.',
  interrupted: 'Transcription stopped because the microphone changed or something else started listening.',
  recording_unavailable: words.audioNotSaved,
  recording_in_progress: micBusyTexts.recording_in_progress,
  microphone_busy: micBusyTexts.microphone_busy,
  unknown: 'Transcription stopped unexpectedly. Press the mic to start again.',
};

export const stopWaitMs = 3000;

const micHolds = { recording: 0, other: 0 };

export function micBusyCode(purpose: MicPurpose): 'recording_in_progress' | 'microphone_busy' | null {
  if (micHolds.recording > 0) return 'recording_in_progress';
  if (purpose === 'recording' && micHolds.other > 0) return 'microphone_busy';
  return null;
}

export function micBusyText(purpose: MicPurpose): string | null {
  const code = micBusyCode(purpose);
  return code ? micBusyTexts[code] : null;
}

/** Takes the microphone for one dictation; the release counts once however often it is called. */
export function holdMic(purpose: MicPurpose): () => void {
  micHolds[purpose] += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    micHolds[purpose] -= 1;
  };
}

export function speechErrorText(code: SpeechErrorCode): string {
  return speechErrorTexts[code] ?? speechErrorTexts.unknown;
}

export function toAvailability(value: unknown): Availability {
  return (availabilityValues as readonly unknown[]).includes(value)
    ? (value as Availability)
    : 'not_supported';
}

export function toSpeechErrorCode(value: unknown): SpeechErrorCode {
  const raw = value instanceof Error ? value.message : value;
  return (speechErrorCodes as readonly unknown[]).includes(raw) ? (raw as SpeechErrorCode) : 'unknown';
}

export class SpeechStartError extends Error {
  readonly code: SpeechErrorCode;
  constructor(code: SpeechErrorCode) {
    super(speechErrorText(code));
    this.name = 'SpeechStartError';
    this.code = code;
  }
}

export interface Segment {
  id: string;
  text: string;
  final: boolean;
  startedAt: number;
  endedAt?: number;
}

export interface DictationOptions {
  locale?: string;
  record?: string | null;
  keepAudio?: boolean;
  onSegment: (segment: Segment) => void;
  onError: (code: SpeechErrorCode) => void;
  onAudioStopped?: () => void;
  /** The back end has closed the session, after a stop or on its own. */
  onEnded?: () => void;
}

export interface DictationHandle {
  startedAt?: number;
  stop(): Promise<void>;
}

/** Passes each change of a segment once, and nothing of a segment after its final message. */
export function createSegmentStore(onSegment: (segment: Segment) => void) {
  const last = new Map<string, Segment>();
  const order: string[] = [];
  return {
    order,
    handle(segment: Segment) {
      const stored = last.get(segment.id);
      if (stored?.final) return;
      if (!stored && segment.final && !segment.text.trim()) return;
      if (stored && !segment.final && segment.text === stored.text) return;
      if (!stored) order.push(segment.id);
      last.set(segment.id, { ...segment });
      onSegment({ ...segment });
    },
  };
}

export async function speechAvailability(): Promise<Availability> {
  if (!isDesktopApp()) return 'not_supported';
  try {
    return toAvailability(await invoke('speech_availability'));
  } catch {
    return 'not_supported';
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

export async function startDictation(options: DictationOptions): Promise<DictationHandle> {
  if (!isDesktopApp()) throw new SpeechStartError('on_device_unavailable');
  // A null recording id is no recording: `speech_start` itself reads null that way.
  const purpose: MicPurpose = options.record == null ? 'other' : 'recording';
  const busy = micBusyCode(purpose);
  if (busy) throw new SpeechStartError(busy);

  const release = holdMic(purpose);
  const segments = createSegmentStore(options.onSegment);
  let ended = false;
  let errored = false;
  let settleEnded: () => void = () => {};
  const endedPromise = new Promise<void>((resolve) => (settleEnded = resolve));

  const channel = new Channel<unknown>((m) => {
    if (!isObject(m) || ended) return;
    if (m.kind === 'segment' && typeof m.id === 'string' && typeof m.text === 'string') {
      const segment: Segment = {
        id: m.id,
        text: m.text,
        final: m.final === true,
        startedAt: typeof m.startedAt === 'number' ? m.startedAt : 0,
      };
      if ('endedAt' in m && typeof m.endedAt === 'number') segment.endedAt = m.endedAt;
      segments.handle(segment);
    } else if (m.kind === 'error') {
      if (errored) return;
      errored = true;
      options.onError(toSpeechErrorCode(m.error));
    } else if (m.kind === 'audio_stopped') {
      options.onAudioStopped?.();
    } else if (m.kind === 'ended') {
      ended = true;
      release();
      settleEnded();
      channel.close();
      options.onEnded?.();
    }
  });

  let answer: unknown;
  try {
    answer = await invoke('speech_start', {
      locale: options.locale ?? null,
      record: options.record ?? null,
      keepAudio: options.keepAudio ?? null,
      onEvent: channel,
    });
  } catch (e) {
    ended = true;
    release();
    channel.close();
    throw new SpeechStartError(toSpeechErrorCode(e));
  }
  const started = isObject(answer) ? answer : {};

  let stopping: Promise<void> | null = null;
  const onPageHide = () => void handle.stop();
  const handle: DictationHandle = {
    stop() {
      if (stopping) return stopping;
      stopping = (async () => {
        window.removeEventListener('pagehide', onPageHide);
        if (!ended) {
          await invoke('speech_stop', { session: started.session ?? null }).catch(() => {});
          let timer: ReturnType<typeof setTimeout> | undefined;
          await Promise.race([endedPromise, new Promise<void>((r) => (timer = setTimeout(r, stopWaitMs)))]);
          clearTimeout(timer);
        }
        ended = true;
        release();
        channel.close();
      })();
      return stopping;
    },
  };
  if (typeof started.audioStartedAt === 'number') handle.startedAt = started.audioStartedAt;
  window.addEventListener('pagehide', onPageHide);
  return handle;
}

export const speechApi = { availability: speechAvailability, start: startDictation };
