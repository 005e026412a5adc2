// What the artifact views need of the page around them: the chat they belong to, the units a
// student can file under, and navigation. The panel or page that shows them provides it.
import { createContext, useContext, type ReactNode } from 'react';

export interface ArtifactSurroundings {
  /** The conversation the artifact belongs to; artifact ids start again in every chat. */
  chatId: string;
  /** The units a student may file cards or blocks under. */
  units: readonly { code: string; name?: string }[];
  /** Goes to a page of the app (Revise, Calendar). */
  navigate: (path: string) => void;
}

const Surroundings = createContext<ArtifactSurroundings>({ chatId: '', units: [], navigate: () => {} });

export function ArtifactSurroundingsProvider({
  value,
  children,
}: {
  value: ArtifactSurroundings;
  children: ReactNode;
}) {
  return <Surroundings.Provider value={value}>{children}</Surroundings.Provider>;
}

export const useArtifactSurroundings = () => useContext(Surroundings);

/** A unit chooser for filing; an empty value is "no unit". */
export function UnitPicker({
  label,
  value,
  onChange,
  units,
}: {
  label: string;
  value: string;
  onChange: (unit: string) => void;
  units: readonly { code: string; name?: string }[];
}) {
  const codes = units.some((u) => u.code === value) || !value ? units : [{ code: value }, ...units];
  return (
    <label className="flex items-center gap-2 text-sm">
      <span className="text-muted-foreground">{label}</span>
      <select
        className="rounded-md border border-border bg-background px-2 py-1 text-sm"
        value={value}
        onChange={(e) => onChange(e.target.value)}
      >
        <option value="">No unit</option>
        {codes.map((u) => (
          <option key={u.code} value={u.code}>
            {u.code}
          </option>
        ))}
      </select>
    </label>
  );
}
