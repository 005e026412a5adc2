// Films embedded in plain markup: every element with `data-walkthrough` gets a player once.
import { WalkthroughPlayer } from './player';

export function mountWalkthroughs(root: ParentNode = document): void {
  for (const el of root.querySelectorAll<HTMLElement>('[data-walkthrough]:not([data-wt-mounted])')) {
    el.setAttribute('data-wt-mounted', '');
    WalkthroughPlayer(el, {
      flow: el.getAttribute('data-walkthrough'),
      autoPlay: el.hasAttribute('data-autoplay'),
      loop: el.hasAttribute('data-loop'),
    });
  }
}

if (typeof document !== 'undefined') {
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', () => mountWalkthroughs(), { once: true });
  else mountWalkthroughs();
}
