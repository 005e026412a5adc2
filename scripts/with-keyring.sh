#!/usr/bin/env bash
# Runs a command against a throw-away Secret Service: a private session bus with its own
# gnome-keyring, whose default collection is the daemon's in-memory session collection (unlocked,
# never asking for a password), and whose folders are temporary, so that no real keyring is
# read or written.
#   scripts/with-keyring.sh <command> [args...]
set -euo pipefail

if [[ ${1:-} == --inside ]]; then
  shift
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1
  gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.SetAlias default \
    /org/freedesktop/secrets/collection/session >/dev/null
  exec "$@"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/lumora-keyring.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache" "$tmp/run"
chmod 700 "$tmp/run"
status=0
HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache \
  XDG_RUNTIME_DIR=$tmp/run dbus-run-session -- "$0" --inside "$@" || status=$?
exit "$status"
