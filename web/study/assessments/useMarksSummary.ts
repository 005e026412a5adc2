import { useHeldView } from '../../notifications/digestStore';
import type { ZazValue } from '../data/ZazProvider';
import { marksSummary, unitsByFigure, type MarksSummary } from './marks';

/** The semester's average and the degree's WAM with held marks left out, as Today and the marks glance read them. */
export function useMarksSummary(data: ZazValue): MarksSummary {
  const view = useHeldView(data.units, data.assessments);
  return marksSummary(
    unitsByFigure(view.units, view.assessments),
    data.past.flatMap((p) =>
      typeof p.mark === 'number' && typeof p.credit === 'number'
        ? [{ mark: p.mark, credit: p.credit, term: p.term, name: p.name }]
        : [],
    ),
  );
}
