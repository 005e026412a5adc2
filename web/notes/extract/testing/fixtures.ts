// Small documents made by the tests themselves: a PDF with or without a text layer, Word and
// PowerPoint packages, and a tiny PNG. Never imported by the app.
import { strToU8, zipSync } from 'fflate';

const enc = new TextEncoder();

/** A PDF with one page per entry: text lines drawn in Helvetica, or a picture when null. */
export function buildPdf(pages: (string[] | null)[]): Uint8Array {
  const objects: string[] = [];
  const add = (body: string) => objects.push(body) - 0;
  add('<< /Type /Catalog /Pages 2 0 R >>');
  add('PAGES');
  add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  add(
    '<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length 3 >>\nstream\n\u0080\u0080\u0080\nendstream',
  );
  const kids: number[] = [];
  for (const lines of pages) {
    const ops = lines
      ? 'BT /F1 14 Tf 72 720 Td 18 TL ' +
        lines.map((l) => `(${l.replace(/[\\()]/g, (c) => '\\' + c)}) Tj T*`).join(' ') +
        ' ET'
      : 'q 400 0 0 400 100 200 cm /Im1 Do Q';
    add(`<< /Length ${ops.length} >>\nstream\n${ops}\nendstream`);
    const content = objects.length;
    add(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >> /Contents ${content} 0 R >>`,
    );
    kids.push(objects.length);
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  // Latin-1 bytes, so the picture's three bytes stay three bytes.
  return Uint8Array.from(out, (c) => c.charCodeAt(0));
}

const contentTypes = (overrides: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>${overrides}</Types>`;

const rootRels = (target: string, type: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${type}" Target="${target}"/></Relationships>`;

/** A Word document with one paragraph per entry. */
export function buildDocx(paragraphs: string[]): Uint8Array {
  const body = paragraphs.map((p) => `<w:p><w:r><w:t xml:space="preserve">${p}</w:t></w:r></w:p>`).join('');
  return zipSync({
    '[Content_Types].xml': strToU8(
      contentTypes(
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>',
      ),
    ),
    '_rels/.rels': strToU8(
      rootRels(
        'word/document.xml',
        'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument',
      ),
    ),
    'word/document.xml': strToU8(
      `<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${body}</w:body></w:document>`,
    ),
  });
}

/** One red pixel. */
export const tinyPng = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
);

export interface DeckSlide {
  paragraphs: string[];
  /** Media file names under ppt/media/ the slide shows. */
  pictures?: string[];
  /** Extra relationships: id → target, written as external when the target has a scheme. */
  external?: string[];
}

/** A PowerPoint package; `media` holds the picture files by name. */
export function buildPptx(slides: DeckSlide[], media: Record<string, Uint8Array> = {}): Uint8Array {
  const files: Record<string, Uint8Array> = {
    '[Content_Types].xml': strToU8(contentTypes('')),
    '_rels/.rels': strToU8(
      rootRels(
        'ppt/presentation.xml',
        'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument',
      ),
    ),
    'ppt/presentation.xml': strToU8(
      '<?xml version="1.0"?><p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"/>',
    ),
  };
  for (const [name, bytes] of Object.entries(media)) files[`ppt/media/${name}`] = bytes;
  slides.forEach((slide, i) => {
    const n = i + 1;
    const pics = slide.pictures ?? [];
    const rels = [
      ...pics.map((p, j) => `<Relationship Id="rIdP${j}" Type="image" Target="../media/${p}"/>`),
      ...(slide.external ?? []).map(
        (url, j) => `<Relationship Id="rIdX${j}" Type="image" Target="${url}" TargetMode="External"/>`,
      ),
    ];
    const blips = [
      ...pics.map((_p, j) => `<p:pic><a:blip r:embed="rIdP${j}"/></p:pic>`),
      ...(slide.external ?? []).map((_u, j) => `<p:pic><a:blip r:embed="rIdX${j}"/></p:pic>`),
    ];
    const paras = slide.paragraphs.map((p) => `<a:p><a:pPr/><a:r><a:t>${p}</a:t></a:r></a:p>`).join('');
    files[`ppt/slides/slide${n}.xml`] = strToU8(
      `<?xml version="1.0"?><p:sld xmlns:p="p" xmlns:a="a" xmlns:r="r"><p:sp><p:txBody>${paras}</p:txBody></p:sp>${blips.join('')}</p:sld>`,
    );
    files[`ppt/slides/_rels/slide${n}.xml.rels`] = strToU8(
      `<?xml version="1.0"?><Relationships xmlns="r">${rels.join('')}</Relationships>`,
    );
  });
  return zipSync(files, { level: 0 });
}

export const utf8 = (text: string) => enc.encode(text);
