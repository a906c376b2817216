# Sourced by the 3D start-up tests: mapa_rojo_verde DIR writes DIR/a.png and
# its OziExplorer calibration DIR/a.map, 4 km by 3 km of UTM 31 around
# (432000, 4598500), red west half, green east half.
mapa_rojo_verde() {
  convert -size 400x300 xc:'#00c000' -fill '#d00000' -draw "rectangle 0,0 199,299" "PNG24:$1/a.png"
  {
    printf 'OziExplorer Map Data File Version 2.2\r\na\r\na.png\r\n1 ,Map Code,\r\n'
    printf 'WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n'
    printf 'Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n'
    printf 'Point01,xy,    0,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4600000,N\r\n'
    printf 'Point02,xy,  400,    0,in, deg,    ,        ,,    ,        ,, grid,  31,     434000,    4600000,N\r\n'
    printf 'Point03,xy,    0,  300,in, deg,    ,        ,,    ,        ,, grid,  31,     430000,    4597000,N\r\n'
    printf 'Projection Setup,,,,,,,,,,\r\nMM0,Yes\r\nIWH,Map Image Width/Height,400,300\r\n'
  } > "$1/a.map"
}
