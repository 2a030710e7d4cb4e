# The checks' common words for the desktop scripts (sourced): a named check that counts towards
# the script's result, and waiting for a positive sign.

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

# Runs a check until it holds, for at most three times $1 tenths of a second: a machine busy with
# other work can take seconds for one screenshot, and a check that holds returns at once.
wait_until() {
  local end=$((SECONDS + ($1 * 3 + 9) / 10)); shift
  while :; do
    eval "$1" && return 0
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}
