// Opening a map by the extension of its file, loading its picture or vector
// data, and saving a map by the extension of the new name.
#include <cstring>
#include <exception>
#include <string>

#include "Charts.h"
#include "Charts_util.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Dib_formato.h"
#include "Errores_qor.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idioma_gps.h"
#include "Mapa_vectorial_interfaz.h"
#include "Mapas_dll.h"
#include "Proceso_lento.h"
#include "Registra.h"
#include "Rmap.h"
#include "Visor_ecw.h"
#include "Visor_cache.h"
#include "Vectorq.h"

namespace {

bool Empieza(const char* s, const char* prefijo) { return std::strncmp(s, prefijo, std::strlen(prefijo)) == 0; }

}  // namespace

// Barrier between the loaders and the caller: whatever they throw ends as false plus a text in
// error. The first handler that fits wins, so the vector exception, which carries a code number,
// is asked for ahead of std::exception, and the catch-all must stay last.
bool TMapa::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  try {
    return Abre_Por_Extension(nombre, error, monitor);
  } catch (const TXErrorVectoresDG& e) {
    error.Formatea("Senderix vector exception #%d opening %s", int(e.Codigo), nombre);
    Traza(error.Texto());
  } catch (const std::exception& e) {
    error.Formatea("Senderix error reading maps: %s", e.what());
  } catch (const DString& e) {
    // Code below may throw a plain text, as a DString or a C string; it becomes the error message
    // as it stands.
    error = e;
  } catch (const char* e) {
    error = e;
  } catch (...) {
    error.Formatea("Senderix undefined exception  opening %s", nombre);
    Traza(error.Texto());
  }
  return false;
}

// Picks the reader by extension, then runs the steps that all formats share: matrix, associated
// files, border and world flag. The order of the tests matters: a plug-in is asked after IMP, MAP,
// ECW, JP2 and HMAP, so it cannot take those over, but before RMAP, SID, TOP50 and the vector
// formats, where it goes first if it claims the name.
bool TMapa::Abre_Por_Extension(const char* nombre, DString& error, TMonitorProc* monitor) {
  // Border and size are reset before any reader runs, so nothing of a map opened earlier in this
  // object is taken for the new one. The size stays at -1 until a reader sets it.
  Poligono_Coords.Vacia();
  Poligono_Coords.Puntos.Vacia();
  Ancho = Alto = -1;
  const TStringNomFitx n(nombre);
  bool ok = false;
  if (n.Es_Extension("IMP")) {
    ok = Lee_IMP(nombre, error);
  } else if (n.Es_Extension("MAP")) {
    ok = Lee_Ozi(nombre, error);
  } else if (n.Es_Extension("ECW") || n.Es_Extension("JP2")) {
    ok = Abre_ECW_JP2(nombre, error);
  } else if (n.Es_Extension("HMAP")) {
    ok = Lee_HMAP(nombre, error);
  } else if (Lista_Mapas_PlugIn().Es_Mapa(nombre)) {
    bool valido = true;
    // The plug-in must both read the file and declare the calibration valid. The && looks at
    // valido only after the call has had its chance to change it.
    ok = Lee_Calibracion_PlugIn(nombre, error, valido) && valido;
  } else if (n.Es_Extension("RMAP")) {
    ok = Abre_RMAP(nombre, error);
  } else if (n.Es_Extension("SID")) {
    ok = Abre_SID(nombre, error);
  } else if (n.Es_Extension("TOP50")) {
    ok = Abre_TOP50(nombre, error);
  } else if (n.Es_Extension("MPV") || n.Es_Extension("DBX") || n.Es_Extension("TXT") || n.Es_Extension("GML") ||
             n.Es_Extension("MPVF") || n.Es_Extension("ZNA") || n.Es_Extension("SHP") ||
             Lista_Mapas_PlugIn().Es_Vectorial(nombre)) {
    ok = Abre_Vectorial(nombre, error, monitor);
    // Abre_Vectorial has just copied this flag from the vector map. Formats other than MPV
    // override it with true; an MPV keeps the copied value.
    if (ok && !n.Es_Extension("MPV")) Pon_Flag(FLAG_ELEM_NUEVO, true);
  } else {
    error.Formatea("%s %s", Idioma_Mapas.Texto(24), nombre);
    return false;
  }
  if (!ok) return false;
  // The matrix needs at least two valid calibration points. Its failure is fatal only for a map
  // that names a picture; one without a picture file goes on.
  if (!Crea_Matriz_Transformacion() && !Fichero_Imagen.Es_Vacio()) {
    error = "Error creating transformation matrix for this map";
    return false;
  }
  Carga_Ficheros_Asociados();
  // With no border in pixels or in coordinates, the whole picture is the border: 800 by 600 gives
  // (0,0), (800,0), (800,600), (0,600). The test comes after Carga_Ficheros_Asociados so that a
  // border set by then is respected.
  if (Poligono_Pixel.empty() && Poligono_Coords.Num_Puntos() == 0)
    Poligono_Pixel = {{0, 0}, {double(Ancho), 0}, {double(Ancho), double(Alto)}, {0, double(Alto)}};
  // On a picture map the border in pixels rules, and the one in coordinates is built again from it
  // through the new matrix. A map with a vector file skips this and keeps the border that its
  // reader filled in.
  if (Fichero_Vectorial.Es_Vacio() && !Poligono_Pixel.empty()) {
    Poligono_Coords.Puntos.Vacia();
    for (const vector2D& p : Poligono_Pixel) {
      TPuntoCoord c;
      // One corner that cannot be converted discards the whole border, because a polygon with a
      // missing corner would enclose a different area.
      if (!Pixel_a_Coordenada(p, c)) {
        Poligono_Coords.Vacia();
        Poligono_Coords.Puntos.Vacia();
        break;
      }
      c.Altitud = -1;
      Poligono_Coords.Anyade_Punto(c);
    }
    if (Poligono_Coords.Num_Puntos() > 0) {
      Poligono_Coords.Calcula_Limites();
      Poligono_Coords.Tipo_Polilinea = 6;
    }
  }
  // Stays at the end because it converts the picture corners, which takes both the size and the
  // finished matrix.
  Actualiza_Mapa_Mundo();
  return true;
}

// Looks for a calibration in a fixed order: an IMP beside the picture, the header of the picture,
// the IMP again and then an Ozi MAP. When none fits, the caller gets the message that Calibra_ECW
// left, since companion errors go to a local string.
bool TMapa::Abre_ECW_JP2(const char* nombre, DString& error) {
  TStringNomFitx imp, ozi;
  const bool hay_imp = Busca_Companion(TStringNomFitx(nombre), "IMP", imp);
  const bool hay_ozi = Busca_Companion(TStringNomFitx(nombre), "MAP", ozi);
  // A companion definition counts only when it names this picture.
  auto companion_propio = [&](const TStringNomFitx& f, bool ozi) {
    // Inside the lambda ozi is the bool parameter, which hides the file name of the same name
    // outside. It selects both the search result to check and the reader to use.
    if (!(ozi ? hay_ozi : hay_imp)) return false;
    DString e;
    const bool ok = ozi ? Lee_Ozi(f.Cadena.Texto(), e) : Lee_IMP(f.Cadena.Texto(), e);
    TStringNomFitx imagen;
    // The readers fill this very map, so Nombre_Imagen answers here with the picture that the
    // companion has just named. A definition of some other picture is refused even if it was read
    // without error.
    if (ok && Nombre_Imagen(imagen) && imagen.Igual(nombre)) return true;
    return false;
  };
  if (companion_propio(imp, false)) return true;
  bool calibrado = false;
  if (Calibra_ECW(nombre, error, calibrado) && calibrado) {
    Pon_Flag(FLAG_ELEM_NUEVO, true);
    return true;
  }
  const DString error_previo = error;
  // Reading a companion can replace the picture name even when the companion is then refused, so
  // the name is noted here and put back before giving up.
  const DString imagen_previa = Fichero_Imagen.Cadena;
  if (companion_propio(imp, false) || companion_propio(ozi, true)) return true;
  Fichero_Imagen.Cadena = imagen_previa;
  error = error_previo;
  return false;
}

// The definition travels as text inside the picture file: it is taken out with a temporary reader
// and then parsed like any other calibration text.
bool TMapa::Abre_RMAP(const char* nombre, DString& error) {
  DString texto;
  {
    // The braces end the life of the reader before the text is parsed and the map takes its names;
    // only texto, declared outside, outlives them.
    TVisorSenderixFormat visor;
    if (!visor.Abre(nombre, error, true) || !visor.Lee_Datos_Extra(texto, error)) return false;
  }
  bool valido = true;
  if (!Lee_Calibracion_Texto(nombre, texto.Texto(), error, valido)) return false;
  // The text could be read but does not make a valid map. A reason already given by the parser is
  // kept, and the general message fills in only when there is none.
  if (!valido) {
    if (error.Es_Vacia()) error.Formatea("The map definition inside %s is not valid", nombre);
    return false;
  }
  // The container is both the map and its picture.
  Fichero.Asigna(nombre);
  Fichero_Imagen.Asigna(nombre);
  return true;
}

// Turns the stored picture name into one that can be opened. False means only that the map has no
// picture; true does not promise that the file exists, which Abre_Imagen checks for itself.
bool TMapa::Nombre_Imagen(TStringNomFitx& nombre) const {
  if (Fichero_Imagen.Es_Vacio()) return false;
  const char* s = Fichero_Imagen.Cadena.Texto();
  // Remote addresses and TOP50 names are handed over untouched, since joining them to the folder
  // of the map would spoil them.
  if (Empieza(s, "ecwp://") || Empieza(s, "http://") || Fichero_Imagen.Es_Extension("top50")) {
    nombre = Fichero_Imagen;
    return true;
  }
  nombre = Absoluto_Contra(Fichero, s);
  // When the stored path leads nowhere, a file found beside the map takes its place, which helps
  // with maps moved together with their pictures. If that is missing too, the absolute name is
  // returned.
  if (!nombre.Existe()) {
    bool existe = false;
    const TStringNomFitx junto = Nombre_Junto_Al_Mapa(Fichero, s, existe);
    if (existe || !nombre.Es_Absoluto() || TStringNomFitx(s).Es_Absoluto()) {
      if (existe) nombre = junto;
    }
  }
  return true;
}

// The same search as in Nombre_Imagen for any file name, without the remote cases. With no file in
// either place the result is the absolute name, so the caller finds out when it opens it.
TStringNomFitx TMapa::Resuelve_Nombre(const char* nombre) const {
  TStringNomFitx n = Absoluto_Contra(Fichero, nombre);
  if (!n.Existe()) {
    bool existe = false;
    const TStringNomFitx junto = Nombre_Junto_Al_Mapa(Fichero, nombre, existe);
    if (existe) n = junto;
  }
  return n;
}

namespace {

// Ejecuta_Proceso_Lento hands its task a single untyped pointer, so the arguments of the load are
// packed here. Both pointers are borrowed: Abre_Imagen keeps ownership of the dib and of the text.
struct Carga_Imagen {
  TDibIGformat* dib;
  const char* nombre;
};

bool Tarea_Carga(void* dato, DString& error, TMonitorProc* monitor) {
  // The pointer must come from a Carga_Imagen; the cast has no means of checking it.
  auto* c = static_cast<Carga_Imagen*>(dato);
  return c->dib->Lee(c->nombre, error, monitor);
}

}  // namespace

// Loads into a new dib and hands it to the map only when complete. A map without a picture name
// returns false with no text and keeps what it had loaded; past that check the old picture is
// released, so a failed load leaves the map without one. falta_fichero is set only when the
// presence test fails, not when the reader does.
bool TMapa::Abre_Imagen(int flags, DString& error, bool fondo, bool& falta_fichero, TMonitorProc* monitor) {
  falta_fichero = false;
  TStringNomFitx nombre;
  if (!Nombre_Imagen(nombre)) return false;
  Libera_Imagen();
  error.Vacia();
  // Points into nombre, which therefore must not change while s is in use.
  const char* s = nombre.Cadena.Texto();
  // Names that need not be files on disk pass without a check. A missing file whose folder exists
  // passes as well, and its failure is left to the reader, with falta_fichero still false.
  const bool presente = nombre.Existe() || nombre.Es_Extension("top50") ||
                        (nombre.Es_Extension("ecw") && Empieza(s, "ecwp://")) || Empieza(s, "http://") ||
                        Empieza(s, "sxfile:") || TStringNomFitx(nombre.Directorio()).Existe();
  if (!presente) {
    falta_fichero = true;
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero_Imagen.Cadena);
    return false;
  }
  // The loading thread comes with map painting; until then flag 2 loads here.
  (void)flags;
  // Until it is stored in Imagen the dib belongs to this function alone, so each failing way out
  // below deletes it, exceptions included.
  auto* dib = new TDibIGformat;
  try {
    DString e;
    bool ok;
    // A caller that brings a monitor already follows the progress, so the load runs directly.
    // Without one it goes through Ejecuta_Proceso_Lento with a message, and only there is the
    // error prefixed with the file name.
    if (monitor) {
      ok = dib->Lee(s, e, monitor);
    } else {
      Carga_Imagen c{dib, s};
      const DString mensaje = Formatea_Idioma(Idioma_DorodEDE.Texto(82), nombre.Nombre());
      ok = Ejecuta_Proceso_Lento(Tarea_Carga, &c, e, mensaje.Texto(), Idioma_DorodEDE.Texto(1), fondo);
      if (!ok) {
        DString t = Formatea_Idioma(Idioma_Mapas.Texto(26), s);
        t.Anade_Texto(" ");
        t.Anade(e);
        e = t;
      }
    }
    if (!ok) {
      delete dib;
      error = e;
      return false;
    }
  } catch (const std::exception& ex) {
    delete dib;
    error.Formatea("Error opening the image file: %s", ex.what());
    return false;
  } catch (...) {
    delete dib;
    error = "Undefined error opening the image file";
    return false;
  }
  {
    // The slow load is over before the lock is taken. Picture, rotated picture, angle and geometry
    // change under it together, so a thread holding the same lock cannot see a mixture. Being
    // recursive, it may be taken again by the methods called here.
    std::lock_guard<std::recursive_mutex> l(Cerrojo_Imagenes);
    Imagen = dib;
    // At angle 0 the rotated picture is the same object as the original, not a copy, so the two
    // pointers must not be freed separately.
    Imagen_Girada = dib;
    Angulo_Giro = 0;
    Geometria_Rotacion();
    Tras_Cargar_Imagen();
    // A transparent colour that cannot be applied leaves the picture as it is.
    DString e;
    Aplica_Transparencia(e);
  }
  return true;
}

// ECW headers: the decoder library does not exist on this platform; a JPEG
// 2000 header tells only the size, which carries no calibration.
bool TMapa::Calibra_ECW(const char* nombre, DString& error, bool& calibrado) {
  // The result is false for both formats and only the message differs: for ECW it names the
  // library, for the rest the absent calibration. Abre_ECW_JP2 shows this text when no companion
  // fits.
  calibrado = false;
  const TStringNomFitx n(nombre);
  if (n.Es_Extension("ECW")) {
    error.Formatea("Could not open view for file: %s (the ECW library is not available)", nombre);
    return false;
  }
  error = "This ECW map has no calibration information on it";
  return false;
}

// Reads the vector file, checks its datum and calibrates the map from the extent of its elements.
// A vector object that already exists is used again.
bool TMapa::Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!Mapa_Vectorial) {
    // Crea_Vectorial takes no argument, so the file name has to be in its field beforehand. A
    // pointer still null afterwards is reported as an unsupported format.
    Fichero_Vectorial.Asigna(nombre);
    Crea_Vectorial();
  }
  if (!Mapa_Vectorial) {
    error.Formatea("Format not supported: %s", TStringNomFitx(nombre).Nombre().Texto());
    return false;
  }
  if (!Mapa_Vectorial->Abre_Vectorial(nombre, error, monitor, &Poligono_Coords, Gancho_2())) {
    // The pointer is cleared with the delete because other methods take a non-null Mapa_Vectorial
    // as the sign of a vector map.
    delete Mapa_Vectorial;
    Mapa_Vectorial = nullptr;
    return false;
  }
  Pon_Flag(FLAG_ELEM_NUEVO, Mapa_Vectorial->Tiene_Flag(FLAG_ELEM_NUEVO));
  // The data must be in the datum configured for maps unless the vector map accepts any. The
  // message adds the name of its datum only when the indices are in the list, as the lookup needs
  // a valid one.
  if (Mapa_Vectorial->Datum != Datum_Configurado_Mapas() && !Mapa_Vectorial->Acepta_Cualquier_Datum()) {
    error = Idioma_Mapas.Texto(200);
    if (Lista_Datums.Es_Indice(Datum)) {
      error.Anade_Texto(": ");
      if (Lista_Datums.Es_Indice(Mapa_Vectorial->Datum)) error.Anade(Lista_Datums.Nombre_Datum(Mapa_Vectorial->Datum));
    }
    return false;
  }
  if (!Calibra_Vectorial()) {
    error = "Error 1 opening the MPV file";
    return false;
  }
  // Fichero takes the name only after all the checks. Fichero_Vectorial is set again because the
  // assignment at the top is skipped when the vector object already existed.
  Fichero.Asigna(nombre);
  Fichero_Vectorial.Asigna(nombre);
  return true;
}

// Gives a vector map a picture size and a calibration as if it were a raster: the extent of the
// elements in metres, divided by the scale, becomes width and height. False when there are no
// valid limits, as with a map without elements.
bool TMapa::Calibra_Vectorial() {
  if (!Mapa_Vectorial) return false;
  TRectCoord r;
  Mapa_Vectorial->Anyade_Limites(r);
  if (!r.Valido) return false;
  TPuntoCoord a, b;
  r.Esquina_1(a);
  r.Esquina_2(b);
  vector2D m;
  const bool hay_metros = TPuntoCoord(a.Longitud, a.Latitud).Vector_Metros(TPuntoCoord(b.Longitud, b.Latitud), m);
  // An extent under 50 m in either direction, such as a single point, would give a picture of
  // almost no width or height. It is widened by 50 m on each side, so one point becomes a square
  // of about 100 m.
  if (!hay_metros || std::fabs(m.x) < 50 || std::fabs(m.y) < 50) {
    const TPuntoCoord sw(std::min(a.Longitud, b.Longitud), std::min(a.Latitud, b.Latitud));
    const TPuntoCoord ne(std::max(a.Longitud, b.Longitud), std::max(a.Latitud, b.Latitud));
    TPuntoCoord oeste, sur, este, norte;
    // Directions are in radians clockwise from north: -pi/2 is west, pi south, pi/2 east and 0
    // north.
    sw.Desplaza(oeste, -M_PI / 2, 50);
    sw.Desplaza(sur, M_PI, 50);
    ne.Desplaza(este, M_PI / 2, 50);
    ne.Desplaza(norte, 0, 50);
    const TPuntoCoord esquina_1(oeste.Longitud, sur.Latitud);
    const TPuntoCoord esquina_2(este.Longitud, norte.Latitud);
    r = TRectCoord(esquina_1, esquina_2);
    // Corners and size are taken again from the widened rectangle, because m sets the pixel size
    // below.
    r.Esquina_1(a);
    r.Esquina_2(b);
    a.Vector_Metros(b, m);
  }
  int w = 1000, h = 1000;
  const double s = Mapa_Vectorial->Escala();
  // The scale is in metres per pixel: 5000 by 2000 m at 2.5 gives 2000 by 800 pixels. Without a
  // usable scale the picture stays at 1000 by 1000, which also avoids a division by zero.
  if (s > 1e-6) {
    w = int(std::fabs(m.x) / s);
    h = int(std::fabs(m.y) / s);
  }
  TProyeccion p;
  // The projection chosen for the view goes before that of the vector data; if the result is
  // empty, a null pointer tells Calibra_Rectangulo that none is given.
  if (Proyeccion_Vista_Mapa)
    p.Copia(Proyeccion_Vista_Mapa.get());
  else
    Mapa_Vectorial->Proyeccion_Vectorial(p);
  // The name is kept across the call and put back, and Virtual is cleared afterwards, so that the
  // map still counts as the one from its file whatever Calibra_Rectangulo does with those fields.
  const TStringNomFitx fichero = Fichero;
  const bool ok = Calibra_Rectangulo(r, w, h, p.Esta_Vacia() ? nullptr : &p);
  Fichero = fichero;
  Virtual = false;
  return ok;
}

bool TMapa::Abre_Vectorial_Datos(int flags, DString& error, bool fondo, TMonitorProc* monitor) {
  (void)flags;
  (void)fondo;
  if (!Crea_Vectorial()) return false;
  const TStringNomFitx n = Resuelve_Nombre(Fichero_Vectorial.Cadena.Texto());
  // The data goes first because the calibration below is drawn from the limits of the loaded
  // elements.
  if (!Mapa_Vectorial->Carga_Datos(n.Cadena.Texto(), Proyeccion_Mapa, Datum, error, monitor)) return false;
  if (!Calibra_Vectorial()) {
    error = "Error, the vector map has no elements";
    return false;
  }
  Mapa_Vectorial->Fichero = n;
  return true;
}

// ---------------------------------------------------------------------------
bool TMapa::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  // A vector object decides the branch, even if the map has a picture as well. Graba_Vectorial
  // relies on this and uses Mapa_Vectorial without checking it.
  return Mapa_Vectorial ? Graba_Vectorial(nombre, error, monitor) : Graba_Raster(nombre, error, monitor);
}

bool TMapa::Graba_Raster(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre);
  if (n.Es_Extension("tfw") || n.Es_Extension("jgw") || n.Es_Extension("pgw") || n.Es_Extension("sdw"))
    return Graba_Calibracion_World(nombre, error, monitor);
  if (n.Es_Extension("RMAP")) return Graba_RMAP(nombre, error, monitor);
  if (n.Es_Extension("MAP")) return Escribe_Ozi(nombre, error);
  if (n.Es_Extension("HMAP")) return Graba_HMAP(nombre, error, monitor);
  if (n.Es_Extension("ecw") || n.Es_Extension("JP2")) return Graba_ECW(nombre, error, monitor);
  if (n.Es_Extension("JPG") || n.Es_Extension("PNG") || n.Es_Extension("BMP")) return Graba_Imagen(nombre, error, monitor);
  if (n.Es_Extension("IMP")) return Graba_IMP(nombre, error);
  error = Idioma_Mapas.Texto(50);
  return false;
}

// Writes the definition to a file that replaces the old one only on success. The map already
// carries the new name while Escribe_IMP runs and gets the former one back if anything fails.
bool TMapa::Graba_IMP(const char* nombre, DString& error) {
  if (!TStringNomFitx(nombre).Es_Extension("IMP")) {
    error = Idioma_Mapas.Texto(50);
    return false;
  }
  Crea_Matriz_Transformacion();
  Actualiza_Mapa_Mundo();
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_TEXTO | MODO_SEGURO)) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    return false;
  }
  const TStringNomFitx anterior = Fichero;
  Fichero.Asigna(nombre);
  bool ok = Escribe_IMP(f, error);
  // The mark has to come before Cierra, which is where the new file would be committed.
  if (!ok) f.Marca_Error_Escritura();
  // The old file stays unless the new one was written and committed whole.
  if (!f.Cierra() && ok) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(51), nombre);
    ok = false;
  }
  if (!ok) Fichero = anterior;
  return ok;
}

bool TMapa::Graba_Imagen(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!Imagen) {
    error = "Error, no image loaded";
    return false;
  }
  // A TDibIGformat can write itself; a picture of another class is first copied into a temporary
  // one that can.
  if (auto* dib = dynamic_cast<TDibIGformat*>(Imagen)) return dib->Graba(nombre, error, monitor);
  TDibIGformat copia;
  copia.Copia(*Imagen);
  return copia.Graba(nombre, error, monitor);
}

// Under a new name the picture is compressed again, at the configured ratio or 30 without a
// configuration. Under its own name only the calibration data in the file is written.
bool TMapa::Graba_ECW(const char* nombre, DString& error, TMonitorProc* monitor) {
  TStringNomFitx imagen;
  if (!Nombre_Imagen(imagen) || !imagen.Igual(nombre)) {
    bool con_calibracion = false;
    const double ratio = config ? double(config->ECW_Compresion.Valor()) : 30.0;
    if (!Guarda_ECW_Calibrado(nombre, ratio, con_calibracion, error, monitor)) return false;
    Fichero_Imagen.Asigna(nombre);
    // When the calibration went into the new file, that file is the map. Otherwise the map becomes
    // an IMP of the same name, "sierra.ecw" giving "sierra.imp", marked as modified and new
    // because that definition has not been written yet.
    if (con_calibracion) {
      Fichero.Asigna(nombre);
    } else {
      Marca_Modificado();
      Fichero.Asigna(nombre);
      Fichero.Cambia_Extension("imp");
      Pon_Flag(FLAG_ELEM_NUEVO, true);
    }
    return true;
  }
  TDatosCalibracionECW datos;
  bool utilizable = false;
  if (!Calcula_Calibracion_ECW(datos, utilizable, error)) return false;
  if (!utilizable) return true;
  return Graba_Info_ECW(nombre, datos, error);
}

bool TMapa::Graba_RMAP(const char* nombre, DString& error, TMonitorProc* monitor) {
  if (!Imagen) {
    error = "Error, no dib for MMAP";
    return false;
  }
  // A picture already read from an RMAP file: that file is copied.
  TVisorSenderixFormat* rmap = nullptr;
  // Looks for the RMAP reader behind the picture, either directly or inside the cache that wraps
  // it. A null result sends the picture down the way of a new file.
  if (auto* dib = dynamic_cast<TDibIGformat*>(Imagen)) {
    rmap = dynamic_cast<TVisorSenderixFormat*>(dib->Visor());
    if (auto* cache = dynamic_cast<TVisorSenderixFormat_Cache*>(dib->Visor()))
      rmap = dynamic_cast<TVisorSenderixFormat*>(cache->Visor_Envuelto);
  }
  const TStringNomFitx anterior = Fichero, anterior_imagen = Fichero_Imagen;
  auto restaura = [&] {
    Fichero = anterior;
    Fichero_Imagen = anterior_imagen;
  };
  // The new name is set before the definition is turned into text, and the text is made before any
  // file is touched, so an error there costs nothing but putting the names back.
  Fichero.Asigna(nombre);
  DString texto;
  if (!IMP_A_Texto(texto, error)) {
    restaura();
    return false;
  }
  if (rmap) {
    // Saving over the same file skips the copy and renews only the definition inside it.
    if (!rmap->Nombre_Fichero.Igual(nombre) && !rmap->Copia_Como(nombre, error, monitor)) {
      restaura();
      return false;
    }
    const bool ok = Graba_IMP_En_RMAP(*rmap, error);
    // The loaded picture goes on reading through this object, so it returns to reading whether or
    // not the definition was written.
    rmap->Abre_Lectura();
    if (!ok) restaura();
    return ok;
  }
  // A new file, with the definition inside it from the start.
  TVisorSenderixFormat visor;
  visor.Texto_Extra = texto;
  if (!visor.Graba_Desde_Imagen(*Imagen, nombre, error, monitor, "")) {
    restaura();
    return false;
  }
  return true;
}

// The text is made from the present state of the map, so Fichero must already hold the new name
// when this is called.
bool TMapa::Graba_IMP_En_RMAP(TVisorSenderixFormat& visor, DString& error) {
  DString texto;
  if (!IMP_A_Texto(texto, error)) return false;
  return visor.Graba_Datos_Extra(texto.Texto(), int(texto.Longitud()), error);
}

bool TMapa::Graba_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre);
  if (n.Es_Extension("MPV")) {
    // MPV holds vector data alone, so a map with a picture is refused, as is one that has no file
    // name yet.
    if (!Fichero_Imagen.Es_Vacio() || Fichero.Es_Vacio() || !Mapa_Vectorial->Se_Puede_Grabar_MPV()) {
      error = "This map cannot be saved. ";
      return false;
    }
    // The limits are taken after the preparation, so that the calibration matches the elements
    // about to be written.
    Mapa_Vectorial->Prepara_Grabar(monitor);
    Calibra_Vectorial();
    if (!Mapa_Vectorial->Gravate_Como(nombre, error, monitor)) return false;
    Fichero.Asigna(nombre);
    return true;
  }
  if (n.Es_Extension("MPVF")) {
    // The compactor may be absent, hence the test before the call; the map must also be editable.
    const TCompactadorVectorial compacta = Compactador_Vectorial();
    if (compacta && Mapa_Vectorial->Es_Editable()) return compacta(*this, nombre, error, monitor);
    error = "Cannot save into MPVF";
    return false;
  }
  if (n.Es_Extension("DBX") || n.Es_Extension("TXT")) {
    error = "This map cannot be saved";
    return false;
  }
  // The first condition is about the format the data came from, the second about the format asked
  // for; both have to allow writing.
  const bool reescribible = Fichero_Vectorial.Es_Extension("mpv") || Fichero_Vectorial.Es_Extension("dxf") ||
                            Fichero_Vectorial.Es_Extension("dwg") ||
                            Lista_Mapas_PlugIn().Es_Vectorial(Fichero_Vectorial.Cadena.Texto());
  const bool escribible = n.Es_Extension("imp") || n.Es_Extension("dxf") || n.Es_Extension("dwg") ||
                          Lista_Mapas_PlugIn().Es_Vectorial(nombre);
  if (reescribible && escribible) {
    if (Mapa_Vectorial->Esta_Modificado() || !Fichero.Igual(nombre)) {
      // Saving as IMP, or under the map's own name, sends the elements back to their own vector
      // file: a map of "calles.dxf" saved as "calles.imp" writes calles.dxf here. A different
      // vector name is written directly. Unmodified data under the same name is not written at
      // all.
      const bool mismo = Fichero.Igual(nombre) || n.Es_Extension("imp");
      const TStringNomFitx destino = mismo ? Resuelve_Nombre(Fichero_Vectorial.Cadena.Texto()) : n;
      if (!Mapa_Vectorial->Gravate_Como(destino.Cadena.Texto(), error, monitor)) return false;
    }
    if (n.Es_Extension("IMP")) Graba_IMP(nombre, error);
    return true;
  }
  if (n.Es_Extension("IMP")) {
    Graba_IMP(nombre, error);
    return false;
  }
  error = Idioma_Mapas.Texto(50);
  return false;
}
