#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
# Idempotent: packages already present are skipped by apt itself.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  unixodbc unixodbc-dev libsqliteodbc odbc-mariadb tdsodbc
  mariadb-server mariadb-client
  zlib1g-dev libminizip-dev libpugixml-dev libxml2-dev libgsf-1-dev libfreexl-dev
  xvfb xauth x11-apps imagemagick
  python3 python3-aiosmtpd python3-openpyxl python3-xlrd python3-olefile
  attr inotify-tools rsync time procps desktop-file-utils
  libgmime-3.0-dev qt6-translations-l10n python3-stdnum libblkid-dev p7zip-full
  dpkg-dev desktop-file-utils groff-base man-db
  qt6-pdf-dev fonts-dejavu-core poppler-utils
  file lintian devscripts libqt6svg6 shared-mime-info libglib2.0-bin
  util-linux mount iproute2
  libacl1-dev acl fusefat dosfstools
  universal-ctags
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
echo "setup: installed ${#missing[@]} package(s)"
