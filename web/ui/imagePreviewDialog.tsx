import * as DialogPrimitive from '@radix-ui/react-dialog';
import { X } from 'lucide-react';
import { cn } from './cn';

/** A modal view of one image, open while an image is given. */
export function ImagePreviewDialog({
  imageUrl,
  onClose,
  className,
}: {
  imageUrl: string | null | undefined;
  onClose: () => void;
  className?: string;
}) {
  return (
    <DialogPrimitive.Root open={!!imageUrl} onOpenChange={(open) => !open && onClose()}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay
          data-slot="image-preview-scrim"
          className="fixed inset-0 z-70 bg-scrim data-[state=open]:animate-[fade-in_0.2s_ease-out]"
        />
        <DialogPrimitive.Content
          data-slot="image-preview"
          aria-describedby={undefined}
          className={cn(
            'fixed top-1/2 left-1/2 z-70 w-full max-w-[90vw] -translate-x-1/2 -translate-y-1/2 outline-none md:max-w-[800px]',
            className,
          )}
        >
          <DialogPrimitive.Title className="sr-only">Image preview</DialogPrimitive.Title>
          <div className="relative overflow-hidden rounded-2xl bg-surface shadow-sheet animate-[pop-in_0.2s_ease-out]">
            {imageUrl ? (
              <img
                src={imageUrl}
                alt="Attached image preview"
                className="mx-auto block max-h-[80vh] w-auto max-w-full"
              />
            ) : null}
            <DialogPrimitive.Close
              aria-label="Close"
              className="absolute top-3 right-3 inline-flex size-8 items-center justify-center rounded-full bg-raise text-ink-2 shadow-float hover:text-ink"
            >
              <X className="size-4" aria-hidden="true" />
            </DialogPrimitive.Close>
          </div>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
