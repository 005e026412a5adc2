// Pictures a provider cannot read go as JPEGs: drawn smaller and at lower quality until the
// base64 text fits.
import { maxImageChars, type ImageConverter } from './request';

export const maxImageEdge = 4096;
const qualities = [0.85, 0.7, 0.55, 0.4];
const maxSizes = 8;

/** Encodes the picture at a size and quality; answers base64 text, or null when it cannot. */
export type JpegEncoder = (width: number, height: number, quality: number) => Promise<string | null>;

/** The first encoding that fits, trying smaller sizes, or null after the eighth size. */
export async function shrinkToJpeg(
  size: { width: number; height: number },
  encode: JpegEncoder,
  maxEdge = maxImageEdge,
  maxChars = maxImageChars,
): Promise<string | null> {
  let scale = Math.min(1, maxEdge / Math.max(size.width, size.height, 1));
  for (let i = 0; i < maxSizes; i++) {
    const w = Math.max(1, Math.round(size.width * scale));
    const h = Math.max(1, Math.round(size.height * scale));
    for (const q of qualities) {
      const out = await encode(w, h, q);
      if (out !== null && out.length <= maxChars) return out;
    }
    scale *= 0.75;
  }
  return null;
}

function base64Bytes(data: string): Uint8Array<ArrayBuffer> {
  const bin = atob(data);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

async function blobBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}

/** The web view's own decoding and off-screen drawing; null where the window has neither. */
export const convertToJpeg: ImageConverter = async ({ data, mediaType }) => {
  if (typeof createImageBitmap !== 'function' || typeof OffscreenCanvas !== 'function') return null;
  try {
    const bitmap = await createImageBitmap(new Blob([base64Bytes(data)], { type: mediaType }));
    try {
      return await shrinkToJpeg(bitmap, async (w, h, quality) => {
        const canvas = new OffscreenCanvas(w, h);
        const ctx = canvas.getContext('2d');
        if (!ctx) return null;
        ctx.drawImage(bitmap, 0, 0, w, h);
        return blobBase64(await canvas.convertToBlob({ type: 'image/jpeg', quality }));
      });
    } finally {
      bitmap.close();
    }
  } catch {
    return null;
  }
};
