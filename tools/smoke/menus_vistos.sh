#!/usr/bin/env bash
# Starts the real program in English on a virtual screen and opens, one after
# another with a click on its title in the menu bar (found by tesseract), the
# File, View, Maps, Tracks, GPS, 3D and Help menus. On each menu's own
# window: every separator is a thin rule across the menu and no row holds a
# lone "-" mark (pixels); the menus together show at least 8 rules; no
# caption tesseract reads is "-" or shows twice in its menu. Builds nothing;
# skipped (exit 0) without xvfb-run, xdotool, ImageMagick or tesseract.
#
#   tools/smoke/menus_vistos.sh path/to/senderix [out_dir]
#
# The screenshots, each menu's rows (MENU.rows) and captions (MENU.txt) stay
# in out_dir when one is given.
. "$(dirname "$0")/lib.sh"
sx_args "path/to/senderix [out_dir]" "$@"
sx_need xvfb-run import xdotool convert tesseract

sx_start_english_menus
# The menu bar: the window's first rows.
sx_shot ventana
convert "$SX_SHOTS/ventana.png" -crop "${WW}x24+$WX+$WY" +repage "$SX_SHOTS/barra.png"
filas titles "$SX_SHOTS/barra.png" >"$SX_SHOTS/barra.txt"
echo "$SX_NAME: menu bar reads: $(cut -d' ' -f1 "$SX_SHOTS/barra.txt" | tr '\n' ' ')"

reglas=0
# tesseract may read the 3 of 3D with a stroke more, and the underlined V of
# View as other letters ("¥Yiew").
for menu in File View Maps Tracks GPS 3D Help; do
  mx="" my=""
  case $menu in
    3D) patron='3[0-9]?D' ;;
    View) patron='\S{0,4}iew' ;;
    *) patron=$menu ;;
  esac
  read -r _ mx my < <(grep -m1 -E "^${patron} " "$SX_SHOTS/barra.txt")
  if [ -z "${mx:-}" ]; then
    sx_fail "no \"$menu\" in the menu bar"
    continue
  fi
  antes=" $(sx_windows | tr '\n' ' ') "
  abierto=""
  # A loaded machine may lose the click: up to three.
  for ((vez = 0; vez < 3; vez++)); do
    xdotool mousemove $((WX + mx)) $((WY + my)) click 1
    for ((i = 0; i < 20; i++)); do
      sleep 0.5
      for w in $(sx_windows); do
        [[ $antes == *" $w "* ]] || abierto=$w
      done
      [ -n "$abierto" ] && break
    done
    [ -n "$abierto" ] && break
  done
  if [ -z "$abierto" ]; then
    sx_fail "a click on \"$menu\" opened no menu"
    continue
  fi
  # Laid out and drawn once two screenshots agree.
  sleep 1
  sx_shot "${menu}_a" "$abierto"
  for ((i = 0; i < 10; i++)); do
    sleep 0.5
    sx_shot "$menu" "$abierto"
    [ "$(sx_differ "${menu}_a" "$menu" --over 10)" = 0 ] && break
    cp "$SX_SHOTS/$menu.png" "$SX_SHOTS/${menu}_a.png"
  done
  sx_shot "${menu}_pantalla"
  filas rows "$SX_SHOTS/$menu.png" >"$SX_SHOTS/$menu.rows"
  filas read "$SX_SHOTS/$menu.png" >"$SX_SHOTS/$menu.txt"
  n=$(grep -c '^line ' "$SX_SHOTS/$menu.rows")
  reglas=$((reglas + n))
  echo "$SX_NAME: $menu: $(grep -c '^text ' "$SX_SHOTS/$menu.rows") entries, $n rules;" \
    "reads: $(tr '\n' '|' <"$SX_SHOTS/$menu.txt")"
  grep -q '^dash ' "$SX_SHOTS/$menu.rows" &&
    sx_fail "$menu: a row holds only a short mark (a separator shown as an entry): $(grep '^dash ' "$SX_SHOTS/$menu.rows" | tr '\n' ' ')"
  # A caption of dashes alone.
  guiones=$(cut -f1 "$SX_SHOTS/$menu.txt" | grep -E '^(-|_|—|–)+[[:space:]]*$')
  [ -n "$guiones" ] && sx_fail "$menu: an entry reads as \"-\": $(echo "$guiones" | tr '\n' '|')"
  # The captions, without their shortcuts, marks or case: any twice?
  dobles=$(cut -f1 "$SX_SHOTS/$menu.txt" | sed -E 's/[^[:alnum:] ]//g; s/ +/ /g; s/^ //; s/ $//' |
    tr '[:upper:]' '[:lower:]' | grep -E '[[:alpha:]]{3}' | sort | uniq -d)
  [ -n "$dobles" ] && sx_fail "$menu: entries shown twice: $(echo "$dobles" | tr '\n' '|')"
  xdotool key Escape
  sleep 0.5
  xdotool key Escape
  for ((i = 0; i < 20; i++)); do
    sx_windows | grep -x "$abierto" >/dev/null || break
    sleep 0.5
  done
done
sx_stop

sx_check "$reglas" -ge 8 "separator rules in the seven menus" "the menus show fewer than 8 separator rules"
sx_finish
