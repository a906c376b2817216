#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program need.
# Checks first and only runs apt-get when something is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev
  qt6-webengine-dev  # the web navigator (Qt WebEngine)
  libcrypto++-dev zlib1g-dev libminizip-dev
  libjpeg62-turbo-dev libpng-dev libopenjp2-7-dev
  libcurl4-openssl-dev libsqlite3-dev libusb-1.0-0-dev
  mdbtools-dev  # libmdb: reads the Jet (Access) catalogue of downloadable maps
  libegl-dev mold ccache xvfb xauth socat
  lld  # the linker (CMakeLists.txt says why; mold otherwise)
  xdotool  # the start-up test that works the main menu from the keyboard (skipped without it)
  libpulse-dev  # sound output (PulseAudio simple API)
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev  # video capture and playback (GStreamer, appsink/appsrc)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good  # run time: v4l2src, pulsesrc, avidemux, jpegdec, the test sources
  libglu1-mesa-dev  # GLU of the OpenGL drawing context
  libtiff-dev libgeotiff-dev  # GeoTIFF elevation files
  gdal-bin  # cross-checks of the elevation readers (tests skip without it)
  libopenjp2-tools  # opj_compress and opj_decompress: JPEG 2000 files of another writer and reader (tests skip without them)
  poppler-utils  # pdftotext reads back the printed memo (the test skips without it)
  tesseract-ocr tesseract-ocr-eng  # reads the dialogs' texts in the start-up check's screenshots (not read without it)
  gpsbabel  # reads back our GPX, KML and IGC files and talks to the simulated Garmin (tests skip without it)
  proj-bin  # PROJ's invproj: the reference of the map corner test (skipped without it)
  xdotool  # the mouse of the start-up test on a virtual screen (skipped without it)
  imagemagick  # import and convert: the start-up tests' screenshots (skipped without it)
  python3-pil python3-numpy  # the start-up checks' pixel questions on their screenshots (tools/smoke/pixels.py)
  python3-pyftpdlib  # the FTP server of the upload tests (skipped without it)
  python3-tk  # holds the clipboard text that the properties start-up check pastes (skipped without it)
  sqlite3  # reads and writes the logbook databases in tests and the start-up check (skipped without it)
  mdbtools  # imports the Jet (Access) logbooks of older versions
  libimage-exiftool-perl exiv2  # write the EXIF fixtures and read back the photos written here (tests skip without them)
  qt6-svg-dev  # the graph frame's SVG export (built without it when missing)
  qt6-translations-l10n  # Qt's own dialogs in the program's language (English without it)
  librsvg2-bin  # rsvg-convert reads back the graph's SVG (the test skips without it)
  clang libclang-rt-14-dev  # the fuzzing harnesses (tools/fuzz.sh): clang, its sanitizers and libFuzzer
)

# One query for all of them: CI calls this three times, and a query a package
# (90 processes) held up the start of a loaded two-core machine for seconds.
declare -A installed=()
while read -r p estado; do
  [ "$estado" != "install ok installed" ] || installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
