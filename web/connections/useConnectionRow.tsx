// What every connection row wires up: its form, its check, the clock of its "ago" texts, whether
// it has the primary button, and the inline question before a removal.
import { useState } from 'react';
import { Button, BusyButton } from '../ui/button';
import type { ConnectionMenuItem } from '../ui/connectionRow';
import { useIsFirstAttention, type ConnectionId } from './attention';
import { useCheckRun, useFieldToggle, useNow, type CheckRun, type FieldToggle } from './checkRun';

/** A row's problem: the fix it offers, as its check gives one. */
type Problem = CheckRun['fix'];

/** The row's fix (hidden while its form is open), its passed line and whether a check runs. */
export function checkedRow(form: FieldToggle, check: CheckRun, problem: Problem) {
  return { fix: form.open ? null : problem, passed: check.line, busy: check.busy };
}

export function useConnectionRow(id: ConnectionId) {
  const form = useFieldToggle();
  const check = useCheckRun();
  const now = useNow();
  const primary = useIsFirstAttention(id);
  const [confirming, setConfirming] = useState(false);
  const idle = !form.open && !confirming;
  const openForm = (start?: string) => {
    check.reset();
    setConfirming(false);
    form.show(start);
  };
  const askToRemove = () => {
    form.hide();
    check.reset();
    setConfirming(true);
  };
  return {
    form,
    check,
    now,
    primary,
    confirming,
    /** Neither the form nor the removal question is open: the row shows its action and menu. */
    idle,
    /** Opens the form afresh, with any earlier outcome and question gone. */
    openForm,
    /** Puts the removal question in place of the form. */
    askToRemove,
    /** Closes the removal question, after the answer or a cancel. */
    closeQuestion() {
      setConfirming(false);
    },
    /** The menu of a stored connection: replace it, anything `more`, and remove it last. */
    menu(stored: boolean, replace: ConnectionMenuItem, remove: string, more: ConnectionMenuItem[] = []) {
      return stored && idle ? [replace, ...more, { label: remove, onSelect: askToRemove }] : undefined;
    },
    /** Refresh, busy while the row's check runs. */
    refreshButton: (refresh: () => Promise<unknown>) => (
      <BusyButton
        key="refresh"
        variant="outline"
        busy={check.busy}
        busyLabel="Refreshing"
        onClick={() => void refresh()}
      >
        Refresh
      </BusyButton>
    ),
    /** A button that opens the form: Connect, Fix, Replace. */
    formButton: (label: string) => (
      <Button key={label.toLowerCase()} variant="outline" onClick={() => openForm()}>
        {label}
      </Button>
    ),
    rowProps: (problem: Problem) => checkedRow(form, check, problem),
  };
}
