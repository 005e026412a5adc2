// The page paints its static first screen before any of the app's code is fetched or run: a
// long script, or a style sheet it adds, would otherwise hold that paint back. A window that
// draws no frames (hidden at launch) starts the app after a short wait instead.
let started = false;
const start = () => {
  if (started) return;
  started = true;
  void import('./bootstrap').then((m) => m.bootstrap());
};
requestAnimationFrame(() => setTimeout(start, 0));
setTimeout(start, 100);

export {};
