// The band contexts live with the frame, which provides them; pages may reach them from here too.
export {
  OnBandContext,
  OwnBandContext,
  PageBandSwitchContext,
  onBandClass,
  useOnBand,
  useOwnBand,
} from '../shell/band/bandContexts';
