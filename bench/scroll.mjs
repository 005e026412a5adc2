// Scrolls the page column (or the document) a step each frame for `ms` and answers the frames
// drawn per second; bouncing at either end, so a short list scrolls as long as a long one.
export const scrollScript = (ms) => `
  const root = document.querySelector('[data-slot=page-column]') ?? document.scrollingElement;
  root.scrollTop = 0;
  await new Promise((r) => requestAnimationFrame(r));
  const start = performance.now();
  let frames = 0;
  let dir = 1;
  while (performance.now() - start < ${ms}) {
    await new Promise((r) => requestAnimationFrame(r));
    frames++;
    if (root.scrollTop + root.clientHeight >= root.scrollHeight - 2) dir = -1;
    if (root.scrollTop <= 0) dir = 1;
    root.scrollTop += 40 * dir;
  }
  return frames / ((performance.now() - start) / 1000);
`;
