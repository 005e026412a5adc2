// The outside services' marks as images, packaged with the app (no service is asked for them).
import { canvas, claude, gemini, grok, openai, outlook } from 'virtual:service-marks';

/** An SVG drawing as an image address. */
export const svgDataUrl = (svg: string) => `data:image/svg+xml,${encodeURIComponent(svg)}`;

const titled = (svg: string, title: string) =>
  /<title>/.test(svg) ? svg : svg.replace(/(<svg[^>]*>)/, `$1<title>${title}</title>`);

export const canvasLogo = svgDataUrl(titled(canvas, 'Canvas'));
export const claudeLogo = svgDataUrl(claude);
export const geminiLogo = svgDataUrl(gemini);
export const grokLogo = svgDataUrl(titled(grok, 'Grok'));
export const openaiLogoLight = svgDataUrl(openai.replace(/currentColor/g, '#000'));
export const openaiLogoDark = svgDataUrl(openai.replace(/currentColor/g, '#fff'));
export const outlookLogo = svgDataUrl(outlook);
