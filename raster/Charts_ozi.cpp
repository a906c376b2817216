// OziExplorer MAP files: read as other programs write them, and written for
// UTM maps in the 2.2 layout with thirty point lines. They are Windows-1252
// text: names are read as UTF-8 when valid, else as Windows-1252, and written
// in Windows-1252 when every character fits.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Charts.h"
#include "Charts_util.h"
#include "Datums.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Punt_grados.h"

namespace {

// Positions in c count from zero, so the format's seventh field is c[6].
void Campos_Ozi(const DString& linea, std::vector<DString>& c) {
  c.clear();
  linea.Trocea(",", c, -1, true);
}

DString Recortado(const DString& s) {
  DString r = s;
  r.Quita_Espacios();
  return r;
}

bool Empieza(const DString& s, const char* prefijo) { return std::strncmp(s.Texto(), prefijo, std::strlen(prefijo)) == 0; }

// One "Point" line; false when it is not a point.
bool Lee_Punto_Ozi(const DString& linea, double escala, const TProyeccion& proyeccion, int datum, TPuntoUnion& p) {
  std::vector<DString> c;
  Campos_Ozi(linea, c);
  // Columns up to c[15] are read below, so a shorter line is refused before it is indexed.
  if (c.size() < 16) return false;
  const DString x = Recortado(c[2]), y = Recortado(c[3]);
  if (x.Es_Vacia() || y.Es_Vacia()) return false;
  // Positions in the file are divided by the MSF scale: with 0.5, a stored 100 becomes pixel 200.
  p.Pixel = vector2D(x.Real() / escala, y.Real() / escala);
  const DString f7 = Recortado(c[6]);
  const DString f14 = Recortado(c[13]);
  // Degrees win over grid values when a line has both. 41 and 30 make 41.5, and a southern or
  // western letter turns the sign.
  if (!f7.Es_Vacia()) {
    double lat = f7.Real() + c[7].Real() / 60;
    if (Recortado(c[8]).Caracter(0) == 'S') lat = -lat;
    double lon = Recortado(c[9]).Real() + c[10].Real() / 60;
    if (Recortado(c[11]).Caracter(0) == 'W') lon = -lon;
    p.Coordenada.Asigna_Grados(TPuntoCoord(lon, lat));
    return true;
  }
  const bool norte = c.size() < 17 || Recortado(c[16]).Caracter(0) != 'S';
  // For type 3 the two grid columns are plane coordinates of the map's own projection, so no UTM
  // zone is needed.
  if (proyeccion.Tipo() == 3) {
    TPuntoCoord g;
    if (!proyeccion.XY_a_Grados(vector2D(c[14].Real(), c[15].Real()), g, datum)) return false;
    p.Coordenada.Asigna_Grados(g);
    return true;
  }
  (void)norte;
  if (c.size() > 17) return false;
  const double este = c[14].Real(), norte_utm = c[15].Real();
  TZonaUTM zona;
  zona.Numero = int8_t(f14.Entero());
  const char h = c.size() > 16 ? Recortado(c[16]).Caracter(0) : 'N';
  // Only the hemisphere is known here, so one northern and one southern band letter stand for all
  // of them. A line without that column counts as northern.
  zona.Letra = (h == 'N' || h == 'n') ? 'T' : 'G';
  // An easting near zero or a zone below 1 marks an unfilled point, which must not enter the
  // calibration.
  if (std::fabs(este) < 0.5 || zona.Numero < 1) return false;
  p.Coordenada.Asigna_UTM(TPuntoUTM(este, norte_utm, zona));
  return true;
}

// Whole degrees and minutes to the thousandth, 60.000 carried.
void Grados_Minutos(double v, int& grados, double& minutos) {
  // Rounding comes before the split: 41.99999999 gives 2520000 thousandths, hence 42 and 0.000.
  // The sign is dropped, so the caller must write the hemisphere letter.
  const long long milesimas = std::llround(std::fabs(v) * 60000.0);
  grados = int(milesimas / 60000);
  minutos = double(milesimas % 60000) / 1000.0;
}

}  // namespace

// Reads the fixed header lines first, then the whole file by leading text, and finally calibrates.
// Fields are filled along the way, so after a false result the map may hold a mixture of old and
// new values.
bool TMapa::Lee_Ozi(const char* nombre, DString& error) {
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    Fichero_Imagen.Cadena.Vacia();
    error = "Map file not found.";
    return false;
  }
  Fichero.Asigna(nombre);
  DString lineas[8];
  // These lines count by position: 0 is the signature, 2 the picture, 4 the datum and 5 the scale.
  // In a short file the later ones stay empty and fail the checks below.
  for (DString& l : lineas) f.Lee_Linea_Cruda(l);
  f.Cierra();
  if (lineas[0].Busca_Texto("OziExplorer") < 0) {
    error = "This .MAP seems not to be an OziExplorer map file";
    return false;
  }
  DString imagen = lineas[2];
  Texto_A_UTF8(imagen);
  const TStringNomFitx dada(imagen);
  if (dada.Es_Absoluto()) {
    bool existe = false;
    const TStringNomFitx junto = Nombre_Junto_Al_Mapa(Fichero, imagen.Texto(), existe);
    Fichero_Imagen = dada;
    // The first character stands for the drive. On the map's own drive the given path is kept
    // unless it is missing and a copy lies beside the map; on another drive the copy beside the
    // map goes first.
    if (imagen.Caracter(0) == Fichero.Cadena.Caracter(0)) {
      if (!dada.Existe() && existe) Fichero_Imagen = junto;
    } else if (existe) {
      Fichero_Imagen = junto;
    }
  } else {
    bool existe = false;
    Fichero_Imagen = Absoluto_Contra(Fichero, imagen.Texto());
    // Names copied from Windows keep their letter case; the file may not.
    if (!Fichero_Imagen.Existe()) {
      const TStringNomFitx junto = Nombre_Junto_Al_Mapa(Fichero, imagen.Texto(), existe);
      if (existe) Fichero_Imagen = junto;
    }
  }
  std::vector<DString> c;
  Campos_Ozi(lineas[4], c);
  const DString nombre_datum = c.empty() ? DString() : c[0];
  const int datum = Lista_Datums.Busca_Nombre(nombre_datum.Texto());
  // Points and border depend on the datum, so an unknown name ends the reading instead of assuming
  // one.
  if (datum < 0) {
    error = Idioma_DorodEDE.Texto(56);
    error.Anade(nombre_datum);
    return false;
  }
  double escala = 1;
  if (Empieza(lineas[5], "MSF,")) {
    escala = DString(lineas[5].Texto() + 4).Real();
    // Positions are divided by this scale, so zero, negative or tiny values become 1.
    if (escala < 0.01) escala = 1;
  }
  // Everything past line 8 is found by its leading text, from the start.
  std::vector<DString> resto;
  // If either line appears more than once, the last one counts.
  DString linea_proyeccion, linea_setup;
  {
    TFicheroQOR g;
    if (!g.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
      error = "Map file not found.";
      return false;
    }
    DString l;
    for (;;) {
      // Emptied before each read, because an empty string is what ends the loop.
      l.Vacia();
      g.Lee_Linea(l, 19999);
      if (l.Es_Vacia()) break;
      if (Empieza(l, "Map Projection,")) linea_proyeccion = l;
      if (Empieza(l, "Projection Setup,")) linea_setup = l;
      resto.push_back(l);
    }
  }
  // Must come before the points: those of type 3 are turned into degrees through this projection.
  if (!Proyeccion_Mapa.Lee_Ozi(linea_proyeccion.Texto(), linea_setup.Texto(), error)) return false;
  Datum = datum;
  Puntos.Vacia();
  for (const DString& l : resto) {
    if (!Empieza(l, "Point")) continue;
    // An accepted point is handed over to Puntos; a rejected one is freed here.
    auto* p = new TPuntoUnion;
    if (Lee_Punto_Ozi(l, escala, Proyeccion_Mapa, datum, *p))
      Puntos.Inserta(p);
    else
      delete p;
  }
  if (Puntos.Num() < 2) {
    error = "Error: Could not read 2 calibration points.";
    return false;
  }
  // -1 means that no size has been found yet; the fallback further down tests for it.
  Ancho = Alto = -1;
  Poligono_Pixel.clear();
  std::vector<TPuntoCoord> mmpll;
  for (const DString& l : resto) {
    Campos_Ozi(l, c);
    if (c.empty()) continue;
    if (c[0] == "IWH" && c.size() >= 4) {
      // The largest value wins, whatever the order of lines: an IWH width of 1000 and a border
      // corner at 1200 give 1200.
      Ancho = std::max(Ancho, int32_t(c[2].Real() / escala));
      Alto = std::max(Alto, int32_t(c[3].Real() / escala));
    } else if (c[0] == "MMPXY" && c.size() >= 4) {
      const int x = int(c[2].Real() / escala), y = int(c[3].Real() / escala);
      Ancho = std::max(Ancho, int32_t(x));
      Alto = std::max(Alto, int32_t(y));
      Poligono_Pixel.emplace_back(x, y);
    } else if (c[0] == "MMPLL" && c.size() >= 4) {
      TPuntoCoord p(c[2].Real(), c[3].Real());
      // Border coordinates leave the file's datum for the configured one before they are stored.
      p.Cambia_Datum(datum, Datum_Configurado_Mapas());
      mmpll.push_back(p);
    }
  }
  // With three points or fewer, Poligono_Coords is left as it was.
  if (mmpll.size() > 3) {
    Poligono_Coords.Puntos.Vacia();
    for (const TPuntoCoord& p : mmpll) Poligono_Coords.Anyade_Punto(p);
    Poligono_Coords.Calcula_Limites();
  }
  // Without IWH or MMPXY lines, the farthest calibration points give the size, which is then only
  // a lower bound for the picture.
  if (Ancho < 0) {
    Ancho = Alto = 0;
    for (int i = 0; i < Puntos.Num(); ++i) {
      Ancho = std::max(Ancho, int32_t(Puntos.Punto(i).Pixel.x));
      Alto = std::max(Alto, int32_t(Puntos.Punto(i).Pixel.y));
    }
  }
  Ajuste_Ejes = Proyeccion_Mapa.Tipo() == 1 || Proyeccion_Mapa.Tipo() == 2;
  bool fallo_proyectados = false;
  if (!Ejecuta_Ozi_Calibracion(error, fallo_proyectados)) return false;
  // The second attempt starts when the error exceeds 0.05, and for projection type 1 only.
  if (Error_Calibracion * 100 > 5 && Proyeccion_Mapa.Tipo() == 1) {
    // A geographic calibration this far off is likely a UTM sheet.
    TProyeccion geografica;
    // The copy has to be taken before Asigna_Tipo changes the projection; the projected points,
    // matrices and error are saved for the same reason.
    geografica.Copia(&Proyeccion_Mapa);
    const bool ejes = Ajuste_Ejes;
    std::vector<vector2D> proyectados;
    for (int i = 0; i < Puntos.Num(); ++i) proyectados.push_back(Puntos.Punto(i).Proyectado);
    const TMatriz3 p = Matriz_P, q = Matriz_Q;
    const double error_geo = Error_Calibracion;
    Proyeccion_Mapa.Asigna_Tipo(0);
    const bool ok = Ejecuta_Ozi_Calibracion(error, fallo_proyectados);
    // Only a failure to project the points brings the saved state back. In any other case type 0
    // stays, and its own result is returned.
    if (fallo_proyectados) {
      // The geographic calibration stays whole rather than a mixture of both.
      Proyeccion_Mapa.Copia(&geografica);
      Ajuste_Ejes = ejes;
      for (int i = 0; i < Puntos.Num(); ++i) Puntos.Punto(i).Proyectado = proyectados[size_t(i)];
      Matriz_P = p;
      Matriz_Q = q;
      Error_Calibracion = error_geo;
      // Runs last, once projection and matrices agree again. The error text may still hold the
      // message of the failed attempt, so callers must go by the true result.
      Actualiza_Mapa_Mundo();
      return true;
    }
    return ok;
  }
  return true;
}

// The order is fixed: the matrices need the projected points, and the error needs the matrices.
// The flag tells a failure before the matrices were rebuilt from one found while measuring the
// error.
bool TMapa::Ejecuta_Ozi_Calibracion(DString& error, bool& fallo_proyectados) {
  fallo_proyectados = false;
  if (!Calcula_Puntos_Proyectados(error)) {
    fallo_proyectados = true;
    return false;
  }
  Crea_Matriz_Transformacion();
  Actualiza_Mapa_Mundo();
  return Calcula_Error_Calibracion(error);
}

bool TMapa::Escribe_Ozi(const char* nombre, DString& error) {
  DString nombre_proyeccion, setup;
  // A projection that cannot be expressed in this format ends the work before the matrices or the
  // file are touched.
  if (!Proyeccion_Mapa.Escribe_Ozi(nombre_proyeccion, setup, error)) return false;
  Crea_Matriz_Transformacion();
  Actualiza_Mapa_Mundo();
  // Every line is composed first: a point that cannot be converted leaves the
  // old file as it was.
  std::string t;
  // Line ends are put in here, which is why the file is later opened in binary mode.
  auto linea = [&t](const DString& s) {
    t.append(s.Texto());
    t.append("\r\n");
  };
  auto linea_f = [&](const char* formato, auto... args) {
    DString s;
    s.Formatea(formato, args...);
    linea(s);
  };
  DString imagen_parte = Fichero_Imagen.Nombre();
  DString imagen = Acortado(Fichero_Imagen, TStringNomFitx(nombre));
  // Both names are converted or neither. The first may already have been changed when the second
  // fails, so both are built again in UTF-8.
  if (!UTF8_A_1252(imagen_parte) || !UTF8_A_1252(imagen)) {
    imagen_parte = Fichero_Imagen.Nombre();
    imagen = Acortado(Fichero_Imagen, TStringNomFitx(nombre));
  }
  linea("OziExplorer Map Data File Version 2.2");
  linea(imagen_parte);
  linea(imagen);
  linea("1 ,Map Code,");
  linea_f("%s,WGS 84,   0.0000,   0.0000,WGS 84",
          Lista_Datums.Es_Indice(Datum) ? Lista_Datums.Nombre_Datum(Datum).Texto() : "WGS 84");
  linea("Reserved 1");
  linea("Reserved 2");
  linea("Magnetic Variation,,,E");
  linea_f("Map Projection,%s,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No", nombre_proyeccion.Texto());
  TZonaUTM zona;
  Proyeccion_Mapa.Zona(zona);
  for (int i = 0; i < 30; ++i) {
    // A missing point still gets its line, with blank columns, so that the count stays at thirty.
    if (!Puntos.Hay(i)) {
      linea_f("Point%02d,xy,     ,     ,in, deg,    ,        ,,    ,        ,, grid,   ,           ,           ,", i + 1);
      continue;
    }
    const TPuntoUnion& p = Puntos.Punto(i);
    TPuntoCoord c = p.Coordenada_Trabajo.Coord_Grados();
    // Working coordinates change to the map's datum before projecting, so that the degrees and the
    // grid values on the line describe the same place.
    c.Cambia_Datum(datum_trabajo_, Datum);
    vector3D xyz(0, 0, 0);
    Proyeccion_Mapa.Grados_a_Proyeccion(c, xyz, Datum);
    int glat = 0, glon = 0;
    double mlat = 0, mlon = 0;
    Grados_Minutos(c.Latitud, glat, mlat);
    Grados_Minutos(c.Longitud, glon, mlon);
    // Pixels are cut to whole numbers, 512.8 to 512. Degrees and grid values are both written;
    // Lee_Punto_Ozi takes the degrees when it reads the line back.
    linea_f("Point%02d,xy,%d,   %d,   in, deg,%02d,%06.3f,%c,%03d,%06.3f,%c, grid,%d,%.0f,%.0f,%c", i + 1,
            int(p.Pixel.x), int(p.Pixel.y), glat, mlat, c.Latitud < 0 ? 'S' : 'N', glon, mlon,
            c.Longitud < 0 ? 'W' : 'E', int(zona.Numero), xyz.x, xyz.y, c.Latitud < 0 ? 'S' : 'N');
  }
  linea_f("Projection Setup,%s", setup.Texto());
  linea("Map Feature = MF ; Map Comment = MC     These follow if they exist");
  linea("Track File = TF      These follow if they exist");
  linea("Moving Map Parameters = MM?    These follow if they exist");
  linea("MM0,Yes");
  // Without a pixel border the coordinate border is not written either. MMPNUM counts the pixel
  // points, so both polygons should have the same length.
  if (!Poligono_Pixel.empty()) {
    linea_f("MMPNUM,%d", int(Poligono_Pixel.size()));
    for (size_t i = 0; i < Poligono_Pixel.size(); ++i)
      linea_f("MMPXY,%d,%d,%d", int(i + 1), int(Poligono_Pixel[i].x), int(Poligono_Pixel[i].y));
    for (int i = 0; i < Poligono_Coords.Num_Puntos(); ++i) {
      TPuntoCoord c = Poligono_Coords.Punto(i);
      c.Cambia_Datum(datum_trabajo_, Datum);
      // The check follows the datum change because that step can spoil the point. The file has not
      // been opened yet, so its old contents survive.
      if (!c.Es_Valida()) {
        error.Formatea("Error converting border point %d to the map's datum", i + 1);
        return false;
      }
      linea_f("MMPLL,%d,%.6f,%.6f", i + 1, c.Longitud, c.Latitud);
    }
  }
  const double ppm = Pixeles_Metro();
  // Metres per pixel is the inverse of the scale: 0.4 pixels per metre gives 2.5. A scale near
  // zero is written as it is, to avoid the division.
  linea_f("MM1B,%.6f", ppm > 1e-6 ? 1 / ppm : ppm);
  linea("MOP,Map Open Position,0,0");
  linea_f("IWH,Map Image Width/Height,%d,%d", Ancho, Alto);
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  f.Graba_Bytes(t.data(), int64_t(t.size()));
  // Success is judged on closing, so a false here must reach the caller as a failed save.
  if (!f.Cierra()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  return true;
}
