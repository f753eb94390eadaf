#!/bin/sh
# Runs a test program in a network namespace of its own with only loopback
# (up), where that is possible (root): the probe helpers it starts then count
# against no other helper of the same user on this machine (each user has a
# few helper slots per network namespace), and whatever they send reaches
# loopback alone. Elsewhere it runs the program as it is.
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
