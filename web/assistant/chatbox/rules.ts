// The chat box's rules as plain steps: which pictures it keeps, when a key sends, and what its
// main button is.
import { words } from '../../platform/words';

export const pictureTypes = ['image/png', 'image/jpeg', 'image/gif', 'image/webp'] as const;
export const maxPictureBytes = 5242880;
export const maxBoxPictures = 4;
export const maxBoxHeight = 220;
export const focusDelayMs = 60;

export const pictureTypeText = 'Attach a PNG, JPEG, GIF or WebP image';
export const pictureSizeText = 'Images need to be under 5 MB';
export const imageOnlyQuestion = "What's in this image?";

export interface BoxPicture {
  name: string;
  url: string;
}

/** Why a file cannot be a picture, or null. */
export function pictureProblem(file: { type: string; size: number }): string | null {
  if (!(pictureTypes as readonly string[]).includes(file.type)) return pictureTypeText;
  if (file.size >= maxPictureBytes) return pictureSizeText;
  return null;
}

/** The pictures after one more: the last four. */
export const withPicture = (pictures: readonly BoxPicture[], picture: BoxPicture): BoxPicture[] =>
  [...pictures, picture].slice(-maxBoxPictures);

/** Whether a key press sends: Enter without Shift, and never while an input method composes. */
export function sendsOnKey(e: { key: string; shiftKey: boolean; isComposing?: boolean; keyCode?: number }) {
  return e.key === 'Enter' && !e.shiftKey && !e.isComposing && e.keyCode !== 229;
}

/** What is sent for the box's text and pictures, or null when there is nothing to send. */
export function outgoing(text: string, pictures: readonly BoxPicture[]): string | null {
  const t = text.trim();
  if (t) return t;
  return pictures.length ? imageOnlyQuestion : null;
}

export type MainButton = 'stop' | 'stop-dictating' | 'send' | 'dictate' | 'send-disabled';

export function mainButton(o: {
  loading: boolean;
  dictating: boolean;
  hasContent: boolean;
  canDictate: boolean;
}): MainButton {
  if (o.loading) return 'stop';
  if (o.dictating) return 'stop-dictating';
  if (o.hasContent) return 'send';
  return o.canDictate ? 'dictate' : 'send-disabled';
}

/** The sentence for a dictation availability that stops it, or null when it may start. */
export function availabilityProblem(availability: string): string | null {
  switch (availability) {
    case 'permission_denied':
      return words.dictationNotAllowed;
    case 'on_device_unavailable':
      return words.dictationNotOnDevice;
    case 'restricted':
      return words.dictationRestricted;
    case 'not_supported':
      return 'Dictation is not available in this build.';
    default:
      return null;
  }
}

/** The sentence when dictation stops with an error code. */
export const dictationErrorText = (code: string) =>
  code === 'permission_denied' || code === 'on_device_unavailable'
    ? availabilityProblem(code)!
    : 'Dictation stopped';

/** The box's text while dictating: what was there before, then the segments in order. */
export function dictatedText(before: string, segments: ReadonlyMap<string, string>): string {
  const said = [...segments.values()]
    .map((t) => t.trim())
    .filter(Boolean)
    .join(' ');
  return before + said;
}

/** The text kept in front of dictation: the box's text and a space, or nothing. */
export const dictationPrefix = (value: string) => (value.trim() ? `${value.replace(/\s+$/, '')} ` : '');

export const clock = (seconds: number) =>
  `${Math.floor(seconds / 60)}:${String(Math.floor(seconds % 60)).padStart(2, '0')}`;
