// The program's map definition files (IMP): the section form, read and
// written, and the older line form, read only. The same parser reads the
// definitions stored inside containers and handed over by plug-ins.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Charts.h"
#include "Charts_util.h"
#include "Datums.h"
#include "Elemento_gps.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Fichero_qor_datos.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Plat_datafile.h"
#include "Punt_grados.h"
#include "Plat_text.h"
#include "Dialogo_fichero.h"
#include "Vector_comandas.h"
#include "Version_programa.h"
#include "Xml_qor.h"

// ---------------------------------------------------------------------------
TStringNomFitx Nombre_Junto_Al_Mapa(const TStringNomFitx& mapa, const char* nombre, bool& existe) {
  // Any directory in nombre is discarded: only the last part is looked for, first in the map's
  // folder and then through the data file search. When both fail the composed name is still
  // returned, with existe false.
  const DString parte = TStringNomFitx(nombre).Nombre();
  const DString carpeta = mapa.Directorio();
  TStringNomFitx r;
  r.Compone(carpeta.Texto(), parte.Texto());
  existe = r.Existe();
  if (!existe) {
    const std::string hallado = plat::Find_Data_File(carpeta.Texto(), parte.Texto());
    if (!hallado.empty()) {
      r.Asigna(hallado.c_str());
      existe = true;
    }
  }
  return r;
}

// A relative name stays relative when the map has no name to resolve it against.
TStringNomFitx Absoluto_Contra(const TStringNomFitx& mapa, const char* nombre) {
  TStringNomFitx r(nombre);
  if (!r.Es_Absoluto() && !mapa.Es_Vacio()) r.Hace_Absoluto(mapa);
  return r;
}

// The inverse of Absoluto_Contra for files in the map's own folder: with the map "/m/a.imp",
// "/m/b.png" becomes "b.png", while "/m/x/b.png" is kept whole. If either name is relative nothing
// is shortened.
DString Acortado(const TStringNomFitx& nombre, const TStringNomFitx& mapa) {
  if (nombre.Es_Absoluto() && mapa.Es_Absoluto()) {
    TStringNomFitx a(nombre.Directorio()), b(mapa.Directorio());
    if (a.Igual(b.Cadena.Texto())) return nombre.Nombre();
  }
  return nombre.Cadena;
}

// The output name is overwritten in every case; after a false it holds the companion name that was
// tried.
bool Busca_Companion(const TStringNomFitx& n, const char* ext, TStringNomFitx& w) {
  w = n;
  w.Cambia_Extension(ext);
  if (w.Existe()) return true;
  const std::string hallado = plat::Find_Data_File(w.Directorio().Texto(), w.Nombre().Texto());
  if (hallado.empty()) return false;
  w.Asigna(hallado.c_str());
  return true;
}

// Text that is already valid UTF-8, which includes plain ASCII, is left alone; anything else is
// taken as Windows-1252.
void Texto_A_UTF8(DString& texto) {
  if (!plat::Is_Valid_UTF8(texto.Vista())) texto = plat::Win1252_To_UTF8(texto.Vista());
}

bool UTF8_A_1252(DString& texto) {
  // The conversion is checked by converting back. A character that Windows-1252 lacks does not
  // survive the round trip, and then texto is left untouched.
  const std::string r = plat::UTF8_To_Win1252(texto.Vista(), '\0');
  if (plat::Win1252_To_UTF8(r) != texto.Vista()) return false;
  texto = r;
  return true;
}

// ---------------------------------------------------------------------------
namespace {

// Definitions being read on this thread: a definition that names itself, or
// two that name each other, would recurse without end.
thread_local std::vector<std::string> lecturas_en_curso;
// Counts the definitions being read at once, the outermost included: with eight open, a ninth is
// refused.
constexpr size_t kProfundidad_Maxima = 8;

// Ties the entry to a scope, so that each early return in the parser removes it. A null name is
// recorded as an empty string to keep additions and removals paired.
class Lectura_En_Curso {
 public:
  explicit Lectura_En_Curso(const char* nombre) { lecturas_en_curso.emplace_back(nombre ? nombre : ""); }
  ~Lectura_En_Curso() { lecturas_en_curso.pop_back(); }
};

// A reason to refuse opening the file as a nested map; empty when it may.
DString Bucle_Submapa(const TStringNomFitx& nombre) {
  DString r;
  // Only section-form definitions are recorded here, by Lee_IMP_Texto, so a layer that is a plain
  // picture does not add to the depth.
  for (const std::string& s : lecturas_en_curso)
    if (nombre.Igual(s.c_str())) {
      r.Formatea("%s is already being read (the map definitions name each other)", nombre.Cadena.Texto());
      return r;
    }
  if (lecturas_en_curso.size() >= kProfundidad_Maxima)
    r.Formatea("%s: map definitions nested deeper than %d levels", nombre.Cadena.Texto(), int(kProfundidad_Maxima));
  return r;
}

// The next line of an IMP text; end of file gives false.
bool Siguiente_Linea(TFicheroQOR& f, DString& linea) {
  // Emptied first, so that a read that delivers nothing is seen as the end instead of repeating
  // the previous line.
  linea.Vacia();
  f.Lee_Linea(linea, 19999);
  if (linea.Es_Vacia()) return false;
  Texto_A_UTF8(linea);
  return true;
}

void Campos(const DString& valor, std::vector<DString>& campos) {
  campos.clear();
  valor.Trocea(",", campos, -1, true);
}

double Real(const DString& s) { return s.Real(); }

// "x,y" of a border line: the first two fields, when there are two. Border
// lines come by the thousand, so they are read without splitting.
bool Dos_Campos(const DString& valor, double& x, double& y) {
  // For "12.5,7,3" x is 12.5 and y is 7; what follows the second comma is ignored. Without a comma
  // the outputs stay unset, so callers must test the result before using them.
  const char* t = valor.Texto();
  const char* coma = std::strchr(t, ',');
  if (!coma) return false;
  x = DString(std::string_view(t, size_t(coma - t))).Real();
  const char* fin = std::strchr(coma + 1, ',');
  y = fin ? DString(std::string_view(coma + 1, size_t(fin - coma - 1))).Real() : DString(coma + 1).Real();
  return true;
}

// Fields are pixel x, pixel y, zone, x and y, as in "100,200,31T,430000,4580000". The Coordinates
// value chooses how the last two are read: 0 as UTM, -1 as already projected, anything else as
// degrees. The zone field matters only for UTM, but it must be present for the count of five.
bool Lee_Punto(TPuntoUnion& p, const DString& valor, int coordenadas) {
  std::vector<DString> c;
  Campos(valor, c);
  if (c.size() < 5) return false;
  p.Pixel = vector2D(Real(c[0]), Real(c[1]));
  const double x = Real(c[3]), y = Real(c[4]);
  if (coordenadas == 0) {
    TZonaUTM zona;
    Lee_Zona_UTM(zona, c[2].Texto());
    if (zona.Letra == 0) zona.Letra = 'T';
    // A negative northing counts from the equator southwards, so the false northing is added:
    // -500000 becomes 9500000.
    TPuntoUTM u(x, y < 0 ? y + 10000000.0 : y, zona);
    p.Coordenada.Asigna_UTM(u);
  } else if (coordenadas == -1) {
    // Projected values go to their own member and leave Coordenada unset. Lee_IMP_Texto records
    // this case in Calibracion_Proyectada once the text ends.
    p.Proyectado_Dado = vector2D(x, y);
  } else {
    p.Coordenada.Asigna_Grados(TPuntoCoord(x, y));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
bool TMapa::Lee_IMP(const char* nombre, DString& error) {
  Ajuste_Ejes = false;
  const DString anterior = Fichero.Cadena;
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_LEER | MODO_TEXTO)) {
    Fichero_Imagen.Cadena.Vacia();
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), anterior);
    return false;
  }
  // Set before parsing because the line form resolves its picture name against Fichero.
  Fichero.Asigna(nombre);
  DString linea;
  f.Lee_Linea(linea, 19999);
  // The first line decides the form: the signature opens the section form, anything else is
  // already the picture name of the line form.
  if (linea == "Senderix MAP File") {
    bool valido = true;
    const bool ok = Lee_IMP_Texto(nombre, f, error, valido);
    // An unknown projection or datum does not stop the parser, it only clears valido; for a file
    // on disk that counts as failure.
    return ok && valido;
  }
  Texto_A_UTF8(linea);
  return Lee_IMP_Lineas(nombre, f, linea, error);
}

// Every value is identified by its position alone, so each line must be consumed in order even
// when its content is not used. The first line has been read by the caller.
bool TMapa::Lee_IMP_Lineas(const char* nombre, TFicheroQOR& f, const DString& primera, DString& error) {
  if (primera.Es_Vacia()) {
    error = "Map does not specify a image file name.";
    return false;
  }
  Fichero_Imagen = Absoluto_Contra(Fichero, primera.Texto());
  // A value counts only when the file goes on after it.
  auto lee = [&](DString& v) {
    v.Vacia();
    f.Lee_Linea(v, 19999);
    return !v.Es_Vacia() && !f.Fin_Fichero();
  };
  // The number is overwritten even when false is returned, so a caller that wants to keep a
  // default must test the result.
  auto entero = [&](long& n) {
    DString v;
    const bool hay = lee(v);
    n = v.Entero();
    return hay;
  };
  Puntos.Vacia();
  for (int i = 0; i < 2; ++i) {
    TPuntoUnion& p = Puntos.Nuevo();
    long px = 0, py = 0, x = 0, y = 0;
    entero(px);
    entero(py);
    entero(x);
    entero(y);
    p.Pixel = vector2D(double(px), double(py));
    // Kind 0 marks UTM, so Longitud carries the easting and Latitud the northing. The zones come
    // further down the file and are filled in later.
    p.Coordenada.Proyeccion = 0;
    p.Coordenada.Coord.Longitud = double(x);
    p.Coordenada.Coord.Latitud = double(y);
  }
  DString v;
  lee(v);  // line 10
  long n = 0;
  if (entero(n)) Ancho = int32_t(n);
  if (entero(n)) Alto = int32_t(n);
  TZonaUTM zona0, zona1;
  if (lee(v)) {
    v.Corta_En('\n');
    Lee_Zona_UTM(zona0, v.Texto());
  }
  long datum = -1;
  // The flag is kept because entero replaces the -1 even when the line is absent; the check after
  // closing the file needs both.
  const bool hay_datum = entero(datum);
  if (lee(v)) {
    DString e;
    if (!Proyeccion_Mapa.Lee_Texto(v.Texto(), e)) {
      error = e;
      return false;
    }
  } else {
    Proyeccion_Mapa.Asigna_Tipo(0);
  }
  // Projection type 0 takes its zone from the first point when the file gave one.
  if (Proyeccion_Mapa.Tipo() == 0 && zona0.Numero > 0) Proyeccion_Mapa.Asigna_Zona(zona0);
  // The second point shares the first one's zone unless the file gives another.
  zona1 = zona0;
  if (lee(v)) Lee_Zona_UTM(zona1, v.Texto());
  Puntos.Punto(0).Coordenada.Zona = zona0;
  Puntos.Punto(1).Coordenada.Zona = zona1;
  long version = 0;
  entero(version);
  if (version >= 3) {
    // The "m1" prefix sets this refusal apart from the "m2" one that the section form gives for
    // the same message.
    error.Anade_Texto("m1 ");
    error.Anade_Texto(Idioma_DorodEDE.Texto(49));
    return false;
  }
  if (version == 1 || version == 2) {
    long num = 0;
    entero(num);
    // Versions 1 and 2 may carry a longer point list, which replaces the two points above. A count
    // of zero keeps them.
    if (num > 0) Puntos.Vacia();
    // The upper limit bounds the loop when a damaged file gives a huge count. Each point takes
    // five lines, the last being its zone.
    for (long i = 0; i < num && i < 10000; ++i) {
      TPuntoUnion& p = Puntos.Nuevo();
      long px = 0, py = 0, x = 0, y = 0;
      entero(px);
      entero(py);
      entero(x);
      entero(y);
      lee(v);
      p.Pixel = vector2D(double(px), double(py));
      p.Coordenada.Proyeccion = 0;
      Lee_Zona_UTM(p.Coordenada.Zona, v.Texto());
      p.Coordenada.Coord.Longitud = double(x);
      p.Coordenada.Coord.Latitud = double(y);
    }
    if (version == 2 && entero(n)) Bits_Pixel = int32_t(n);
  }
  f.Cierra();
  if (!hay_datum || !Lista_Datums.Es_Indice(int(datum))) {
    error = Idioma_DorodEDE.Texto(56);
    return false;
  }
  Datum = int32_t(datum);
  // Projecting the points needs the zones, the datum and the projection, so it has to follow all
  // of them.
  return Calcula_Puntos_Proyectados(error);
}

// Reads line by line, with seccion deciding what a key means. Settings go straight into the map as
// they are met, so a failure halfway leaves the earlier ones in place. A false result is a fatal
// error; valido false means that the text was read on past an unknown projection or datum.
bool TMapa::Lee_IMP_Texto(const char* nombre_mapa, TFicheroQOR& f, DString& error, bool& valido) {
  valido = true;
  // Registers this definition for as long as it is being read, which is what Bucle_Submapa checks
  // before a nested map is opened.
  Lectura_En_Curso en_curso(nombre_mapa);
  const TStringNomFitx mapa(nombre_mapa);
  int seccion = 0;
  int coordenadas = 0;
  // Stays at -1 until a Datum line names a known one; at the end of the text the configured datum
  // then takes its place.
  int datum = -1;
  int num_puntos = 0;
  bool poligono_coords = false;
  const int configurado = Datum_Configurado_Mapas();
  Poligono_Pixel.clear();
  DString linea;
  std::vector<DString> campos;
  for (;;) {
    if (!Siguiente_Linea(f, linea)) {
      // A definition has to provide at least a picture, a vector map or a layer.
      if (Fichero_Imagen.Es_Vacio() && Fichero_Vectorial.Es_Vacio() && Num_Submapas() == 0) {
        error = "Map does not specify a image file name.";
        return false;
      }
      Datum = datum >= 0 ? datum : Datum_Configurado_Mapas();
      Calibracion_Proyectada = coordenadas == -1;
      // When the calibration cannot be derived the map is still accepted if it is purely a vector
      // map; one with a picture is refused.
      if (valido && !Deriva_Coordenadas(error))
        return !Fichero_Vectorial.Es_Vacio() && Fichero_Imagen.Es_Vacio();
      if (poligono_coords) {
        Poligono_Coords.Calcula_Limites();
        // The border is converted to pixels through the transformation matrix, so the matrix must
        // be built first.
        Crea_Matriz_Transformacion();
        Poligono_Coords_a_Pixel();
      }
      return true;
    }
    // Removes the line end, so that the tags below can be compared as whole strings.
    for (char c : {'\r', '\n'}) {
      const int i = linea.Busca_Caracter(c);
      if (i >= 0) {
        DString r = linea.Subcadena_Longitud(0, i);
        r.Anade_Texto(linea.Texto() + i + 1);
        linea = r;
      }
    }
    if (linea.Caracter(0) == '<') {
      if (linea == "<Header>") {
        seccion = 1;
      } else if (linea == "<Map>") {
        seccion = 2;
      } else if (linea == "<Calibration>") {
        seccion = 3;
      } else if (linea == "<MainPolygonBitmap>") {
        seccion = 4;
      } else if (linea == "<MainPolygonCoords>") {
        seccion = 6;
      } else if (linea == "<Layers>") {
        if (!Crea_Vectorial()) return false;
        // The vector map reads its layers from the same file, which therefore stands after them
        // when this loop goes on.
        if (!Mapa_Vectorial->Lee_Capas(f, error)) return false;
      } else if (linea == "<HiperMapLayers>") {
        // The XML reader takes the element from its opening tag: the tag and
        // the rest of the text are handed over, and the file goes on after
        // what the element took.
        const int64_t posicion = f.Posicion64();
        DString resto;
        f.Lee_Todo(resto);
        std::string texto = "<HiperMapLayers>\r\n";
        const int64_t prefijo = int64_t(texto.size());
        texto.append(resto.Texto(), size_t(resto.Longitud()));
        TFicheroQORdatos xml(MODO_LEER | MODO_TEXTO, texto.data(), int32_t(texto.size()));
        if (!Lee_Capas_Hipermapa(nombre_mapa, xml, error)) return false;
        // The position in the joined text includes the 18 characters put in front: if the reader
        // stops at 118, the file goes on 100 bytes after posicion. The lower limit of 0 keeps it
        // from moving back before that point.
        f.Posiciona64(posicion + std::max<int64_t>(0, xml.Posicion64() - prefijo));
      } else if (linea == "<ContextMenu>") {
        // The menu is built apart and replaces the old one only after a complete read; on failure
        // the map keeps what it had.
        auto* menu = new TVectorComandas;
        if (!menu->Lee_XML(f, error)) {
          delete menu;
          return false;
        }
        delete Menu_Contextual;
        Menu_Contextual = menu;
      } else {
        // Closing tags such as "</Map>" and unknown tags both end here, so keys of a section not
        // handled below are read as section 0, where only File has a meaning.
        seccion = 0;
      }
      continue;
    }
    const int igual = linea.Busca_Caracter('=');
    // Skips lines without "=" and lines that start with it.
    if (igual <= 0) continue;
    DString clave = linea.Subcadena_Longitud(0, igual);
    clave.Quita_Espacios();
    // Split at the first "=", so the value itself may contain others.
    const DString valor(linea.Texto() + igual + 1);
    // Empty values are skipped, so the "Datum=" line that Escribe_IMP writes for an unknown datum
    // leads back to the configured one.
    if (clave.Es_Vacia() || valor.Es_Vacia()) continue;
    switch (seccion) {
      case 0:
        if (clave == "File") {
          const TStringNomFitx otro = Absoluto_Contra(mapa, valor.Texto());
          // The loop check comes before opening, because opening is what would recurse.
          DString bucle = Bucle_Submapa(otro);
          DString e;
          if (!bucle.Es_Vacia() || !Abre(otro.Cadena.Texto(), e, nullptr)) {
            error = "Error reading submap: ";
            error.Anade(bucle.Es_Vacia() ? e : bucle);
            return false;
          }
          // Opening the other file into this same map may change its name, so the name of the
          // outer definition is put back.
          Fichero.Asigna(nombre_mapa);
        }
        break;
      case 1:
        if (clave == "Projection") {
          if (!Proyeccion_Mapa.Lee_Texto(valor.Texto(), error)) {
            // Second attempt: when the whole text is not understood, the part after the comma is
            // tried in the ECW notation. Only if that fails too is the definition marked as not
            // valid.
            const int coma = valor.Busca_Caracter_Desde(1, ',');
            if (coma < 0 || !Proyeccion_Mapa.Lee_ECW(valor.Texto() + coma + 1, error)) valido = false;
          }
        } else if (clave == "Datum") {
          datum = Lista_Datums.Busca_Nombre(valor.Texto());
          if (datum < 0) {
            error = Idioma_DorodEDE.Texto(56);
            error.Anade(valor);
            valido = false;
          }
        } else if (clave == "ProjectionToView") {
          if (!Proyeccion_Vista_Mapa) Proyeccion_Vista_Mapa = std::make_unique<TProyeccion>();
          if (!Proyeccion_Vista_Mapa->Lee_Texto(valor.Texto(), error)) {
            // Dropped on failure so that no half-read view projection remains in use.
            Proyeccion_Vista_Mapa.reset();
            return false;
          }
        } else if (clave == "Coordinates") {
          // Must precede the calibration points, since Lee_Punto interprets them by this value;
          // Escribe_IMP keeps that order by writing the header first.
          coordenadas = int(valor.Entero());
        } else if (clave == "MaxZoomLevel") {
          Max_Zoom = float(valor.Real());
        } else if (clave == "MinZoomLevel") {
          Min_Zoom = float(valor.Real());
        } else if (clave == "ReqVersion") {
          // The small addition makes up for binary rounding: 1.15 times 100 comes out just under
          // 115 and would be cut to 114, while 1.1501 times 100 gives 115.
          const int requerida = int((valor.Real() + 0.0001) * 100);
          if (Obten_Version_Programa() < requerida) {
            error.Anade_Texto("m2 ");
            error.Anade_Texto(Idioma_DorodEDE.Texto(49));
            return false;
          }
        }
        break;
      case 2:
        if (clave == "Bitmap") {
          Fichero_Imagen = Absoluto_Contra(mapa, valor.Texto());
        } else if (clave == "BitsPerPixel") {
          Bits_Pixel = int32_t(valor.Entero());
        } else if (clave == "VectorMap") {
          Fichero_Vectorial = Absoluto_Contra(mapa, valor.Texto());
        } else if (clave == "ScaleMpix") {
          const double s = valor.Real();
          // A scale of practically zero is ignored, and then no vector map is created for it
          // either.
          if (s > 1e-7 && Crea_Vectorial()) Mapa_Vectorial->Pon_Escala(s);
        } else if (clave == "BitmapWidth") {
          Ancho = int32_t(valor.Entero());
        } else if (clave == "BitmapHeight") {
          Alto = int32_t(valor.Entero());
        } else if (clave == "TransparentColor") {
          // Escribe_IMP writes the colour as an unsigned number. Going through uint32_t keeps the
          // low 32 bits, so 4294967294 becomes -2.
          Color_Transparente = int32_t(uint32_t(valor.Entero()));
        } else if (clave == "TolTransparentColor") {
          Tolerancia_Transparente = uint8_t(valor.Entero());
        } else if (clave == "ReloadTime") {
          Periodo_Recarga = double(valor.Entero());
        } else if (clave == "MemoryUse") {
          Uso_Memoria = valor.Entero();
        } else if (clave == "Remote") {
          Remoto = valor.Entero() != 0;
        }
        break;
      case 3:
        // The number after the "P" is not read: points are stored in the order of the lines, so a
        // file that starts with P5 fills index 0.
        if (clave.Caracter(0) == 'P') {
          if (num_puntos == 0 && Puntos.Num() > 0) {
            // A definition replaces whatever points an earlier reader left.
          }
          while (Puntos.Num() <= num_puntos) Puntos.Nuevo();
          TPuntoUnion& p = Puntos.Punto(num_puntos);
          // Reset first so that nothing from a point an earlier reader left at this index survives
          // in fields the line does not set.
          p = TPuntoUnion();
          if (!Lee_Punto(p, valor, coordenadas)) {
            error = "Error reading calibration point IMP2";
            return false;
          }
          ++num_puntos;
        } else if (clave == "Offset") {
          Campos(valor, campos);
          if (campos.size() >= 2) Offset_Calibracion = vector2D(Real(campos[0]), Real(campos[1]));
        }
        break;
      case 4: {
        double x, y;
        if (clave.Caracter(0) == 'M' && Dos_Campos(valor, x, y)) Poligono_Pixel.emplace_back(x, y);
        break;
      }
      case 6: {
        double x, y;
        if (clave.Caracter(0) == 'M' && Dos_Campos(valor, x, y)) {
          // An earlier border is cleared at the first valid vertex, so a definition without this
          // section leaves it in place.
          if (!poligono_coords) Poligono_Coords.Puntos.Vacia();
          TPuntoCoord c(x, y);
          // Vertices are kept in the configured datum while the file gives them in its own, so the
          // Datum line has to come before this section.
          c.Cambia_Datum(datum, configurado);
          Poligono_Coords.Anyade_Punto(c);
          poligono_coords = true;
        }
        break;
      }
      default: break;
    }
  }
}

// Each HLayer names a file that is opened as a layer of this map. Layers opened before a failure
// stay in Submapas, while the one that failed is deleted.
bool TMapa::Lee_Capas_Hipermapa(const char* nombre_mapa, TFicheroQOR& f, DString& error) {
  TItemXML raiz;
  TEstadoXML estado;
  if (!estado.Lee_Item(f, raiz, error)) return false;
  const TStringNomFitx mapa(nombre_mapa);
  for (int i = 0; i < raiz.Num_Hijos(); ++i) {
    TItemXML* capa = raiz.Hijo(i);
    if (!capa || capa->Nombre != "HLayer") continue;
    // Holds the map opened by the latest File element of this HLayer. Zoom limits apply to it, so
    // they count only after File and are ignored for layers that are not maps.
    TMapa* mapa_capa = nullptr;
    for (int j = 0; j < capa->Num_Hijos(); ++j) {
      TItemXML* a = capa->Hijo(j);
      if (!a) continue;
      if (a->Nombre == "File") {
        mapa_capa = nullptr;
        const int tipo = Tipo_Elemento_Extension(a->Valor.Texto());
        TElementoGPS* e = nullptr;
        // Only these element types may be layers; any other extension leaves the pointer null and
        // ends in the error below.
        if (tipo == 0 || tipo == 3 || tipo == 6 || tipo == 8 || tipo == 35) e = Crea_Capa(tipo, this);
        if (!e) {
          error.Formatea("Hipermap layer cannot be created: %s unknown file type: %s", nombre_mapa,
                         a->Valor.Texto());
          return false;
        }
        const TStringNomFitx fichero = Absoluto_Contra(mapa, a->Valor.Texto());
        const DString bucle = Bucle_Submapa(fichero);
        if (!bucle.Es_Vacia()) {
          // Until it is inserted in Submapas nobody else owns the new element, so each refusal has
          // to delete it.
          delete e;
          error = "Error reading submap: ";
          error.Anade(bucle);
          return false;
        }
        if (!e->Abre(fichero.Cadena.Texto(), error, nullptr)) {
          delete e;
          return false;
        }
        if (!Submapas) Submapas = new TVecSubMapas;
        e->Pon_Flag(FLAG_ELEM_SUBMAPA, true);
        // Maps and relief share the TMapa type and go to the list that can be reordered;
        // everything else goes to Otros.
        if (tipo == TIPO_ELEM_MAPA || tipo == TIPO_ELEM_RELIEVE) {
          mapa_capa = static_cast<TMapa*>(e);
          Submapas->Mapas.Inserta(mapa_capa);
        } else {
          Submapas->Otros.Inserta(e);
        }
      } else if (a->Nombre == "MaxZoomLevel") {
        // Set after the layer has been opened, so it overrides a limit from the layer's own
        // definition.
        if (mapa_capa) mapa_capa->Max_Zoom = float(a->Valor.Real());
      } else if (a->Nombre == "MinZoomLevel") {
        if (mapa_capa) mapa_capa->Min_Zoom = float(a->Valor.Real());
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
namespace {

void Linea(TFicheroQOR& f, const char* texto) {
  f.Graba_Texto(texto);
  f.Graba_Texto("\r\n");
}

// Arguments are passed on as they are to a printf-like format, so strings must come in through
// Texto() and numbers must match their specifier.
template <class... A>
void Linea_F(TFicheroQOR& f, const char* formato, A... args) {
  DString s;
  s.Formatea(formato, args...);
  Linea(f, s.Texto());
}

bool Nombre_Escribible(const DString& nombre, DString& error) {
  if (nombre.Busca_Caracter(';') < 0) return true;
  error.Formatea("The file name %s holds a ';', which a map definition cannot keep", nombre.Texto());
  return false;
}

}  // namespace

// Submapas must exist: the caller checks it and this method does not.
void TMapa::Escribe_Capas_Hipermapa(TFicheroQOR& f) {
  TItemXML raiz("HiperMapLayers");
  raiz.Pon_Atributo(false);
  for (TMapa* m : Submapas->Mapas) {
    if (!m) continue;
    TItemXML* capa = raiz.Nuevo_Hijo("HLayer");
    capa->Pon_Atributo(false);
    capa->Anade_Hijo_Valor("File", Acortado(m->Fichero, Fichero).Texto(), true);
    // A layer with its own definition keeps its zoom limits there; for other kinds this is the
    // only place to store them.
    if (!m->Fichero.Es_Extension("imp")) {
      DString z;
      if (m->Max_Zoom > 1e-6) {
        z.Formatea("%.3f", double(m->Max_Zoom));
        capa->Anade_Hijo_Valor("MaxZoomLevel", z.Texto(), true);
      }
      if (m->Min_Zoom > 1e-6) {
        z.Formatea("%.3f", double(m->Min_Zoom));
        capa->Anade_Hijo_Valor("MinZoomLevel", z.Texto(), true);
      }
    }
  }
  for (TElementoGPS* e : Submapas->Otros) {
    if (!e) continue;
    TItemXML* capa = raiz.Nuevo_Hijo("HLayer");
    capa->Pon_Atributo(false);
    capa->Anade_Hijo_Valor("File", e->Fichero.Cadena.Texto(), true);
  }
  TEstadoXML::Graba_Item(f, raiz, 0);
}

bool TMapa::Escribe_IMP(TFicheroQOR& f, DString& error) {
  // Names the file cannot hold are refused before anything is written.
  if (!Nombre_Escribible(Fichero_Imagen.Cadena, error) || !Nombre_Escribible(Fichero_Vectorial.Cadena, error))
    return false;
  if (Submapas) {
    for (TMapa* m : Submapas->Mapas)
      if (m && !Nombre_Escribible(m->Fichero.Cadena, error)) return false;
    for (TElementoGPS* e : Submapas->Otros)
      if (e && !Nombre_Escribible(e->Fichero.Cadena, error)) return false;
  }
  f.Pon_Separador_Salida(0);
  Linea(f, "Senderix MAP File");
  Linea(f, "<Header>");
  Linea(f, "Version=2");
  Linea_F(f, "VerSenderix=%s", Version_Texto);
  DString proyeccion;
  Proyeccion_Mapa.Escribe_Texto(proyeccion);
  Linea_F(f, "Projection=%s", proyeccion.Texto());
  // One value describes all points, so the first point decides for the whole file. Without points
  // the degrees form is chosen.
  const int coordenadas = Puntos.Hay(0) ? Puntos.Punto(0).Coordenada.Proyeccion : 1;
  Linea_F(f, "Coordinates=%d", coordenadas);
  // An index outside the list gives an empty value, which the reader skips.
  Linea_F(f, "Datum=%s", Lista_Datums.Es_Indice(Datum) ? Lista_Datums.Nombre_Datum(Datum).Texto() : "");
  // The limits are written as a pair as soon as one of them is above -0.5, so a limit of 0 is
  // kept, while -1 in both leaves the lines out.
  if (Max_Zoom > -0.5f || Min_Zoom > -0.5f) {
    Linea_F(f, "MaxZoomLevel=%.3f", double(Max_Zoom));
    Linea_F(f, "MinZoomLevel=%.3f", double(Min_Zoom));
  }
  Linea(f, "</Header>");
  // Picture, calibration and border belong to a single map; a map with layers writes only the
  // header, its layer list and its menu.
  if (Num_Submapas() == 0) {
    Linea(f, "<Map>");
    if (!Fichero_Imagen.Es_Vacio()) {
      // The member itself is shortened, so after saving the map holds the bare name when the
      // picture lies in its folder.
      Fichero_Imagen.Cadena = Acortado(Fichero_Imagen, Fichero);
      Linea_F(f, "Bitmap=%s", Fichero_Imagen.Cadena.Texto());
      Linea_F(f, "BitsPerPixel=%d", Bits_Pixel);
    }
    if (!Fichero_Vectorial.Es_Vacio()) {
      Fichero_Vectorial.Cadena = Acortado(Fichero_Vectorial, Fichero);
      Linea_F(f, "VectorMap=%s", Fichero_Vectorial.Cadena.Texto());
      if (Mapa_Vectorial && Mapa_Vectorial->Tiene_Escala_Propia())
        Linea_F(f, "ScaleMpix=%.8f", Mapa_Vectorial->Escala());
    }
    Linea_F(f, "BitmapWidth=%d", Ancho);
    Linea_F(f, "BitmapHeight=%d", Alto);
    // The value -1 stands for no transparent colour, and then the tolerance is left out too.
    if (Color_Transparente != -1) {
      Linea_F(f, "TransparentColor=%u", uint32_t(Color_Transparente));
      Linea_F(f, "TolTransparentColor=%d", int(Tolerancia_Transparente));
    }
    if (Periodo_Recarga > 1.0) Linea_F(f, "ReloadTime=%.1f", Periodo_Recarga);
    Linea(f, "</Map>");
    if (!Fichero_Imagen.Es_Vacio() || !Fichero_Vectorial.Es_Vacio()) {
      Linea(f, "<Calibration>");
      for (int i = 0; i < Puntos.Num(); ++i) {
        // Gaps in the point list are skipped while the others keep their index in the key. As the
        // reader goes by order, the gaps close on the next load.
        if (!Puntos.Hay(i)) continue;
        const TPuntoUnion& p = Puntos.Punto(i);
        if (coordenadas == 0) {
          TPuntoUTM u;
          // A point already in UTM is written as stored; others are converted with the map's
          // datum, and one that cannot be converted becomes a default point.
          if (p.Coordenada.Proyeccion == 0) {
            u = TPuntoUTM(p.Coordenada.X(), p.Coordenada.Y(), p.Coordenada.Zona);
          } else if (!p.Coordenada.A_UTM(u, Datum)) {
            u = TPuntoUTM();
          }
          // The zone takes two digits and its letter, so zone 5 without a letter is written as
          // "05T".
          Linea_F(f, "P%d=%.8f,%.8f,%02d%c,%.8f,%.8f", i, p.Pixel.x, p.Pixel.y, int(u.Zona.Numero),
                  u.Zona.Letra ? u.Zona.Letra : 'T', u.x, u.y);
        } else {
          TPuntoGrados g;
          if (!p.Coordenada.Calcula_Grados(g, Datum)) g = TPuntoGrados(p.Coordenada.X(), p.Coordenada.Y(), 0);
          // The "A" only fills the place of the zone, so that x and y remain the fourth and fifth
          // fields.
          Linea_F(f, "P%d=%.8f,%.8f,A,%.8f,%.8f", i, p.Pixel.x, p.Pixel.y, g.x, g.y);
        }
      }
      if (std::fabs(Offset_Calibracion.x) > 1e-6 || std::fabs(Offset_Calibracion.y) > 1e-6)
        Linea_F(f, "Offset=%.8f,%.8f", Offset_Calibracion.x, Offset_Calibracion.y);
      Linea(f, "</Calibration>");
    }
    if (!Fichero_Vectorial.Es_Vacio() && Mapa_Vectorial) Mapa_Vectorial->Escribe_Capas(f);
    // A pixel border is written only for a map without a vector file; otherwise the border goes
    // out in coordinates, if there is one.
    if (Poligono_Pixel.empty() || !Fichero_Vectorial.Es_Vacio()) {
      if (Poligono_Coords.Num_Puntos() > 0) {
        Linea(f, "<MainPolygonCoords>");
        const int configurado = datum_trabajo_;
        for (int i = 0; i < Poligono_Coords.Num_Puntos(); ++i) {
          TPuntoCoord c = Poligono_Coords.Punto(i);
          // The reader does the opposite conversion: vertices are held in the working datum and
          // written in the one named in the header.
          c.Cambia_Datum(configurado, Datum);
          Linea_F(f, "M%d=%.7f,%.7f", i, c.Longitud, c.Latitud);
        }
        Linea(f, "</MainPolygonCoords>");
      }
    } else {
      Linea(f, "<MainPolygonBitmap>");
      for (size_t i = 0; i < Poligono_Pixel.size(); ++i)
        Linea_F(f, "M%d=%.1f,%.1f", int(i), Poligono_Pixel[i].x, Poligono_Pixel[i].y);
      Linea(f, "</MainPolygonBitmap>");
    }
  }
  if (Submapas && (Submapas->Mapas.Num_Elems() > 0 || Submapas->Otros.Num_Elems() > 0))
    Escribe_Capas_Hipermapa(f);
  if (Menu_Contextual) {
    Linea(f, "<ContextMenu>");
    Menu_Contextual->Graba_XML(f, 1);
    Linea(f, "</ContextMenu>");
  }
  Desmarca_Modificado();
  // Write errors are not tested line by line; the file remembers them and they are reported once,
  // here.
  if (f.Error_Escritura()) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), f.Nombre());
    return false;
  }
  return true;
}

bool TMapa::IMP_A_Texto(DString& texto, DString& error) {
  // The map's own file is given as the picture, so the text describes a picture opened directly.
  // The member keeps this value after the call.
  Fichero_Imagen = Fichero;
  TFicheroQORdatos f(MODO_ESCRIBIR | MODO_TEXTO, 1000);
  if (!Escribe_IMP(f, error)) return false;
  int32_t n = 0;
  char* datos = f.Extrae_Datos(n);
  texto.Asigna_N(datos ? datos : "", n);
  // The buffer taken out of the memory file belongs to this method and is released here once the
  // text has been copied.
  std::free(datos);
  return true;
}

bool TMapa::Lee_Calibracion_Texto(const char* nombre, const char* texto, DString& error, bool& valido) {
  // Works on a private copy, because the memory file needs a writable buffer and texto is const; a
  // null text is read as an empty one.
  std::string copia(texto ? texto : "");
  copia.push_back('\0');
  TFicheroQORdatos f(MODO_LEER | MODO_TEXTO, copia.data(), int32_t(copia.size()));
  DString primera;
  f.Lee_Linea(primera, 19999);
  // The signature line is optional here. When it is absent the reader goes back to the start,
  // otherwise the first line of the definition would be lost.
  if (primera != "Senderix MAP File") f.Posiciona(0);
  const bool ok = Lee_IMP_Texto(nombre, f, error, valido);
  // The map takes the name only after success. The caller also receives valido, so it can tell a
  // text that was read but has an unknown projection or datum.
  if (ok) Fichero.Asigna(nombre);
  return ok;
}
