# Shared by run.sh and test.sh.
set -euo pipefail
TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# Installs the Debian packages listed in scripts/packages.d/*.txt that are missing.
ensure_packages() {
  local wanted=() missing=()
  mapfile -t wanted < <(cat "$TOP"/scripts/packages.d/*.txt | sed 's/#.*//' | awk 'NF {print $1}' | sort -u)
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$TOP" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
}
