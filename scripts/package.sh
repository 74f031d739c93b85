#!/usr/bin/env bash
# Builds the release build and the Debian package from it, and prints the package's path.
#   bash scripts/package.sh
# Install it with `sudo apt install ./build/release/vok_<version>_<arch>.deb` (apt fetches the
# libraries it depends on), remove it with `sudo apt remove vok`.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
for tool in cmake cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package: $tool is missing (bash scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

cmake --preset release >/dev/null
cmake --build build/release -j"$jobs"
(cd build/release && cpack -G DEB >cpack.log 2>&1) || {
  cat build/release/cpack.log >&2
  echo "package: cpack failed" >&2
  exit 1
}
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' build/release/cpack.log | tail -n 1)
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  cat build/release/cpack.log >&2
  echo "package: cpack named no package" >&2
  exit 1
fi
echo "$deb"
