// One downloaded file of a unit, shown in the document viewer. Only paths inside the unit's own
// folder of the notes folder are opened; anything else is refused before it is read.
import { Link, useSearchParams } from 'react-router';
import { EmptyState, Section, buttonVariants } from '../ui';
import { paths } from '../shell/paths';
import type { Unit } from '../study/data/studyMerge';
import { UnitHeader } from './UnitRoute';
import { unitFilePath } from './unitRules';
import { useSlot } from '../shell/registry';

export function UnitFileView({ unit, path: given }: { unit: Unit; path?: string | null }) {
  const [params] = useSearchParams();
  const Viewer = useSlot('DocumentViewer');
  const path = unitFilePath(given === undefined ? params.get('path') : given, unit.code);
  const back = (
    <Link to={paths.unitFiles(unit.code)} className={buttonVariants({ variant: 'outline' })}>
      Back to files
    </Link>
  );
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="files" />
      {path === null ? (
        <EmptyState
          title="That file cannot be opened here"
          body="Only files downloaded into this unit's own folder open in Lumora."
          action={back}
        />
      ) : (
        <Section title={path.split('/').pop()} meta={path} action={back} flush>
          {Viewer ? <Viewer path={path} /> : null}
        </Section>
      )}
    </div>
  );
}
