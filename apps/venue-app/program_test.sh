#!/usr/bin/env bash
# venue-app as a program: --help, refusals of bad input with status 2, then against venue-server
# (TLS, the account service, a content folder): a token the service does not know and a declined
# download, each ending with status 1 after its error code.
#   program_test.sh <venue-app> <build folder>
set -uo pipefail
app=$1
build_dir=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$app" --help) || fail "--help exited with $?"
[[ "$out" == "Usage: venue-app "* ]] || fail "--help printed: $out"

# Each refusal: status 2, nothing on stdout, one line on stderr naming the problem.
check_refusal() {
  local expected=$1
  shift
  local err rc
  err=$("$app" "$@" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" -eq 2 ] || fail "$* exited with $rc, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$*: more than one line: $err"
  [[ "$err" == *"$expected"* ]] || fail "$*: '$err' does not say '$expected'"
}
check_refusal "unknown option --bogus" --bogus
check_refusal "no --hosts given" --local-account
check_refusal "give one of" --hosts /nonexistent/hosts.json
check_refusal "cannot read the host settings /nonexistent/hosts.json" \
  --hosts /nonexistent/hosts.json --local-account

work=$(mktemp -d)
server_pid=""
trap 'kill $server_pid 2>/dev/null; rm -rf "$work"' EXIT
umask 077
hex_of() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
iv=000102030405060708090a0b0c0d0e0f
echo "$(hex_of 0123456789abcdef):$(hex_of fedcba9876543210):21:carol" >"$work/accounts"
echo "21:known:$iv" >"$work/tokens"
head -c 32 /dev/urandom | base64 >"$work/common.key"
mkdir -p "$work/content/bundles"
head -c 1000 /dev/urandom >"$work/content/bundles/essentials"
"$build_dir/devserver/venue-server" --login-port 0 --tls --root-pem "$work/root.pem" \
  --accounts "$work/accounts" --web-port 0 --account-tokens "$work/tokens" \
  --common-key-file "$work/common.key" --content "$work/content" >"$work/server.log" 2>&1 &
server_pid=$!
ready=""
for _ in $(seq 300); do
  ready=$(sed -n 's/^venue-server: login 127\.0\.0\.1:\([0-9]*\),.* web \([0-9]*\).*/\1 \2/p' \
    "$work/server.log" 2>/dev/null)
  [ -n "$ready" ] && break
  sleep 0.1
done
if [ -z "$ready" ]; then
  fail "venue-server did not start: $(cat "$work/server.log")"
else
  read -r port web_port <<<"$ready"
  web="localhost:$web_port"
  cat >"$work/hosts.json" <<HOSTS
{"entries": [{"name": "test", "overridableSettings": {
   "accountServerHostApi": "$web", "accountServerHostBrowser": "$web",
   "accountServerHostWebView": "$web",
   "gameServerHost": {"address": "127.0.0.1", "port": $port, "useSsl": true, "defaultAreaId": 1,
                      "hostDomainFormat": ""},
   "resourceHost": "$web"}}],
 "loginUrlWebView": [{"language": "ja", "url": "https://$web/login/webview"}],
 "contentCatalog": {"Essentials": [{"name": "essentials", "hash": "v1", "size": 1000,
                                    "url": "https://{resource_host}/bundles/essentials"}]}}
HOSTS
  # The token of the login page: Base64 of {"token", "iv"}.
  token_of() {
    printf '{"token":"%s","iv":"AAECAwQFBgcICQoLDA0ODw=="}' "$1" | base64 -w0
  }
  run_app() { # name, token text, extra options...
    local name=$1 text=$2
    shift 2
    token_of "$text" >"$work/$name.token"
    "$app" --hosts "$work/hosts.json" --ca-file "$work/root.pem" \
      --common-key-file "$work/common.key" --token-file "$work/$name.token" \
      --data-dir "$work/$name-data" --seconds 4 "$@" >"$work/$name.log" 2>&1
  }

  run_app unknown nobody
  rc=$?
  [ "$rc" -eq 1 ] || fail "an unknown token exited with $rc, not 1"
  grep -q "window OkDialog: .*0-0002-00103" "$work/unknown.log" ||
    fail "an unknown token did not show 0-0002-00103: $(cat "$work/unknown.log")"

  run_app declined known --decline
  rc=$?
  [ "$rc" -eq 1 ] || fail "a declined download exited with $rc, not 1"
  grep -q "window DownloadConfirmationDialog: .* -> no" "$work/declined.log" ||
    fail "the download was not offered and declined: $(cat "$work/declined.log")"
  grep -q "window OkDialog: .*0-0002-00105" "$work/declined.log" ||
    fail "a declined download did not show 0-0002-00105: $(cat "$work/declined.log")"
  if grep -qF -e "$(token_of known)" -e "$(token_of nobody)" "$work"/*.log; then
    fail "a token was printed"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
