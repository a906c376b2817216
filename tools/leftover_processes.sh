#!/usr/bin/env bash
# Fails naming the processes that carry the given mark in their environment
# (SENDERIX_TEST_RUN=mark, which ./test.sh gives CTest and so every process a
# test starts) and are still running, once those that are ending have had up
# to `seconds` (10) to go; then ends them. Processes of other runs on the same
# machine carry another mark, or none, and are not counted.
#
#   tools/leftover_processes.sh mark [seconds]
set -uo pipefail
marca=SENDERIX_TEST_RUN=$1
espera=${2:-10}

# "pid command line" of each process with the mark; one grep reads them all
# (an environment is NUL-separated; those of other users cannot be read).
# A process that has ended and waits to be reaped has no command line left.
con_marca() {
  local f p orden
  for f in $(grep -lzxF -- "$marca" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}
    p=${p%/environ}
    [ "$p" = $$ ] && continue
    orden=$({ tr '\0' ' ' <"/proc/$p/cmdline"; } 2>/dev/null | cut -c1-300)
    [ -n "$orden" ] && echo "$p $orden"
  done
}

for ((i = 0; i <= espera * 2; i++)); do
  quedan=$(con_marca)
  [ -z "$quedan" ] && exit 0
  [ $i -lt $((espera * 2)) ] && sleep 0.5
done
echo "Processes started by this test run are still running after it:"
sed 's/^/  /' <<<"$quedan"
while read -r p _; do kill -KILL "$p" 2>/dev/null; done <<<"$quedan"
exit 1
