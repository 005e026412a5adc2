import { render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { AuraBackground } from './AuraBackground';

afterEach(() => vi.restoreAllMocks());

const host = () => document.querySelector<HTMLElement>('[data-vessa-aura]');

describe('AuraBackground', () => {
  test('without a WebGL context it shows the still gradient with its masks', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    localStorage.setItem('lumora-atmosphere', 'forest');
    render(<AuraBackground left={220} right={440} inset={12} home />);
    await waitFor(() => expect(host()).toHaveAttribute('data-mode', 'css'));
    expect(host()).toHaveAttribute('data-hue', 'forest');
    expect(host()).toHaveAttribute('data-home');
    expect(host()!.style.right).toBe('12px');
    expect(host()!.querySelector('canvas')).toBeNull();
    const body = host()!.querySelector<HTMLElement>('.vessa-aura-body')!;
    expect(body.style.backgroundImage.match(/radial-gradient/g)).toHaveLength(5);
    expect(body.style.maskImage).toContain(
      'linear-gradient(to right, rgba(0, 0, 0, 0.900) 0.0px, rgba(0, 0, 0, 0.800) 99.0px',
    );
    expect(host()!.querySelector('.grain-layer')).not.toBeNull();
  });

  test('the atmosphere "off" shows no aura at all', () => {
    localStorage.setItem('lumora-atmosphere', 'off');
    render(<AuraBackground />);
    expect(host()).toBeNull();
  });
});
