// A Word document of our own: Markdown lines become WordprocessingML paragraphs, runs, lists and
// tables, and the fixed parts of the package are written from templates and zipped with fflate.
import { strToU8, zipSync, type Zippable } from 'fflate';

const xmlDecl = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';

export function xmlEscape(text: string): string {
  return text
    .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g, '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

interface RunProps {
  bold?: boolean;
  italic?: boolean;
  code?: boolean;
  size?: number;
}

interface Run extends RunProps {
  text: string;
}

function runXml(r: Run): string {
  const props: string[] = [];
  if (r.code) props.push('<w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:cs="Consolas"/>');
  if (r.bold) props.push('<w:b/><w:bCs/>');
  if (r.italic) props.push('<w:i/><w:iCs/>');
  if (r.size) props.push(`<w:sz w:val="${r.size}"/><w:szCs w:val="${r.size}"/>`);
  if (r.code) props.push('<w:shd w:val="clear" w:color="auto" w:fill="F2F2F2"/>');
  const rPr = props.length > 0 ? `<w:rPr>${props.join('')}</w:rPr>` : '';
  return `<w:r>${rPr}<w:t xml:space="preserve">${xmlEscape(r.text)}</w:t></w:r>`;
}

const inlinePattern =
  /\[\[([^\]\n]+?)\]\]|\[([^\]\n]+)\]\((https?:\/\/[^)\s]+)\)|\*\*([^*\n]+?)\*\*|`([^`\n]+)`|(?<![\w*])\*([^*\n]+?)\*(?![\w*])/g;

/** The inline forms of one line as runs; `extra` is laid over every run (header cells, footer). */
export function inlineRuns(text: string, extra: RunProps = {}): Run[] {
  const runs: Run[] = [];
  let at = 0;
  for (const m of text.matchAll(inlinePattern)) {
    runs.push({ text: text.slice(at, m.index) });
    if (m[1] !== undefined) {
      const shown = m[1].split('|').pop() as string;
      runs.push({ text: shown.slice(shown.lastIndexOf('/') + 1) });
    } else if (m[2] !== undefined) {
      runs.push({ text: m[2] === m[3] ? m[2] : `${m[2]} (${m[3]})` });
    } else if (m[4] !== undefined) runs.push({ text: m[4], bold: true });
    else if (m[5] !== undefined) runs.push({ text: m[5], code: true });
    else runs.push({ text: m[6], italic: true });
    at = (m.index ?? 0) + m[0].length;
  }
  runs.push({ text: text.slice(at) });
  return runs.filter((r) => r.text !== '').map((r) => ({ ...r, ...extra, bold: r.bold || extra.bold }));
}

function paragraph(runs: Run[], pPr = ''): string {
  return `<w:p>${pPr ? `<w:pPr>${pPr}</w:pPr>` : ''}${runs.map(runXml).join('')}</w:p>`;
}

const styled = (style: string, extra = '') => `<w:pStyle w:val="${style}"/>${extra}`;

const fence = /^\s*```/;
const headingLine = /^(#{1,6})\s+(.*?)(?:\s+#+)?\s*$/;
const ruleLine = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const tableLine = /^\s*\|.*\|\s*$/;
const separatorLine = /^\s*\|?\s*:?-{2,}/;
const quoteLine = /^ {0,3}>/;
const listLine = /^([ \t]*)([-*+]|\d+[.)])\s+(?:\[([ xX])\]\s+)?(.*)$/;

function opensBlock(line: string, next: string | undefined): boolean {
  return (
    fence.test(line) ||
    headingLine.test(line) ||
    ruleLine.test(line) ||
    (tableLine.test(line) && next !== undefined && separatorLine.test(next)) ||
    quoteLine.test(line) ||
    listLine.test(line)
  );
}

const textWidth = 9026;

function tableXml(rows: string[]): string {
  const cells = (row: string) =>
    row
      .trim()
      .replace(/^\|/, '')
      .replace(/\|$/, '')
      .split('|')
      .map((c) => c.trim());
  const header = cells(rows[0]);
  const columns = header.length;
  const width = Math.floor(textWidth / columns);
  const cell = (text: string, bold: boolean) =>
    `<w:tc><w:tcPr><w:tcW w:w="${width}" w:type="dxa"/>${bold ? '<w:shd w:val="clear" w:color="auto" w:fill="EDEDED"/>' : ''}</w:tcPr>` +
    `${paragraph(inlineRuns(text, bold ? { bold: true } : {}))}</w:tc>`;
  const row = (values: string[], head: boolean) =>
    `<w:tr>${head ? '<w:trPr><w:tblHeader/></w:trPr>' : ''}${Array.from({ length: columns }, (_, i) => cell(values[i] ?? '', head)).join('')}</w:tr>`;
  const body = rows.slice(2).map((r) => row(cells(r), false));
  return (
    `<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>` +
    `<w:tblGrid>${`<w:gridCol w:w="${width}"/>`.repeat(columns)}</w:tblGrid>` +
    `${row(header, true)}${body.join('')}</w:tbl><w:p/>`
  );
}

/** The body paragraphs of the Markdown and the number of numbered-list instances it used. */
export function markdownBlocks(markdown: string): { xml: string[]; numberedLists: number } {
  const lines = markdown.split(/\r\n|\r|\n/);
  const out: string[] = [];
  let numberedOpen = false;
  let lists = 0;
  for (let i = 0; i < lines.length;) {
    const line = lines[i];
    if (fence.test(line)) {
      numberedOpen = false;
      i++;
      while (i < lines.length && !fence.test(lines[i])) {
        out.push(
          paragraph(
            [{ text: lines[i] }].filter((r) => r.text !== ''),
            styled('CodeBlock'),
          ),
        );
        i++;
      }
      i++;
      continue;
    }
    if (line.trim() === '') {
      i++;
      continue;
    }
    const heading = headingLine.exec(line);
    if (heading) {
      numberedOpen = false;
      out.push(paragraph(inlineRuns(heading[2]), styled(`Heading${heading[1].length}`)));
      i++;
      continue;
    }
    if (ruleLine.test(line)) {
      numberedOpen = false;
      out.push(
        paragraph([], '<w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="999999"/></w:pBdr>'),
      );
      i++;
      continue;
    }
    if (tableLine.test(line) && i + 1 < lines.length && separatorLine.test(lines[i + 1])) {
      numberedOpen = false;
      const rows: string[] = [];
      while (i < lines.length && tableLine.test(lines[i])) rows.push(lines[i++]);
      out.push(tableXml(rows));
      continue;
    }
    if (quoteLine.test(line)) {
      numberedOpen = false;
      const parts: string[] = [];
      while (i < lines.length && quoteLine.test(lines[i])) parts.push(lines[i++].replace(/^ {0,3}>\s?/, ''));
      out.push(paragraph(inlineRuns(parts.join(' ').trim()), styled('Quote')));
      continue;
    }
    const item = listLine.exec(line);
    if (item) {
      const numbered = /\d/.test(item[2]);
      if (numbered && !numberedOpen) {
        lists++;
        numberedOpen = true;
      }
      const level = Math.min(8, Math.floor(item[1].replace(/\t/g, '  ').length / 2));
      const num = numbered ? lists + 1 : 1;
      const box: Run[] = item[3] === undefined ? [] : [{ text: item[3] === ' ' ? '☐ ' : '☑ ' }];
      out.push(
        paragraph(
          [...box, ...inlineRuns(item[4])],
          styled('ListParagraph', `<w:numPr><w:ilvl w:val="${level}"/><w:numId w:val="${num}"/></w:numPr>`),
        ),
      );
      i++;
      continue;
    }
    numberedOpen = false;
    const parts = [line.trim()];
    i++;
    while (i < lines.length && lines[i].trim() !== '' && !opensBlock(lines[i], lines[i + 1]))
      parts.push(lines[i++].trim());
    out.push(paragraph(inlineRuns(parts.join(' '))));
  }
  return { xml: out, numberedLists: lists };
}

const headingSizes = [
  [360, 32],
  [280, 28],
  [200, 24],
  [160, 22],
  [160, 22],
  [160, 22],
];

function stylesXml(): string {
  const headings = headingSizes
    .map(
      ([before, size], i) =>
        `<w:style w:type="paragraph" w:styleId="Heading${i + 1}"><w:name w:val="heading ${i + 1}"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:qFormat/>` +
        `<w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before="${before}" w:after="80"/><w:outlineLvl w:val="${i}"/></w:pPr>` +
        `<w:rPr><w:b/><w:bCs/><w:sz w:val="${size}"/><w:szCs w:val="${size}"/></w:rPr></w:style>`,
    )
    .join('');
  const border = (side: string) => `<w:${side} w:val="single" w:sz="4" w:space="0" w:color="auto"/>`;
  return (
    `${xmlDecl}<w:styles xmlns:w="${W}">` +
    `<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:eastAsia="Calibri" w:cs="Calibri"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-AU"/></w:rPr></w:rPrDefault>` +
    `<w:pPrDefault><w:pPr><w:spacing w:after="120" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>` +
    `<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>` +
    `<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="10"/><w:qFormat/><w:pPr><w:spacing w:after="200"/></w:pPr><w:rPr><w:b/><w:bCs/><w:sz w:val="40"/><w:szCs w:val="40"/></w:rPr></w:style>` +
    headings +
    `<w:style w:type="paragraph" w:styleId="ListParagraph"><w:name w:val="List Paragraph"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="34"/><w:qFormat/><w:pPr><w:spacing w:after="40"/><w:contextualSpacing/></w:pPr></w:style>` +
    `<w:style w:type="paragraph" w:styleId="Quote"><w:name w:val="Quote"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="29"/><w:qFormat/><w:pPr><w:pBdr><w:left w:val="single" w:sz="12" w:space="8" w:color="999999"/></w:pBdr><w:ind w:left="567"/></w:pPr><w:rPr><w:i/><w:iCs/></w:rPr></w:style>` +
    `<w:style w:type="paragraph" w:customStyle="1" w:styleId="CodeBlock"><w:name w:val="Code Block"/><w:basedOn w:val="Normal"/><w:qFormat/><w:pPr><w:shd w:val="clear" w:color="auto" w:fill="F2F2F2"/><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas" w:cs="Consolas"/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr></w:style>` +
    `<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>` +
    `<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:uiPriority w:val="39"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:tblPr><w:tblBorders>${['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map(border).join('')}</w:tblBorders></w:tblPr></w:style>` +
    `</w:styles>`
  );
}

function numberingXml(numberedLists: number): string {
  const levels = (bullet: boolean) =>
    Array.from({ length: 9 }, (_, n) => {
      const fmt = bullet ? 'bullet' : ['decimal', 'lowerLetter', 'lowerRoman'][n % 3];
      const text = bullet ? (n % 2 === 0 ? '•' : '–') : `%${n + 1}.`;
      const font = bullet
        ? '<w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri" w:hint="default"/></w:rPr>'
        : '';
      return (
        `<w:lvl w:ilvl="${n}"><w:start w:val="1"/><w:numFmt w:val="${fmt}"/><w:lvlText w:val="${text}"/><w:lvlJc w:val="left"/>` +
        `<w:pPr><w:ind w:left="${720 + 360 * n}" w:hanging="360"/></w:pPr>${font}</w:lvl>`
      );
    }).join('');
  const abstract = (id: number) =>
    `<w:abstractNum w:abstractNumId="${id}"><w:multiLevelType w:val="hybridMultilevel"/>${levels(id === 0)}</w:abstractNum>`;
  const instances = Array.from(
    { length: numberedLists },
    (_, i) =>
      `<w:num w:numId="${i + 2}"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>`,
  ).join('');
  return `${xmlDecl}<w:numbering xmlns:w="${W}">${abstract(0)}${abstract(1)}<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>${instances}</w:numbering>`;
}

const contentTypes =
  `${xmlDecl}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
  `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
  `<Default Extension="xml" ContentType="application/xml"/>` +
  `<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>` +
  `<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>` +
  `<Override PartName="/word/numbering.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"/>` +
  `<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>` +
  `<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>` +
  `</Types>`;

const packageRels =
  `${xmlDecl}<Relationships xmlns="${PKG_REL}">` +
  `<Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/>` +
  `<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>` +
  `<Relationship Id="rId3" Type="${REL}/extended-properties" Target="docProps/app.xml"/>` +
  `</Relationships>`;

const documentRels =
  `${xmlDecl}<Relationships xmlns="${PKG_REL}">` +
  `<Relationship Id="rId1" Type="${REL}/styles" Target="styles.xml"/>` +
  `<Relationship Id="rId2" Type="${REL}/numbering" Target="numbering.xml"/>` +
  `</Relationships>`;

function coreXml(title: string, at: Date): string {
  const when = at.toISOString().replace(/\.\d{3}Z$/, 'Z');
  return (
    `${xmlDecl}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">` +
    `<dc:title>${xmlEscape(title || 'Notes')}</dc:title><dc:creator>Lumora</dc:creator><cp:lastModifiedBy>Lumora</cp:lastModifiedBy>` +
    `<dcterms:created xsi:type="dcterms:W3CDTF">${when}</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">${when}</dcterms:modified>` +
    `</cp:coreProperties>`
  );
}

const appXml = `${xmlDecl}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Lumora</Application></Properties>`;

const sectionXml =
  '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>';

/** The document.xml body of the text, with the title and footer paragraphs. */
export function documentXml(markdown: string, options: { title?: string; footer?: string } = {}) {
  const { xml, numberedLists } = markdownBlocks(markdown);
  const body: string[] = [];
  if (options.title && !/^\s*#{1,6}\s/.test(markdown))
    body.push(paragraph([{ text: options.title }], styled('Title')));
  body.push(...xml);
  if (options.footer)
    body.push(paragraph([{ text: options.footer, italic: true, size: 18 }], '<w:spacing w:before="360"/>'));
  if (body.length === 0) body.push('<w:p/>');
  return {
    xml: `${xmlDecl}<w:document xmlns:w="${W}"><w:body>${body.join('')}${sectionXml}</w:body></w:document>`,
    numberedLists,
  };
}

export function markdownToDocx(
  markdown: string,
  options: { title?: string; footer?: string } = {},
  at: Date = new Date(),
): Uint8Array {
  const doc = documentXml(markdown, options);
  const parts: [string, string][] = [
    ['[Content_Types].xml', contentTypes],
    ['_rels/.rels', packageRels],
    ['docProps/core.xml', coreXml(options.title ?? '', at)],
    ['docProps/app.xml', appXml],
    ['word/document.xml', doc.xml],
    ['word/_rels/document.xml.rels', documentRels],
    ['word/styles.xml', stylesXml()],
    ['word/numbering.xml', numberingXml(doc.numberedLists)],
  ];
  const zip: Zippable = {};
  for (const [name, text] of parts) zip[name] = [strToU8(text), { mtime: at }];
  return zipSync(zip);
}
