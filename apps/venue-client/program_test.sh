#!/usr/bin/env bash
# venue-client as a program: --help, refusals of bad input with status 2, a failed sign-in and a
# lost server with status 1, then the demo's pair of clients against venue-server for a few
# seconds, each of which must sign in, see the other and hear its greeting.
#   program_test.sh <venue-client> <build folder>
set -uo pipefail
client=$1
build_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$client" --help) || fail "--help exited with $?"
[[ "$out" == "Usage: venue-client "* ]] || fail "--help printed: $out"

guid=000102030405060708090a0b0c0d0e0f
# Each refusal: status 2, nothing on stdout, one line on stderr naming the problem.
check_refusal() {
  local expected=$1
  shift
  local err rc
  err=$("$client" "$@" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "$* exited with $rc, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$*: more than one line: $err"
  [[ "$err" == *"$expected"* ]] || fail "$*: '$err' does not say '$expected'"
}
check_refusal "--guid takes 16 bytes" --guid 0g0102030405060708090a0b0c0d0e0f --key "$guid"
check_refusal "--key takes 16 bytes" --guid "$guid" --key 0001
check_refusal "--port takes a port number" --guid "$guid" --key "$guid" --port 70000
check_refusal "cannot use the CA file /nonexistent/root.pem" \
  --guid "$guid" --key "$guid" --tls --ca-file /nonexistent/root.pem
not_pem=$(mktemp)
echo "not a certificate" >"$not_pem"
check_refusal "cannot use the CA file $not_pem" --guid "$guid" --key "$guid" --tls --ca-file "$not_pem"
rm -f "$not_pem"

# Nothing listens on port 1 of the loopback: the sign-in fails and says so, with status 1.
out=$("$client" --port 1 --guid "$guid" --key "$guid" --seconds 30 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "a refused sign-in exited with $rc, not 1: $out"
[[ "$out" == *"sign-in failed"* ]] || fail "a refused sign-in did not say so: $out"

# A server that goes away under a client in its area: the client reports the loss and exits 1.
work=$(mktemp -d)
server_pid=""
client_pid=""
trap 'kill $server_pid $client_pid 2>/dev/null; rm -rf "$work"' EXIT
wait_for() { # file, pattern: true once the file holds the pattern (30 s at most)
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
echo "$guid:$guid:21:carol" >"$work/accounts"
"$build_dir/devserver/venue-server" --login-port 0 --accounts "$work/accounts" >"$work/server.log" 2>&1 &
server_pid=$!
if wait_for "$work/server.log" "^venue-server: login"; then
  port=$(sed -n 's/^venue-server: login 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/server.log")
  "$client" --port "$port" --guid "$guid" --key "$guid" --seconds 60 >"$work/client.log" 2>&1 &
  client_pid=$!
  if wait_for "$work/client.log" "entered area"; then
    kill -KILL "$server_pid"
    wait "$client_pid"
    rc=$?
    [ "$rc" -eq 1 ] || fail "a client that lost its server exited with $rc, not 1"
    grep -q "lost the .* connection" "$work/client.log" || fail "the loss was not reported: $(cat "$work/client.log")"
  else
    fail "the client did not enter the area: $(cat "$work/client.log")"
  fi
else
  fail "venue-server did not start: $(cat "$work/server.log")"
fi

"$here/../../scripts/demo" --no-build --build-dir "$build_dir" --seconds 8 || fail "the demo failed"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
