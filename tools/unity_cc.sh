#!/usr/bin/env bash
# Compiler launcher of the targets built in unity units (cmake/Senderix.cmake).
#
# Compiles as asked. When a unity unit fails, its files are compiled one by one
# and their objects joined (ld -r) into the unit's object: a clash between two
# files that only meet in one unit (two helpers of one name in anonymous
# namespaces, after a merge brought a new file in) then costs time, not the build.
# The clash is reported so that somebody renames the helper or names the file in
# the folder's NO_UNITY list. A real error still fails, with the compiler's own
# message for the file that holds it.
set -uo pipefail

args=("$@")
out="" dep="" src="" src_i=-1 out_i=-1 dep_i=-1
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out_i=$((i + 1)); out="${args[i + 1]:-}" ;;
    -MF) dep_i=$((i + 1)); dep="${args[i + 1]:-}" ;;
    -c) src_i=$((i + 1)); src="${args[i + 1]:-}" ;;
  esac
done

if [[ "$src" != *Unity/unity_*.c* || $out_i -lt 0 ]]; then
  exec "$@"
fi

errores=$(mktemp)
trap 'rm -f "$errores"' EXIT
if "$@" 2>"$errores"; then
  cat "$errores" >&2
  exit 0
fi

mapfile -t fuentes < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
if [[ ${#fuentes[@]} -lt 2 ]]; then
  cat "$errores" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$errores"' EXIT
objetos=()
deps=("$src")
for ((k = 0; k < ${#fuentes[@]}; k++)); do
  f="${fuentes[k]}"
  uno=("${args[@]}")
  uno[out_i]="$tmp/$k.o"
  uno[src_i]="$f"
  if [[ $dep_i -ge 0 ]]; then uno[dep_i]="$tmp/$k.d"; fi
  if ! "${uno[@]}"; then
    exit 1  # a real error: the compiler has said where
  fi
  objetos+=("$tmp/$k.o")
  if [[ -f "$tmp/$k.d" ]]; then
    # The prerequisites of the rule, one per line, without the target.
    while IFS= read -r d; do deps+=("$d"); done < <(
      sed -e ':a' -e '/\\$/N; s/\\\n/ /; ta' "$tmp/$k.d" | sed -e 's/^[^:]*: *//' |
        tr -s ' ' '\n' | sed '/^$/d')
  fi
done

ld -r -o "$out" "${objetos[@]}" || exit 1
if [[ -n "$dep" ]]; then
  { printf '%s:' "$out"; printf ' \\\n  %s' "${deps[@]}"; printf '\n'; } >"$dep"
fi
primera=$(grep -m1 'error:' "$errores")
echo "unity_cc: warning: the files of $(basename "$src") clash when compiled together" \
  "(${primera:-see above}); compiled one by one. Rename the clashing helper or list" \
  "the file in its folder's NO_UNITY." >&2
exit 0
