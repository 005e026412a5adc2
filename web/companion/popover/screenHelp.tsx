import { ScanSearch } from 'lucide-react';
import { useEffect, useState } from 'react';
import { words } from '../../platform/words';
import { AlertRow, Button, NoteRow } from '../../ui';
import { screenCapture, screenRequest, screenStatus } from '../bridge';

/** "Explain my screen": the student picks one window and its picture goes with the question. */
export function ScreenHelp({ onCapture }: { onCapture: (base64: string) => void }) {
  const [access, setAccess] = useState<boolean | null>(null);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void screenStatus().then((ok) => {
      if (live) setAccess(ok);
    });
    return () => {
      live = false;
    };
  }, []);

  const press = async () => {
    setFailure(null);
    setRunning(true);
    try {
      if (access) {
        onCapture(await screenCapture());
      } else {
        const granted = await screenRequest();
        if (granted) setAccess(true);
        else setFailure(words.screenPermissionRefused);
      }
    } catch (error) {
      setFailure(error instanceof Error ? error.message : String(error));
    } finally {
      setRunning(false);
    }
  };

  return (
    <>
      <Button variant="ghost" size="sm" disabled={access === null || running} onClick={() => void press()}>
        <ScanSearch aria-hidden="true" />
        Explain my screen
      </Button>
      {access === false && !running ? (
        <NoteRow title="Vessa needs permission to see one window" className="basis-full">
          {words.screenPermissionNote}
        </NoteRow>
      ) : null}
      {failure ? (
        <AlertRow title="That didn't work" className="basis-full">
          {failure}
        </AlertRow>
      ) : null}
    </>
  );
}
