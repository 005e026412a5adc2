// Dictation into a lecture's transcript: availability, start and stop, and each final segment
// added once as a new line.
import { useCallback, useEffect, useRef, useState } from 'react';
import { words } from '../platform/words';
import type { SessionSpeech } from './sessionSpeech';

export type DictationState = 'idle' | 'starting' | 'listening';

const micOffNotAllowed =
  'The mic is off because Lumora is not allowed to use the microphone or speech recognition. Allow both in your system settings.';

export function blockingReason(availability: string | null): string | null {
  if (availability === 'permission_denied') return micOffNotAllowed;
  if (availability === 'restricted')
    return `The mic is off because speech recognition is restricted on ${words.thisComputer}.`;
  if (availability === 'on_device_unavailable') {
    return `The mic is off because ${words.thisComputer} cannot recognise English speech on the device, and Lumora never sends audio anywhere else to do it.`;
  }
  return null;
}

export function dictationErrorText(code: string): string {
  switch (code) {
    case 'permission_denied':
    case 'on_device_unavailable':
      return blockingReason(code) as string;
    case 'audio_engine':
      return 'The microphone could not be started. Check the input device in your sound settings, then press the mic again.';
    case 'interrupted':
      return 'Transcription was interrupted. Press the mic to carry on; everything so far is in the transcript.';
    case 'recording_unavailable':
      return 'The audio could not be saved, so nothing started. Check there is room on the disk, then press the mic again.';
    case 'recording_in_progress':
      return 'Vessa is recording. Stop the recording to use the mic here.';
    case 'microphone_busy':
      return 'The microphone is in use. Stop it there first.';
    default:
      return 'Transcription stopped unexpectedly. Press the mic to carry on; everything so far is in the transcript.';
  }
}

/** The transcript with one more dictated line. */
export function appendLine(transcript: string, text: string, tag: string | null): string {
  const line = `${tag ? `${tag} ` : ''}${text.trim()}`;
  const kept = transcript.replace(/\s+$/, '');
  return kept === '' ? line : `${kept}\n${line}`;
}

export function useSessionDictation(speech: SessionSpeech, onFinal: (text: string) => void) {
  const [availability, setAvailability] = useState<string | null>(null);
  const [state, setState] = useState<DictationState>('idle');
  const [partial, setPartial] = useState('');
  const [error, setError] = useState<string | null>(null);
  const seen = useRef(new Set<string>());
  const stopRef = useRef<(() => Promise<void>) | null>(null);
  const final = useRef(onFinal);
  final.current = onFinal;

  const ask = useCallback(() => {
    speech.availability().then(setAvailability, () => setAvailability('not_supported'));
  }, [speech]);

  useEffect(() => {
    ask();
    return () => {
      void stopRef.current?.();
      stopRef.current = null;
    };
  }, [ask]);

  const blocked = blockingReason(availability);
  const usable = availability !== null && availability !== 'not_supported';

  const start = useCallback(async () => {
    if (state !== 'idle' || stopRef.current) return;
    const busy = speech.micBusy?.() ?? null;
    if (busy) {
      setError(busy);
      return;
    }
    setError(null);
    setState('starting');
    try {
      stopRef.current = await speech.start({
        segment(s) {
          if (!s.final) {
            setPartial(s.text);
            return;
          }
          setPartial('');
          if (seen.current.has(s.id)) return;
          seen.current.add(s.id);
          if (s.text.trim()) final.current(s.text);
        },
        error(code) {
          void stopRef.current?.();
          stopRef.current = null;
          setState('idle');
          setPartial('');
          setError(dictationErrorText(code));
          if (code === 'permission_denied' || code === 'on_device_unavailable') setAvailability(code);
        },
        ended() {
          stopRef.current = null;
          setState('idle');
          setPartial('');
        },
      });
      setState('listening');
    } catch (e) {
      setState('idle');
      setError(`Transcription could not start: ${e instanceof Error ? e.message : String(e)}`);
      ask();
    }
  }, [state, speech, ask]);

  const stop = useCallback(() => {
    setState('idle');
    setPartial('');
    const s = stopRef.current;
    stopRef.current = null;
    void s?.();
  }, []);

  return { availability, usable, blocked, state, partial, error, start, stop };
}
