import { invoke } from './ipc';

export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface LogicalSize {
  width: number;
  height: number;
}

/**
 * A window of the application, by label; the calling window when no label is given. Pages read
 * window state only: windows are shown, moved and hidden by the back end's commands.
 */
export class AppWindow {
  constructor(readonly label?: string) {}

  private call<T>(op: string, extra: Record<string, unknown> = {}): Promise<T> {
    const args = this.label ? { label: this.label, ...extra } : extra;
    return invoke<T>(`plugin:window|${op}`, args);
  }

  isVisible(): Promise<boolean> {
    return this.call('is_visible');
  }
  isFocused(): Promise<boolean> {
    return this.call('is_focused');
  }
  title(): Promise<string> {
    return this.call('title');
  }
  innerSize(): Promise<LogicalSize> {
    return this.call('inner_size');
  }
  outerPosition(): Promise<PhysicalPosition> {
    return this.call('outer_position');
  }
  isFullscreen(): Promise<boolean> {
    return this.call('is_fullscreen');
  }
  scaleFactor(): Promise<number> {
    return this.call('scale_factor');
  }
  startDragging(): Promise<void> {
    return this.call('start_dragging');
  }
}

export function getCurrentWindow(): AppWindow {
  return new AppWindow();
}
