import { useState } from 'react';
import { isDesktopApp } from '../../bridge';
import { connectionsHref, TimetableImportDialog } from './TimetableImportDialog';
import { timetableSummaryText, type Timetable, type TimetableActions } from './timetable';
import { messageOf } from '../../lib/errorText';

export interface TimetableSummaryRowProps {
  timetable: Timetable;
  /** The last refresh failed, so the timetable connection needs attention. */
  needsAttention?: boolean;
  actions: TimetableActions;
  now?: Date;
}

export function TimetableSummaryRow({ timetable, needsAttention, actions, now }: TimetableSummaryRowProps) {
  const [refreshing, setRefreshing] = useState(false);
  const [importing, setImporting] = useState(false);
  const { source } = timetable;
  const canRefresh = source.kind === 'subscription' && !!source.url && isDesktopApp();

  const refresh = async () => {
    if (refreshing || !source.url) return;
    setRefreshing(true);
    try {
      await actions.subscribeTimetable(source.url, source.label);
      actions.toast('Timetable refreshed');
    } catch (error) {
      actions.toast(`The timetable did not refresh: ${messageOf(error)}`);
    } finally {
      setRefreshing(false);
    }
  };

  const remove = () => {
    actions.setTimetable(null);
    actions.toast('Timetable removed');
  };

  return (
    <div data-slot="timetable-summary" data-attention={needsAttention || undefined}>
      {needsAttention && (
        <>
          <span data-slot="status-mark" data-tone="attention" aria-hidden="true" />
          <a href={connectionsHref}>Fix in Connections</a>{' '}
        </>
      )}
      <span data-slot="timetable-summary-text">{timetableSummaryText(timetable, now ?? new Date())}</span>
      <span data-slot="timetable-summary-actions">
        {canRefresh && (
          <button
            type="button"
            data-slot="button"
            onClick={refresh}
            disabled={refreshing}
            aria-busy={refreshing || undefined}
          >
            {refreshing ? 'Refreshing' : 'Refresh'}
          </button>
        )}
        <button type="button" data-slot="button" onClick={() => setImporting(true)}>
          Replace
        </button>
        <button type="button" data-slot="button" onClick={remove}>
          Remove
        </button>
      </span>
      <TimetableImportDialog open={importing} onClose={() => setImporting(false)} actions={actions} />
    </div>
  );
}
