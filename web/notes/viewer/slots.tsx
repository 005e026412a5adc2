// What the viewer lends the pages through the documents contract.
import { extensionOf } from '../classify';
import { openableExtensions, vaultReveal } from './commands';
import { VaultDocumentViewer } from './DocumentViewer';

export function PathDocumentViewer({ path }: { path: string }) {
  return <VaultDocumentViewer path={path} />;
}

export const canOpenOriginal = (path: string) => openableExtensions.includes(extensionOf(path));
export const openOriginal = (path: string) => vaultReveal(path, 'open');
export const revealInFolder = (path: string) => vaultReveal(path, 'reveal');
