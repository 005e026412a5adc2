export * from './fakeBridge';
export * from './media';
export * from './observers';
export * from './fakeStore';
export * from './timeZone';
