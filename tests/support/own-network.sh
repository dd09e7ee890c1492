#!/usr/bin/env bash
# Runs a command in a network of its own, loopback only, so that the program's
# fixed ports (8080, 8081, 8000) never meet those of another program or of
# another test run on this machine. The X and JACK servers are reached through
# their sockets in the file system, which every network shares. Where no
# network can be made (not root, or no `ip` to bring its loopback up), the
# command runs as it is.
if command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  exec unshare --net bash -c 'ip link set lo up && exec "$@"' own-network "$@"
fi
exec "$@"
