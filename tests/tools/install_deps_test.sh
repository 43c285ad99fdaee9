#!/usr/bin/env bash
# tools/install-deps waits while another process holds a lock on the package manager's files,
# saying so, and gives up after TALLIVO_DEPS_LOCK_WAIT seconds. No package manager runs: the wait
# is run alone, against a lock file of the test's own.
# usage: install_deps_test.sh path/to/tools/install-deps
set -uo pipefail
script=$1
work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Sourced, the script would install everything where it has no such function.
grep -q '^wait_for_package_locks()' "$script" ||
  fail "$script has no wait for the package manager's locks"
# shellcheck source=/dev/null
source "$script"
set +e

lock=$work/lock
: >"$lock"
hold() {
  (
    exec 9>"$lock"
    flock 9
    exec sleep 600
  ) &
  holder=$!
  until ! flock -n "$lock" true; do sleep 0.05; done
}

# Nothing held (or no such file): no wait, nothing said.
out=$(wait_for_package_locks "$lock" "$work/missing" 2>&1) || fail "a free lock failed: $out"
[ -z "$out" ] || fail "a free lock said: $out"

# Not a number of seconds: a clear error.
out=$(TALLIVO_DEPS_LOCK_WAIT=soon wait_for_package_locks "$lock" 2>&1)
[ $? -eq 2 ] || fail "TALLIVO_DEPS_LOCK_WAIT=soon was taken"
grep -q 'must be a number of seconds' <<<"$out" || fail "no word on a bad limit: $out"

# Held past the limit: it says it waits, then gives up.
hold
out=$(TALLIVO_DEPS_LOCK_WAIT=1 wait_for_package_locks "$work/missing" "$lock" 2>&1)
[ $? -eq 1 ] || fail "a lock held past the limit did not fail: $out"
grep -q "holds $lock (process [0-9]*.*); waiting up to 1 s" <<<"$out" ||
  fail "the wait was not announced: $out"
grep -q "still held after 1 s" <<<"$out" || fail "giving up was not explained: $out"

# Let go during the wait: the wait ends, and so says.
TALLIVO_DEPS_LOCK_WAIT=120 wait_for_package_locks "$lock" >"$work/out" 2>&1 &
waiter=$!
until grep -q 'waiting up to 120 s' "$work/out"; do
  kill -0 "$waiter" 2>/dev/null || fail "the wait ended while the lock was held: $(cat "$work/out")"
  sleep 0.05
done
kill "$holder"
wait "$holder" 2>/dev/null
holder=
wait "$waiter" || fail "the wait failed once the lock was let go: $(cat "$work/out")"
grep -q 'free again' "$work/out" || fail "the end of the wait was not told: $(cat "$work/out")"
echo "install-deps waits for the package manager's locks"
