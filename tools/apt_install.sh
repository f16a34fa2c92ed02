#!/usr/bin/env bash
# apt_install.sh NAME PACKAGE...: installs those of the Debian packages that are not installed
# yet, quietly, saying which under NAME. Idempotent: silent when all are present.
set -euo pipefail
name=${1:?usage: apt_install.sh NAME PACKAGE...}
shift

missing=()
for p in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "$name: installing ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
