export * from '../study/terms/universities';
export { UniversityPicker, useUniversity, pickerCards } from './UniversityPicker';
export * from './setup';
export * from './setupStore';
export { useSetupWizard } from './useSetupWizard';
export { SetupWizard } from './SetupWizard';
export { wizardFeature } from './feature';
export { tourAtFinish, type TourAtFinish } from './tourAtFinish';
