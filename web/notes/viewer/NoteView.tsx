// A note of the notes folder rendered, its wiki links resolved by the notes index.
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { isUnitCode, paths } from '../../shell/paths';
import { useSlot } from '../../shell/registry';
import { notesIndex } from '../notesIndex';
import { MarkdownView } from './markdown/MarkdownView';

type Links = ReadonlyMap<string, string | null>;

export function NoteView({ path, text }: { path: string; text: string }) {
  const [links, setLinks] = useState<Links | undefined>(undefined);
  const openNote = useSlot('openNote');
  const navigate = useNavigate();
  useEffect(() => {
    let live = true;
    notesIndex().then(
      (index) => live && setLinks(index.notes.get(path)?.links),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [path]);
  const onOpen = (target: string) => {
    if (openNote) return openNote(target);
    const unit = target.split('/')[0];
    if (isUnitCode(unit)) navigate(paths.unitNotes(unit, target));
  };
  return <MarkdownView content={text} links={links} onOpen={onOpen} />;
}
