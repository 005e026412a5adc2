// A recording note as the note page shows it: the player while its audio is kept, the summary,
// and the transcript whose lines play from their time.
import { useEffect, useState, type KeyboardEvent } from 'react';
import { createStore, useStore } from '../lib/store';
import { MarkdownView } from '../notes';
import { Button, cn } from '../ui';
import { parseRecordingNote } from './recordingNote';
import {
  createRecordingPlayer,
  type PlayerServices,
  type PlayerState,
  type RecordingPlayer,
} from './recordingPlayer';
import { durationText, timestampMark } from './recordings';

export const seekStepS = 5;

/** The line being played: the last one whose time has come. */
export function playingLine(lines: readonly { at: number }[], position: number): number {
  let found = -1;
  lines.forEach((l, i) => {
    if (l.at <= position) found = i;
  });
  return found;
}

function Player({ player }: { player: RecordingPlayer }) {
  const st = useStore(player.store);
  if (!st.loaded) return <p className="text-sm text-ink-3">Reading the audio</p>;
  if (st.chunks.length === 0) {
    return (
      <p className="text-sm text-ink-2">
        {st.live
          ? "Recording now. The audio plays once it's finished."
          : "The audio isn't kept any more. The transcript stays."}
      </p>
    );
  }
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    const to =
      e.key === 'ArrowLeft'
        ? st.position - seekStepS
        : e.key === 'ArrowRight'
          ? st.position + seekStepS
          : e.key === 'Home'
            ? 0
            : e.key === 'End'
              ? st.total
              : null;
    if (to === null) return;
    e.preventDefault();
    void player.seek(to);
  };
  return (
    <div
      role="group"
      aria-label="Recording audio"
      className="flex flex-col gap-1 rounded-md border border-line p-3"
    >
      <div className="flex items-center gap-3">
        <Button
          size="sm"
          variant="outline"
          onClick={() => (st.playing ? player.pause() : void player.play())}
        >
          {st.playing ? 'Pause' : 'Play'}
        </Button>
        <span className="num text-sm" data-testid="elapsed">
          {durationText(st.position)}
        </span>
        <input
          type="range"
          aria-label="Position in the recording"
          className="min-w-0 flex-1"
          min={0}
          max={Math.max(1, Math.round(st.total))}
          step={1}
          value={Math.round(st.position)}
          onKeyDown={onKey}
          onChange={(e) => void player.seek(Number(e.target.value))}
        />
        <span className="num text-sm text-ink-2">{durationText(st.total)}</span>
        {st.live ? <span className="text-sm text-ink-2">Still recording</span> : null}
      </div>
      {st.failed ? (
        <p role="alert" className="text-sm text-warn">
          This part could not be played.
        </p>
      ) : null}
    </div>
  );
}

export function RecordingView({
  content,
  services,
}: {
  content: string;
  services?: Partial<PlayerServices>;
}) {
  const note = parseRecordingNote(content);
  const id = note?.recording ?? null;
  const [player, setPlayer] = useState<RecordingPlayer | null>(null);
  useEffect(() => {
    if (!id) return;
    const p = createRecordingPlayer(id, services);
    setPlayer(p);
    void p.load();
    return () => {
      p.dispose();
      setPlayer(null);
    };
    // The services are fixed for a view; a new recording id makes a new player.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id]);
  const st = useStore(player?.store ?? idleStore);
  if (!note) return null;
  const playable = player !== null && st.chunks.length > 0;
  const marked = st.playing ? playingLine(note.lines, st.position) : -1;
  return (
    <div className="flex flex-col gap-4">
      {id ? (
        player ? (
          <Player player={player} />
        ) : null
      ) : (
        <p className="text-sm text-ink-2">No audio kept for this one. The transcript stays.</p>
      )}
      {note.summary ? (
        <section aria-label="Summary">
          <h3 className="font-semibold">Summary</h3>
          <MarkdownView content={note.summary} />
        </section>
      ) : null}
      <section aria-label="Transcript">
        <h3 className="font-semibold">Transcript</h3>
        {note.lines.length === 0 ? (
          <p className="text-sm text-ink-2">Nothing was transcribed.</p>
        ) : (
          <ol className="flex flex-col gap-1">
            {note.lines.map((l, i) => (
              <li
                key={i}
                aria-current={marked === i ? 'true' : undefined}
                className={cn('flex items-baseline gap-2', marked === i && 'bg-hover')}
              >
                <span className="num text-xs text-ink-3">{timestampMark(l.at)}</span>
                <span className="flex-1">{l.text}</span>
                {playable ? (
                  <Button
                    size="sm"
                    variant="ghost"
                    onClick={() => {
                      void player
                        .seek(l.at)
                        .then(() => (player.getState().playing ? undefined : player.play()));
                    }}
                  >
                    Play from here
                  </Button>
                ) : null}
              </li>
            ))}
          </ol>
        )}
      </section>
    </div>
  );
}

const idleStore = createStore<PlayerState>({
  loaded: false,
  chunks: [],
  live: false,
  playing: false,
  position: 0,
  total: 0,
  failed: false,
});
