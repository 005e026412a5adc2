import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from 'react';
import type { ReactNode } from 'react';
import { useMediaQuery } from '../ui/media';
import {
  applyThemeAttribute,
  darkSchemeQuery,
  defaultAtmosphere,
  loadAtmosphere,
  loadTheme,
  readStoredAtmosphere,
  readStoredTheme,
  rememberAtmosphereLocally,
  rememberThemeLocally,
  saveAtmosphere,
  saveTheme,
  type Atmosphere,
  type ResolvedTheme,
  type Theme,
} from './appearance';

export interface ThemeContextValue {
  theme: Theme;
  resolved: ResolvedTheme;
  setTheme: (theme: Theme) => void;
}

export const ThemeContext = createContext<ThemeContextValue | null>(null);

export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [theme, setChoice] = useState<Theme>(() => readStoredTheme() ?? 'system');
  const systemDark = useMediaQuery(darkSchemeQuery);
  // A choice made while the store is still being read wins over what the store answers.
  const chosen = useRef(false);

  useEffect(() => {
    let live = true;
    void loadTheme().then((stored) => {
      if (!live || chosen.current || !stored) return;
      rememberThemeLocally(stored);
      setChoice(stored);
    });
    return () => {
      live = false;
    };
  }, []);

  useLayoutEffect(() => applyThemeAttribute(theme), [theme]);

  const setTheme = useCallback((next: Theme) => {
    chosen.current = true;
    applyThemeAttribute(next);
    setChoice(next);
    void saveTheme(next);
  }, []);

  const value = useMemo<ThemeContextValue>(
    () => ({ theme, resolved: theme === 'system' ? (systemDark ? 'dark' : 'light') : theme, setTheme }),
    [theme, systemDark, setTheme],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme must be used inside ThemeProvider');
  return value;
}

export interface AtmosphereContextValue {
  atmosphere: Atmosphere;
  setAtmosphere: (atmosphere: Atmosphere) => Promise<void>;
}

export const AtmosphereContext = createContext<AtmosphereContextValue | null>(null);

export function AtmosphereProvider({ children }: { children?: ReactNode }) {
  const [atmosphere, setState] = useState<Atmosphere>(() => readStoredAtmosphere() ?? defaultAtmosphere);
  const chosen = useRef(false);
  const shown = useRef(atmosphere);
  shown.current = atmosphere;

  useEffect(() => {
    let live = true;
    void loadAtmosphere().then((stored) => {
      if (!live || chosen.current || !stored) return;
      rememberAtmosphereLocally(stored);
      setState(stored);
    });
    return () => {
      live = false;
    };
  }, []);

  // A choice the store would not take is taken back, so the caller can say nothing changed.
  const setAtmosphere = useCallback(async (next: Atmosphere) => {
    const before = shown.current;
    chosen.current = true;
    setState(next);
    try {
      await saveAtmosphere(next);
    } catch (error) {
      setState(before);
      rememberAtmosphereLocally(before);
      throw error;
    }
  }, []);

  const value = useMemo(() => ({ atmosphere, setAtmosphere }), [atmosphere, setAtmosphere]);
  return <AtmosphereContext.Provider value={value}>{children}</AtmosphereContext.Provider>;
}

const ignore = async () => {};

/** The atmosphere; outside a provider the stored one, with a setter that does nothing. */
export function useAtmosphere(): AtmosphereContextValue {
  const value = useContext(AtmosphereContext);
  const [fallback] = useState<AtmosphereContextValue>(() => ({
    atmosphere: readStoredAtmosphere() ?? defaultAtmosphere,
    setAtmosphere: ignore,
  }));
  return value ?? fallback;
}
