// A link into a page of the app, shown only while that page is built: nothing leads to the
// fallback route. `plain` keeps the words, unlinked, where they say something on their own.
import type { ReactNode } from 'react';
import { Link, type LinkProps } from 'react-router';
import { useHasPage } from './registry';

export function PageLink({ to, plain = false, ...props }: LinkProps & { to: string; plain?: boolean }) {
  const hasPage = useHasPage();
  if (hasPage(to)) return <Link to={to} {...props} />;
  return plain ? <span className={props.className}>{props.children as ReactNode}</span> : null;
}
