#!/usr/bin/env bash
# Starts the real program in English with nothing loaded on a virtual screen,
# as a newcomer does, and looks for a way to open a file: the File menu
# (clicked in the menu bar, found by tesseract) must list the open commands
# of each kind first, "Open track..." at the top with Ctrl+O beside it; and
# Ctrl+O pressed on the main window must show the open dialog for tracks
# (its title "Open track..."), which Escape closes. Builds nothing; skipped
# (exit 0) without xvfb-run, xdotool, ImageMagick or tesseract.
#
#   tools/smoke/abrir_ctrl_o.sh path/to/senderix [out_dir]
#
# The screenshots and the File menu's captions (File.txt) stay in out_dir
# when one is given.
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert tesseract

sx_start_english_menus

# Ctrl+O on the main window: the track opener's dialog.
antes=$(sx_windows | tr '\n' ' ')
sx_key_on "$principal" ctrl+o
if ! sx_wait_new_window 30 $antes; then
  sx_fail "Ctrl+O showed no dialog"
else
  sleep 1.5
  dialogo=
  for w in $(sx_windows); do [[ " $antes " == *" $w "* ]] || dialogo=$w; done
  sx_shot dialogo_ctrl_o
  titulo=$(xdotool getwindowname "$dialogo")
  echo "$SX_NAME: Ctrl+O showed \"$titulo\""
  [ "$titulo" = "Open track..." ] || sx_fail "Ctrl+O showed \"$titulo\", not the dialog \"Open track...\""
  sx_key_on "$dialogo" Escape
  for ((i = 0; i < 20; i++)); do
    sx_windows | grep -x "$dialogo" >/dev/null || break
    sleep 0.5
  done
  sx_windows | grep -x "$dialogo" >/dev/null && sx_fail "Escape left the open dialog up"
fi

# The File menu, clicked open as a user does.
sx_shot ventana
convert "$SX_SHOTS/ventana.png" -crop "${WW}x24+$WX+$WY" +repage "$SX_SHOTS/barra.png"
filas titles "$SX_SHOTS/barra.png" >"$SX_SHOTS/barra.txt"
mx="" my=""
read -r _ mx my < <(grep -m1 -E "^File " "$SX_SHOTS/barra.txt")
abierto=""
if [ -z "${mx:-}" ]; then
  sx_fail "no \"File\" in the menu bar: $(cut -d' ' -f1 "$SX_SHOTS/barra.txt" | tr '\n' ' ')"
else
  antes=" $(sx_windows | tr '\n' ' ') "
  # A loaded machine may lose the click: up to three.
  for ((vez = 0; vez < 3; vez++)); do
    [ -n "$abierto" ] && break
    xdotool mousemove $((WX + mx)) $((WY + my)) click 1
    for ((i = 0; i < 20; i++)); do
      sleep 0.5
      for w in $(sx_windows); do
        [[ $antes == *" $w "* ]] || abierto=$w
      done
      [ -n "$abierto" ] && break
    done
  done
fi
if [ -z "$abierto" ]; then
  [ -n "${mx:-}" ] && sx_fail "a click on \"File\" opened no menu"
else
  sleep 1.5
  sx_shot File "$abierto"
  sx_shot File_pantalla
  filas read "$SX_SHOTS/File.png" >"$SX_SHOTS/File.txt"
  echo "$SX_NAME: File reads: $(tr '\n' '|' <"$SX_SHOTS/File.txt")"
  # The captions without marks or case, in order; tesseract may drop dots.
  leidas=$(cut -f1 "$SX_SHOTS/File.txt" | tr '[:upper:]' '[:lower:]' | sed -E 's/[^a-z ]//g; s/ +/ /g; s/^ //; s/ $//')
  esperadas=("open track" "open waypoints" "open route" "open map" "open dem" "open workspace")
  for ((k = 0; k < ${#esperadas[@]}; k++)); do
    fila=$(sed -n "$((k + 1))p" <<<"$leidas")
    [[ $fila == *"${esperadas[k]}"* ]] || sx_fail "File menu row $((k + 1)) reads \"$fila\", not \"${esperadas[k]}...\""
  done
  # Ctrl+O stands beside the first entry.
  # (tesseract may read Ctrl as "ctr" or "ctri").
  head -1 "$SX_SHOTS/File.txt" | grep -iE 'ct[a-z]{0,2} ?\+ ?o' >/dev/null ||
    sx_fail "the first File entry shows no Ctrl+O: $(head -1 "$SX_SHOTS/File.txt")"
  xdotool key Escape
  for ((i = 0; i < 20; i++)); do
    sx_windows | grep -x "$abierto" >/dev/null || break
    sleep 0.5
  done
fi

sx_alive || sx_fail "the program ended"
sx_stop
sx_finish
