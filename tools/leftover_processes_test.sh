#!/usr/bin/env bash
# Checks tools/leftover_processes.sh on processes of its own: one with the
# mark that stays is named, ended and fails the run; one that ends within the
# wait, and one of another run (another mark), do not count.
set -uo pipefail
dir=$(cd "$(dirname "$0")" && pwd)
fallos=0
falla() {
  echo "leftover_processes_test: FAIL: $*"
  fallos=$((fallos + 1))
}
marca=test-$$-$RANDOM
otra=other-$$-$RANDOM
SENDERIX_TEST_RUN=$marca sleep 120 &
queda=$!
SENDERIX_TEST_RUN=$marca sleep 1 &
breve=$!
SENDERIX_TEST_RUN=$otra sleep 120 &
ajena=$!
trap 'kill $queda $breve $ajena 2>/dev/null' EXIT

vivo() {  # pid: running, not ended and waiting to be reaped
  case $(ps -o stat= -p "$1") in '' | Z*) return 1 ;; esac
}
# The shell's own notice of the kill is not the check's output.
{
  salida=$("$dir/leftover_processes.sh" "$marca" 2)
  estado=$?
  for ((i = 0; i < 20; i++)); do vivo $queda || break; sleep 0.1; done
  vivo $queda || wait $queda
} 2>/dev/null
[ $estado -eq 1 ] || falla "a process left behind did not fail the run"
grep -E "^  $queda sleep 120 " <<<"$salida" >/dev/null || falla "the process left behind is not named: $salida"
grep -E "^  ($breve|$ajena) " <<<"$salida" >/dev/null && falla "a process that ended or of another run is named: $salida"
vivo $queda && falla "the process left behind was not ended"
vivo $ajena || falla "the process of another run was ended"
"$dir/leftover_processes.sh" "$marca" 1 >/dev/null || falla "a run with nothing left behind failed"
{ kill $ajena $queda; wait; } 2>/dev/null
[ $fallos -eq 0 ] && echo "leftover_processes_test: all checks passed"
exit $((fallos != 0))
