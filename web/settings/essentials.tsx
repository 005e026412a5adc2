// The essentials bar of the Settings page, drawn from the study view.
import { essentialNames, essentialStatuses } from '../study/data/essentials';
import { EssentialsBar } from '../ui/essentialsBar';
import { useSettingsStudyView } from './studyView';

export function ConnectionsStatusList() {
  const view = useSettingsStudyView();
  return <EssentialsBar statuses={essentialStatuses(view)} names={essentialNames} />;
}
