#!/usr/bin/env bash
# Writes the live-link voice messages of data/symbols/sounds with espeak-ng
# (apt-get install espeak-ng): one English (_uk) and one Spanish (_es) file
# per event. The files are shipped; run this only to change a text.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=data/symbols/sounds
mkdir -p "$dir"
habla() {  # base, english, spanish
  espeak-ng -v en-gb -s 150 -w "$dir/$1_uk.wav" "$2"
  espeak-ng -v es -s 150 -w "$dir/$1_es.wav" "$3"
}
habla posokgps "GPS position valid" "Posición GPS válida"
habla conngps "GPS connected" "GPS conectado"
habla discgps "GPS disconnected" "GPS desconectado"
habla noposgps "GPS position lost" "Posición GPS perdida"
habla errorgps "GPS error" "Error en el GPS"
