#!/usr/bin/env bash
# Starts the silent portal (silent_portal.py) and, once it listens, runs the rest of the command
# line in its place (exec: the command keeps this script's pid), in the same network.
#   after_silent_portal.sh PORT LOG PIDFILE own|shared COMMAND...
# own: the network is a new one of unshare -n, whose loopback starts down. The portal's pid goes
# to PIDFILE, its errors to LOG.err. Ends with 3 when the loopback does not come up, 4 when the
# portal never listened.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
port=$1 log=$2 pidfile=$3 network=$4
shift 4
source "$here/checks.sh"
[ "$network" = own ] && { ip link set lo up || exit 3; }
python3 "$here/silent_portal.py" "$port" "$log" 2>"$log.err" &
server=$!
echo "$server" >"$pidfile"
wait_until 100 'grep -q LISTENING "$log" || ended $server'
grep -q LISTENING "$log" || exit 4
exec "$@"
