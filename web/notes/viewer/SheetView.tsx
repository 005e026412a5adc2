// A comma- or tab-separated file as a table, one sheet at a time.
import { useState } from 'react';
import { rowsText } from './keys';
import type { SheetTable } from './open';

export function SheetView({ sheets }: { sheets: SheetTable[] }) {
  const [index, setIndex] = useState(0);
  const sheet = sheets[Math.min(index, sheets.length - 1)];
  const [header, ...body] = sheet.rows;
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-3 text-sm text-ink-2">
        {sheets.length > 1 ? (
          <label className="flex items-center gap-2">
            Sheet
            <select
              value={index}
              onChange={(e) => setIndex(Number(e.target.value))}
              className="rounded-md border border-line bg-surface px-2 py-1"
            >
              {sheets.map((s, i) => (
                <option key={s.name} value={i}>
                  {s.name}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <span className="num">{rowsText(sheet.rows.length, sheet.cut)}</span>
      </div>
      <div className="max-h-[70vh] overflow-auto">
        <table className="text-sm">
          <thead className="sticky top-0 bg-surface">
            <tr>
              {header.map((c, i) => (
                <th key={i} className="border-b border-line px-2 py-1 text-left font-semibold">
                  {c}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {body.map((row, r) => (
              <tr key={r}>
                {row.map((c, i) => (
                  <td key={i} className="border-b border-line px-2 py-1 whitespace-nowrap">
                    {c}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
