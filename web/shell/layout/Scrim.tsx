import { cn } from '../../ui/cn';

/** The dimmed window behind a modal surface; a click closes the surface. */
export function Scrim({
  open,
  onClose,
  className,
}: {
  open: boolean;
  onClose: () => void;
  className?: string;
}) {
  return (
    <button
      type="button"
      tabIndex={-1}
      aria-hidden="true"
      data-slot="scrim"
      data-state={open ? 'open' : 'closed'}
      onClick={onClose}
      className={cn(
        'fixed inset-0 cursor-default bg-scrim transition-opacity duration-200',
        open ? 'opacity-100' : 'pointer-events-none opacity-0',
        className,
      )}
    />
  );
}
