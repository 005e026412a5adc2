import type { ReactNode } from 'react';
import { Button } from './button';

/** The head of a details drawer: its small lines above the title, and a Close button. */
export function DrawerHeader({
  meta,
  title,
  onClose,
}: {
  meta: readonly ReactNode[];
  title: ReactNode;
  onClose: () => void;
}) {
  return (
    <div className="flex items-start justify-between gap-2">
      <div>
        {meta.map((line, i) => (
          <div key={i} className="text-sm text-ink-3">
            {line}
          </div>
        ))}
        <h2 className="type-section">{title}</h2>
      </div>
      <Button variant="ghost" size="sm" onClick={onClose}>
        Close
      </Button>
    </div>
  );
}
