// The AI provider commands on a fake bridge, over a keychain in memory.
import { providerIds, type ProviderId } from '../assistant/providers';
import { installFakeBridge } from './fakeBridge';

/** The provider accepts only `good` keys (by default "sk-good"). */
export function fakeProviders(
  opts: { good?: string[]; unreachable?: boolean; keychainFails?: boolean } = {},
) {
  const keys = new Map<ProviderId, string>();
  let selected: ProviderId | null = null;
  const good = new Set(opts.good ?? ['sk-good']);
  const status = () => {
    const active = selected && keys.has(selected) ? selected : (providerIds.find((p) => keys.has(p)) ?? null);
    return {
      active,
      selected,
      providers: providerIds.map((id) => ({ id, hasKey: keys.has(id), model: null })),
    };
  };
  const bridge = installFakeBridge({
    ai_providers_status: () => status(),
    ai_key_set: (a) => {
      const { provider, key } = a as { provider: ProviderId; key: string };
      if (opts.keychainFails) throw new Error("Couldn't access platform secure storage");
      keys.set(provider, key.trim());
      selected ??= provider;
      return status();
    },
    ai_key_clear: (a) => {
      keys.delete((a as { provider: ProviderId }).provider);
      return status();
    },
    ai_provider_select: (a) => {
      selected = (a as { provider: ProviderId }).provider;
      return status();
    },
    ai_key_check: (a) => {
      const { provider, key } = a as { provider: ProviderId; key?: string };
      const tried = key ?? keys.get(provider);
      if (tried === undefined) return { ok: false, detail: 'no_key', models: [] };
      if (opts.unreachable) return { ok: false, detail: 'unreachable', models: [] };
      return good.has(tried)
        ? { ok: true, models: ['claude-opus-5', 'claude-sonnet-5'] }
        : { ok: false, detail: 'rejected', models: [] };
    },
  });
  return { bridge, keys, status };
}
