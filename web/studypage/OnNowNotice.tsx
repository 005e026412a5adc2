// The line that says why a page opened by itself for the class on now, with the way back.
import { useLocation, useNavigate } from 'react-router';
import { paths } from '../shell/paths';
import { Button } from '../ui';
import { isAutoStartState } from './study';

export function OnNowNotice({
  unit,
  stream,
  onNotNow,
}: {
  unit: string;
  stream: string;
  onNotNow: () => void;
}) {
  return (
    <div
      role="status"
      data-slot="on-now-notice"
      className="flex flex-wrap items-center gap-3 rounded-lg bg-surface-2 p-3"
    >
      <p>{`Opened your ${unit} ${stream} notes because it is on now.`}</p>
      <Button size="sm" variant="ghost" onClick={onNotNow}>
        Not now
      </Button>
    </div>
  );
}

/** The notice when the page was opened by an automatic start for this unit, else nothing. */
export function AutoStartNotice({ unit }: { unit: string }) {
  const location = useLocation();
  const navigate = useNavigate();
  const auto = isAutoStartState(location.state) ? location.state.autoStart : null;
  if (!auto || auto.unit.toUpperCase() !== unit.toUpperCase()) return null;
  return (
    <OnNowNotice
      unit={unit.toUpperCase()}
      stream={auto.stream}
      onNotNow={() => navigate(auto.from || paths.today(), { replace: true })}
    />
  );
}
