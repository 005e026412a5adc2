export * from './universities';
export { UniversityPicker, useUniversity, pickerCards } from './UniversityPicker';
