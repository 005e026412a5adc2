// A unit's platform files: its modules, each folding open, with every item's files, whether they
// are new or already on this computer, and a download into the unit's folder.
import { useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { Badge, BusyButton, Button, EmptyState, Section, SkeletonCard, buttonVariants } from '../ui';
import { paths } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import { teachingWeekOf } from '../study/terms/terms';
import { downloadCanvasFile, type CourseModule, type ModuleItem } from '../study/materials/materials';
import type { Unit } from '../study/data/studyMerge';
import type { ZazValue } from '../study/data/ZazProvider';
import { UnitHeader } from './UnitRoute';
import { plural } from '../lib/text';
import { readUnitMaterials, useLoad, type UnitMaterials } from './unitLoads';
import { messageOf } from '../lib/errorText';
import {
  downloadableIds,
  folderKindOfItem,
  itemTypeLabels,
  materialFolders,
  streamOfItem,
  unitFilePagePath,
  weekOfItem,
} from './unitRules';
import { words } from '../platform/words';

const countedItems = (m: CourseModule) => m.items.filter((i) => i.type !== 'SubHeader');

export function filesMeta(materials: UnitMaterials): string {
  const items = materials.tree.modules.reduce((n, m) => n + countedItems(m).length, 0);
  return `${plural(materials.tree.modules.length, 'module')} · ${plural(items, 'item')}`;
}

export function filesFooter(configured: boolean, materials: UnitMaterials | null): string {
  if (!configured) return 'Files are read from Canvas each time you open this unit.';
  if (!materials) return 'Read from Canvas each time you open this unit.';
  const never = materials.newFiles.length;
  if (never > 0) return `${never} never downloaded on ${words.thisComputer}.`;
  if (materials.tree.modules.length > 0) return 'Everything here has been downloaded at least once.';
  return 'Read from Canvas each time you open this unit.';
}

/**
 * Saves every file an item brings and words the outcome for the toast. Files already saved are
 * reused by the download itself.
 */
export async function downloadItem(
  code: string,
  item: ModuleItem,
  module: CourseModule,
): Promise<{ text: string; paths: Map<string, string> }> {
  const ids = downloadableIds(item);
  if (ids.length === 0) return { text: 'Nothing to download on this item.', paths: new Map() };
  const folder = materialFolders[folderKindOfItem(item.title, module)];
  const saved = new Map<string, string>();
  try {
    for (const id of ids) {
      const result = await downloadCanvasFile(id, code, folder);
      saved.set(id, result.relativePath);
    }
  } catch (e) {
    return {
      text: `Download failed: ${messageOf(e).replace(/\.$/, '')}. Check your connection, then try again.`,
      paths: saved,
    };
  }
  const first = [...saved.values()][0];
  return {
    text: saved.size === 1 ? `Saved to ${first}` : `Saved ${saved.size} files in ${code}`,
    paths: saved,
  };
}

function ItemRow({
  code,
  item,
  module,
  fresh,
  downloaded,
  onSaved,
  toast,
}: {
  code: string;
  item: ModuleItem;
  module: CourseModule;
  fresh: ReadonlySet<string>;
  downloaded: ReadonlyMap<string, string>;
  onSaved: (paths: Map<string, string>) => void;
  toast: (text: string) => void;
}) {
  const navigate = useNavigate();
  const [saving, setSaving] = useState(false);
  const ids = downloadableIds(item);
  const local = ids.map((id) => downloaded.get(id)).find((p): p is string => !!p) ?? null;
  const isNew = ids.some((id) => fresh.has(id));
  const label = itemTypeLabels[item.type];
  const week = weekOfItem(module.week, item.title);
  const stream = streamOfItem(item.title, module.name);
  if (item.type === 'SubHeader')
    return (
      <li className="pt-3 text-sm font-semibold text-ink-2" style={{ paddingInlineStart: item.indent * 16 }}>
        {item.title}
      </li>
    );
  const download = async () => {
    setSaving(true);
    const outcome = await downloadItem(code, item, module);
    setSaving(false);
    if (outcome.paths.size) onSaved(outcome.paths);
    toast(outcome.text);
  };
  return (
    <li
      data-item={item.id}
      className="flex flex-wrap items-center gap-x-3 gap-y-1 border-t border-line py-2 first:border-t-0"
      style={{ paddingInlineStart: item.indent * 16 }}
    >
      <span className="min-w-0 flex-1">
        {local ? <Link to={unitFilePagePath(code, local)}>{item.title}</Link> : <span>{item.title}</span>}
        {isNew ? (
          <Badge variant="action" className="ms-2">
            New
          </Badge>
        ) : null}
        <span className="ms-2 text-sm text-ink-3">
          {label ?? ''}
          {item.type === 'Page' && item.fileIds.length ? `, ${item.fileIds.length} attached` : ''}
          {local ? `, on ${words.thisComputer}` : ''}
        </span>
      </span>
      {item.type === 'File' || item.type === 'Page' ? (
        local ? (
          <Button variant="outline" size="sm" onClick={() => navigate(unitFilePagePath(code, local))}>
            Open
          </Button>
        ) : (
          <BusyButton
            variant="outline"
            size="sm"
            busy={saving}
            busyLabel="Saving"
            onClick={() => void download()}
          >
            Download
          </BusyButton>
        )
      ) : null}
      {week !== null ? (
        <PageLink
          to={paths.unitWeeks(code, week, stream)}
          className={buttonVariants({ variant: 'ghost', size: 'sm' })}
        >
          Start a session
        </PageLink>
      ) : null}
    </li>
  );
}

function ModuleBlock({
  code,
  module,
  current,
  materials,
  onSaved,
  toast,
}: {
  code: string;
  module: CourseModule;
  current: boolean;
  materials: UnitMaterials;
  onSaved: (paths: Map<string, string>) => void;
  toast: (text: string) => void;
}) {
  const [open, setOpen] = useState(current);
  const fresh = new Set(materials.newFiles.map((f) => f.fileId));
  const newHere = new Set(module.items.flatMap(downloadableIds).filter((id) => fresh.has(id))).size;
  return (
    <li className="border-t border-line first:border-t-0">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="flex w-full items-center gap-2 py-3 text-left"
      >
        <span className="type-body font-semibold text-ink">{module.name}</span>
        {current ? <Badge variant="action">This week</Badge> : null}
        {newHere ? <Badge variant="good">{`${newHere} new`}</Badge> : null}
        <span className="num ms-auto text-sm text-ink-3">{plural(countedItems(module).length, 'item')}</span>
      </button>
      {open ? (
        module.items.length === 0 ? (
          <p className="pb-3 text-sm text-ink-3">Nothing in this module yet.</p>
        ) : (
          <ul className="pb-2">
            {module.items.map((item) => (
              <ItemRow
                key={item.id}
                code={code}
                item={item}
                module={module}
                fresh={fresh}
                downloaded={materials.downloaded}
                onSaved={onSaved}
                toast={toast}
              />
            ))}
          </ul>
        )
      ) : null}
    </li>
  );
}

export function UnitFilesView({ unit, data }: { unit: Unit; data: ZazValue }) {
  const configured = data.live.canvasConfigured;
  const { load, retry } = useLoad((force) => readUnitMaterials(unit.code, force), unit.code, configured);
  // Downloads made on this page, laid over what was read.
  const [saved, setSaved] = useState<Map<string, string>>(new Map());
  const week = teachingWeekOf(data.today);
  const materials: UnitMaterials | null =
    configured && load.phase === 'ready'
      ? {
          ...load.value,
          newFiles: load.value.newFiles.filter((f) => !saved.has(f.fileId)),
          downloaded: new Map([...load.value.downloaded, ...saved]),
        }
      : null;
  const onSaved = (paths: Map<string, string>) => setSaved((held) => new Map([...held, ...paths]));

  let body;
  if (!configured)
    body = (
      <EmptyState
        title="Canvas is not connected"
        body="Connect Canvas in Settings to see this unit's files."
      />
    );
  else if (load.phase === 'loading') body = <SkeletonCard />;
  else if (load.phase === 'error')
    body = (
      <EmptyState
        title="The files did not load"
        body={load.message}
        action={
          <Button variant="outline" onClick={retry}>
            Retry
          </Button>
        }
      />
    );
  else if (materials && materials.tree.modules.length === 0)
    body = (
      <EmptyState title="No modules yet" body="Modules appear here as Canvas publishes them for this unit." />
    );
  else if (materials)
    body = (
      <ul aria-label="Modules">
        {materials.tree.modules.map((m) => (
          <ModuleBlock
            key={m.id}
            code={unit.code}
            module={m}
            current={typeof week === 'number' && m.week === week}
            materials={materials}
            onSaved={onSaved}
            toast={data.toast}
          />
        ))}
      </ul>
    );

  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="files" />
      <Section
        title="Canvas files"
        meta={materials ? filesMeta(materials) : null}
        footer={<span>{filesFooter(configured, materials)}</span>}
      >
        {body}
      </Section>
    </div>
  );
}
