#!/usr/bin/env bash
# Starts the service on a local port with test keys, for trying Sonorift against it:
#   tools/run-service.sh [build dir] [port]
# Made once in <build>/service-local/ and kept: a random 23-character signing key, a
# MusicKit-style P-256 test key (tokens signed with it are not accepted by the real
# catalogue), an Ed25519 key that signs the update-check replies, and a package folder
# holding the system's yt-dlp.
set -euo pipefail
build=${1:-build}
port=${2:-8787}
cmake --build "$build" --target sonorift-service >/dev/null
home="$build/service-local"
mkdir -p "$home/packages"
umask 077
if [ ! -s "$home/signing.key" ]; then
    # 23 characters from a URL-safe alphabet, as the application's key is.
    openssl rand -base64 48 | tr -dc 'A-Za-z0-9' | head -c 23 >"$home/signing.key"
fi
if [ ! -s "$home/AuthKey_TEST.p8" ]; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$home/AuthKey_TEST.p8" 2>/dev/null
fi
if [ ! -s "$home/update-signing.pem" ]; then
    openssl genpkey -algorithm ed25519 -out "$home/update-signing.pem" 2>/dev/null
fi
# The form the application's setting takes: base64 of the raw 32-byte public key.
update_public_key=$(openssl pkey -in "$home/update-signing.pem" -pubout -outform DER | tail -c 32 | base64)
if [ -z "$(ls -A "$home/packages")" ] && command -v yt-dlp >/dev/null; then
    cp "$(command -v yt-dlp)" "$home/packages/yt-dlp"
    chmod 700 "$home/packages/yt-dlp"
fi
cat >"$home/service.conf" <<CONF
listen_address = 127.0.0.1
port = $port
signing_key_file = $home/signing.key
musickit_key_file = $home/AuthKey_TEST.p8
musickit_key_id = TESTKEY001
musickit_team_id = TESTTEAM01
update_signing_key_file = $home/update-signing.pem
package_dir = $home/packages
CONF

cat <<INFO
Sonorift service on http://127.0.0.1:$port (Ctrl-C stops it). Point Sonorift at it with:

  SONORIFT_TOKEN_ENDPOINT_URL=http://127.0.0.1:$port/api/apple_token.php \\
  SONORIFT_UPDATE_CHECK_URL=http://127.0.0.1:$port/api/ytdlp_check.php \\
  SONORIFT_UPDATE_PUBLIC_KEY=$update_public_key \\
  SONORIFT_REQUEST_SIGNING_KEY="\$(cat $home/signing.key)" $build/app/sonorift

INFO
exec "$build/service/sonorift-service" --config "$home/service.conf"
