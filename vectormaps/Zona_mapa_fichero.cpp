// The ZNA/MPV file of zone maps: header, polygon section (zlib below 100000
// polylines), routing networks and place-name index; saving and exports.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Config_gps.h"
#include "Crypt_qor.h"
#include "Datums.h"
#include "Dibujo_vectorial.h"
#include "Fichero_qor_datos.h"
#include "Guardado_seguro.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Indice_geocodes.h"
#include "Mapa_vectorial_interfaz.h"
#include "Monitor_proc.h"
#include "Nom_fitx.h"
#include "Proyeccion.h"
#include "Red_mapa.h"
#include "Zip_qor.h"
#include "Zona_mapa.h"

namespace {

// Without a configuration object datum 0 is used.
int Datum_Configurado_Zona() { return config ? config->Datum.Valor() : 0; }

// Signed 64 bits, so stored counts can be multiplied and compared with it without overflow.
int64_t Restantes_Zona(TFicheroQOR& f) { return f.Tamano64() - f.Posicion64(); }

bool Lee_Texto_Zona(TFicheroQOR& f, DString& s) {
  // The record is a 2-byte length, the characters and one closing byte, so even an empty text
  // takes 3 bytes and "abc" takes 6. On failure s is not touched.
  if (Restantes_Zona(f) < 3) return false;
  uint16_t n = 0;
  if (!f.Lee_Bloque(&n, 2) || int64_t(n) + 1 > Restantes_Zona(f)) return false;
  std::string b(size_t(n) + 1, '\0');
  if (!f.Lee_Bloque(b.data(), int64_t(n) + 1)) return false;
  s.Asigna_N(b.data(), int(n));
  return true;
}

// The header text as it is stored: enciphered with the zone's cipher.
DString Cifra(const DString& texto) {
  DString cifrado;
  // Lee_Cabecera_Zona deciphers with the same constant; changing it would make the header texts of
  // existing files unreadable.
  TCryptQOR(zona::Cifra_Cabecera).Encripta(texto, cifrado);
  return cifrado;
}

// A stored length of the compressed polygon section.
bool Lee_Longitud(TFicheroQOR& f, int32_t& n) {
  // Lengths are stored as 6824 - 2n: the word 4824 gives 1000. A word such as 6826 gives -1 and is
  // refused.
  if (Restantes_Zona(f) < 4) return false;
  n = zona::Decodifica_Longitud(f.Lee_Entero());
  return n >= 0;
}

// Names for which Gravate_Como exports a drawing instead of writing a zone file.
bool Es_Extension_Dibujo(const TStringNomFitx& n) {
  return n.Es_Extension("SHP") || n.Es_Extension("E00") || n.Es_Extension("DWG") || n.Es_Extension("DXF") ||
         n.Es_Extension("DGN") || n.Es_Extension("MP");
}

// The smallest stored polyline record and label, to check counts against
// the bytes left before anything is allocated.
constexpr int64_t Bytes_Minimos_Polilinea = 8;
constexpr int64_t Bytes_Minimos_Label = 22 + 3;

}  // namespace

bool TZonaMapa::Falla_Lectura(DString& error, const char* texto) {
  // A null text keeps the message already in error. The constant false lets a reader report and
  // leave in one statement.
  if (texto) error = texto;
  return false;
}

// ---------------------------------------------------------------------------
// Opening

bool TZonaMapa::Abre_Fichero_Zona(TFicheroQOR& f, const char* nombre, DString& error) {
  Fichero = nombre;
  // A file shorter than 4 bytes cannot even hold the version word, so it is reported like one that
  // does not open.
  if (!f.Abre(nombre, MODO_LEER | MODO_BINARIO | MODO_HANDLE) || f.Tamano64() < 4) {
    error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), nombre);
    return false;
  }
  version_ = f.Lee_Entero();
  // The version travels with the file object because Lee_Poligonos_Zona asks the file for it, not
  // the map.
  f.Pon_Version(version_);
  // Versions 0 to 25 are accepted, 25 being the one Gravate_Como writes.
  if (version_ >= 26 || version_ < 0) {
    error = Idioma_DorodEDE.Texto(49);
    return false;
  }
  return true;
}

// The fields carry no tags, so their order and the version tests are the format itself: one wrong
// size shifts all that follows. Members change as reading proceeds, also when it fails later;
// Lee_Zona then empties the map.
bool TZonaMapa::Lee_Cabecera_Zona(TFicheroQOR& f, DString& error, int& modo_coord) {
  const int32_t v = version_;
  modo_coord = 0;
  DString nombre_datum;
  if (!Lee_Texto_Zona(f, nombre_datum)) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
  const int datum = Lista_Datums.Busca_Nombre(nombre_datum.Texto());
  // The datum is stored by name, and an unknown one stops the load because the coordinates could
  // not be converted.
  if (datum < 0) {
    error = Idioma_DorodEDE.Texto(56);
    error.Anade(nombre_datum);
    return false;
  }
  Datum = datum;
  if (v > 1) {
    if (Restantes_Zona(f) < 4) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    modo_coord = f.Lee_Entero();
    if (modo_coord != 0 && modo_coord != 1) return Falla_Lectura(error, zona::Error_Sist_Coords);
    TPuntoCoord a, b;
    // The 12 bytes required after the corners are the projection number and the scale read below.
    if (!a.Lee_Binario(f, modo_coord == 1) || !b.Lee_Binario(f, modo_coord == 1) || f.Fin_Fichero() ||
        Restantes_Zona(f) < 12)
      return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    const int destino = Datum_Configurado_Zona();
    // Only the corners are converted here. Datum keeps the file's value, from which Lee_Zona later
    // learns that the polylines need converting.
    if (datum != destino) {
      a.Cambia_Datum(datum, destino);
      b.Cambia_Datum(datum, destino);
    }
    Polilineas.Limites_Conjunto = TRectCoord(a, b);
    Rectangulo = Polilineas.Limites_Conjunto;
    const int32_t proyeccion = f.Lee_Entero();
    // A negative number stands for no projection.
    if (proyeccion >= 0)
      Polilineas.Proyeccion.Asigna_Tipo(proyeccion);
    else
      Polilineas.Proyeccion.Borra_Proyeccion();
    Escala_Inversa = f.Lee_Real();
  }
  if (v > 2) {
    if (Restantes_Zona(f) < 1) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Flag_Cabecera = f.Lee_Bool();
    DString cifrado;
    if (!Lee_Texto_Zona(f, cifrado)) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Texto_Cabecera.Vacia();
    TCryptQOR(zona::Cifra_Cabecera).Desencripta(cifrado, Texto_Cabecera);
  }
  if (v > 5) {
    Contorno.Vacia();
    // Read only to move past its bytes; the contour is emptied again straight away.
    if (!Contorno.Lee_Cuerpo(f, modo_coord, 1, error)) return false;
    Contorno.Vacia();
  }
  if (v > 8) {
    if (Restantes_Zona(f) < 4) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Memoria_Estimada = f.Lee_Sin_Signo();
  }
  // The layers must be in place before the polygon section, where each polyline looks up its
  // layer.
  if (v > 11 && !Polilineas.Capas.Lee_Capas_Binario(f, error)) return false;
  if (v > 22 && !Polilineas.Capas_Categoria.Lee_Capas_Binario(f, error)) return false;
  if (v > 23) {
    if (Restantes_Zona(f) < 1) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Dos_Pasadas = f.Lee_Char() != 0;
  }
  if (v > 12) {
    // One byte for the flag and four for the length.
    if (Restantes_Zona(f) < 5) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Flag_Bloque = f.Lee_Bool();
    const int32_t n = f.Lee_Entero();
    // The length is checked against the bytes left before memory is reserved for it.
    if (n < 0 || n > Restantes_Zona(f)) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Bloque.assign(size_t(n), 0);
    if (n > 0 && !f.Lee_Bloque(Bloque.data(), n)) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
  }
  if (v > 16) {
    if (Restantes_Zona(f) < 5) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    const uint32_t marca = f.Lee_Sin_Signo();
    f.Lee_Char();
    // A different mark means that the fields before it did not end where they should, so reading
    // stops. The character after the mark is skipped without a check.
    if (marca != zona::Marca) return false;
  }
  if (v > 18) {
    if (Restantes_Zona(f) < 1) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    Flag_3D = f.Lee_Bool();
  }
  return true;
}

bool TZonaMapa::Lee_Poligonos_Zona(TFicheroQOR& f, int modo_coord, TMonitorProc* monitor, DString& error) {
  // The version comes from f because f may be the unpacked section in memory, to which Lee_Zona
  // gives the file's version.
  const int32_t v = f.Version();
  if (v > 4) {
    // The contour goes into a local object and is dropped; reading it only advances the position.
    TPolilineaCoords contorno(nullptr);
    if (!contorno.Lee_Cuerpo(f, modo_coord, 1, error)) return false;
  }
  if (Restantes_Zona(f) < 4) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
  const int32_t n = f.Lee_Entero();
  int32_t reservado = 0;
  if (v > 9) {
    if (Restantes_Zona(f) < 4) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    // This second count only widens the monitor's range; Graba_Poligonos_Zona writes 0.
    reservado = f.Lee_Entero();
  }
  // A count of 1,000,000 needs at least 8,000,000 bytes left. The product is made in 64 bits so
  // that a damaged count cannot wrap round and pass.
  if (n < 0 || int64_t(n) * Bytes_Minimos_Polilinea > Restantes_Zona(f))
    return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
  if (monitor) monitor->Inicia(int32_t(std::clamp<int64_t>(int64_t(n) + std::max(reservado, 0), 0, INT32_MAX)));
  for (int32_t i = 0; i < n; ++i) {
    // Held by a unique_ptr until it enters the set, so the early return below does not leak it.
    auto p = std::make_unique<TPolilineaCoords>(&Polilineas);
    if (!p->Lee_Cuerpo(f, modo_coord, v, error)) {
      if (error.Es_Vacia()) error = zona::Error_Leyendo_Poligonos;
      return false;
    }
    p->Calcula_Limites();
    if (monitor) monitor->Avanza();
    // A polyline without points is left out, so the set may end up smaller than n and positions in
    // it may differ from those in the file.
    if (p->Num_Puntos() == 0) continue;
    p->Capa = Polilineas.Capas.Busca_Capa(p->Num_Capa);
    Polilineas.Polilineas.Inserta(p.release());
  }
  if (v > 7) {
    if (Restantes_Zona(f) < 4) return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    const int32_t k = f.Lee_Entero();
    // With at least 25 bytes per label, 1000 labels need 25,000 bytes left.
    if (k < 0 || int64_t(k) * Bytes_Minimos_Label > Restantes_Zona(f))
      return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
    for (int32_t i = 0; i < k; ++i) {
      TLabelCoord label;
      if (!TCjtoPolilineasCoords::Lee_Label(label, f, modo_coord == 1))
        return Falla_Lectura(error, zona::Error_Leyendo_Poligonos);
      Polilineas.Anyade_Label(label);
      if (monitor) monitor->Avanza();
    }
  }
  return true;
}

// Reads the whole file into an emptied map: header, polygons, networks and index. A failure in the
// header, the polygons or the index empties the map again, so the caller gets a complete map or
// none; networks that cannot be read are simply left out.
bool TZonaMapa::Lee_Zona(const char* nombre, DString& error, TMonitorProc* monitor) {
  Vacia();
  auto f = std::make_unique<TFicheroQOR>();
  int modo = 0;
  bool ok = Abre_Fichero_Zona(*f, nombre, error) && Lee_Cabecera_Zona(*f, error, modo);
  const int32_t v = version_;
  char marca = 0;
  // From version 4 on a mark precedes the polygon section, and any mark other than the compressed
  // one is read as plain. Older files have no mark and are always plain.
  if (ok && v >= 4) {
    ok = Restantes_Zona(*f) >= 1;
    if (ok) marca = f->Lee_Char();
    else error = zona::Error_Leyendo_Poligonos;
  }
  if (ok && v >= 4 && marca == zona::Marca_Comprimida) {
    int32_t comprimido = 0, descomprimido = 0;
    // Both lengths are checked before the buffers are reserved: 1000 compressed bytes may claim at
    // most 1,041,024 unpacked ones.
    ok = Lee_Longitud(*f, comprimido) && Lee_Longitud(*f, descomprimido) && comprimido > 0 &&
         comprimido <= Restantes_Zona(*f) && descomprimido > 0 &&
         // zlib expands at most about 1032 to 1.
         int64_t(descomprimido) <= int64_t(comprimido) * 1040 + 1024;
    std::vector<uint8_t> z, datos;
    if (ok) {
      z.resize(size_t(comprimido));
      datos.resize(size_t(descomprimido));
      // Goes in as the size of the buffer and must come back with exactly the stored length,
      // otherwise the section is taken as damaged.
      int largo = descomprimido;
      ok = f->Lee_Bloque(z.data(), comprimido) &&
           Descomprime_Memoria(1, z.data(), comprimido, datos.data(), largo) && largo == descomprimido;
    }
    if (ok) {
      TFicheroQORdatos m(MODO_LEER | MODO_BINARIO, reinterpret_cast<char*>(datos.data()), descomprimido);
      m.Pon_Version(v);
      DString cifrado;
      // In the compressed form the enciphered header text is repeated before the polygons. It is
      // read only to step past it.
      ok = Lee_Texto_Zona(m, cifrado) && Lee_Poligonos_Zona(m, modo, monitor, error);
    }
    if (!ok) error = zona::Error_Leyendo_Poligonos;
  } else if (ok) {
    ok = Lee_Poligonos_Zona(*f, modo, monitor, error);
    // The plain branch keeps a more precise message from the polyline reader if there is one.
    if (!ok && error.Es_Vacia()) error = zona::Error_Leyendo_Poligonos;
  }
  if (ok && v > 6) {
    // The network pair; an empty one (a zone without networks) ends the file
    // for this map.
    auto redes = Crea_Redes();
    DString error_red;
    // Remembered so that a failed network read can go back to where it began and the load can go
    // on without networks.
    const int64_t posicion = f->Posicion64();
    if (redes->Lee(*f, true, Datum, &cerrojo_fichero_, error_red)) {
      // The pair moves into the zone first, since the index is built on the detailed network the
      // zone holds.
      redes_ = std::move(redes);
      if (v > 24 && Restantes_Zona(*f) >= 1 && f->Lee_Char() != 0) {
        auto indice = std::make_unique<TIndiceGeoCodesMPVF>(redes_->Detallada());
        // Unlike the networks, an index that is announced but cannot be read makes the whole load
        // fail.
        ok = Restantes_Zona(*f) >= 4;
        if (ok) {
          const int32_t largo = f->Lee_Entero();
          ok = largo >= 0 && largo <= Restantes_Zona(*f) && indice->Lee(*f, false, Datum, &cerrojo_fichero_);
        }
        if (ok)
          Indice_GeoCodes = std::move(indice);
        else
          error = zona::Error_Indice;
      }
    } else {
      f->Posiciona64(posicion);
    }
  }
  if (!ok) {
    Vacia();
    return false;
  }
  // Moving the pointer does not move the file object, so the networks and the index, which were
  // given *f and the lock, can go on using it.
  fichero_ = std::move(f);
  const int destino = Datum_Configurado_Zona();
  if (Datum != destino) {
    // Both explicitly: a vector map's own conversion also takes its networks.
    TZonaMapa::Cambia_Datum(Datum, destino);
    if (redes_) redes_->Cambia_Datum(Datum, destino);
    // Changed last, because both conversions above still need the file's datum as their source.
    Datum = destino;
  }
  // Comes after the conversion so that the rectangle is in the configured datum; it replaces the
  // one taken from the header corners.
  Recalcula_Extremos(monitor);
  Pon_Flag(FLAG_ELEM_NUEVO, false);
  Fichero = nombre;
  return true;
}

bool TZonaMapa::Carga_Por_Extension(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  if (n.Es_Extension("ZNA") || n.Es_Extension("MPV")) {
    TFicheroQOR f;
    if (!Abre_Fichero_Zona(f, nombre, error)) return false;
    // A version 1 header holds only the datum name, with no corners, projection or scale, so the
    // first look has to read everything. The file is closed first because Lee_Zona opens it again.
    if (version_ == 1) {
      f.Cierra();
      return Lee_Zona(nombre, error, nullptr);
    }
    int modo = 0;
    // For later versions the header is enough at this point; Carga_Datos reads the polygons when
    // they are needed.
    if (!Lee_Cabecera_Zona(f, error, modo)) return false;
    const int destino = Datum_Configurado_Zona();
    if (Datum != destino) Datum = destino;  // the corners are converted already
    return true;
  }
  if (n.Es_Extension("DBX") || n.Es_Extension("GML") || n.Es_Extension("TXT")) {
    // Their readers are not part of this program yet.
    error = zona::Error_Formato;
    error.Anade_Texto(nombre);
    return false;
  }
  error = zona::Error_Extension;
  error.Anade_Texto(nombre ? nombre : "");
  return false;
}

bool TZonaMapa::Abre_Vectorial(const char* nombre, DString& error, TMonitorProc* monitor, TPolilineaCoords* poligono,
                               int) {
  if (!Carga_Por_Extension(nombre, error, monitor)) return false;
  // poligono is emptied even when the map has no contour, so the caller does not keep an old
  // outline.
  if (poligono) {
    poligono->Vacia();
    if (Contorno.Num_Puntos() > 0) {
      poligono->Copia(Contorno);
      poligono->Calcula_Limites();
    }
  }
  return true;
}

bool TZonaMapa::Carga_Datos(const char* nombre, const TProyeccion&, int, DString& error, TMonitorProc* monitor) {
  // A chart's full load: the polygons after the first look at the header.
  if (Polilineas.Num_Polilineas() > 0) return true;
  const TStringNomFitx n(nombre ? nombre : "");
  // Carga_Por_Extension has already filled the map for a version 1 file, so only later versions
  // normally get as far as this read.
  if (!n.Es_Extension("ZNA") && !n.Es_Extension("MPV")) return false;
  return Lee_Zona(nombre, error, monitor);
}

bool TZonaMapa::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  // Only ZNA opens as an element of its own; an MPV name falls through to the format error and is
  // opened through Abre_Vectorial instead.
  if (n.Es_Extension("ZNA")) {
    if (Lee_Zona(nombre, error, monitor)) return true;
    Vacia();
    return false;
  }
  if (n.Es_Extension("PLT")) return false;
  error = zona::Error_Formato;
  error.Anade_Texto(nombre ? nombre : "");
  return false;
}

// ---------------------------------------------------------------------------
// Saving

bool TZonaMapa::Graba_Poligonos_Zona(TFicheroQOR& f, int modo_coord, TMonitorProc* monitor, int version) {
  // Mirrors Lee_Poligonos_Zona field by field with the same version tests, so the two have to
  // change together.
  bool ok = true;
  if (version > 4) ok = Contorno.Graba_Cuerpo(f, modo_coord, 1);
  const int n = Polilineas.Num_Polilineas();
  ok = ok && f.Graba_Entero(n);
  if (version > 9) ok = ok && f.Graba_Entero(0);
  if (monitor) monitor->Inicia(n);
  for (int i = 0; ok && i < n; ++i) {
    ok = Polilineas.Polilinea(i).Graba_Cuerpo(f, modo_coord, version);
    if (monitor) {
      monitor->Avanza();
      // A cancelled save returns false like a failed write, and Gravate_Como then marks the file
      // as failed.
      if (monitor->Cancelado()) return false;
    }
  }
  // From version 8 on the reader expects a label count here; zero means that none follow.
  if (version > 7) ok = ok && f.Graba_Entero(0);
  return ok;
}

bool TZonaMapa::Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) {
  const TStringNomFitx n(nombre ? nombre : "");
  if (n.Es_Extension("DBX")) {
    Fichero = nombre;
    return false;
  }
  // An export returns before Fichero is changed and before the modified mark is cleared, so the
  // map still belongs to its zone file and still counts as unsaved.
  if (Es_Extension_Dibujo(n)) return Graba_Dibujo(nombre, error, monitor, &Polilineas.Proyeccion, Datum);
  Fichero = nombre;
  if (!n.Es_Extension("MPV") && !n.Es_Extension("ZNA")) {
    error = zona::Error_Formato;
    error.Anade(n.Extension());
    return false;
  }
  // An index read on demand would read from the file being replaced: take
  // its blocks into memory first.
  TFicheroQOR f;
  if (!f.Abre(nombre, MODO_ESCRIBIR | MODO_BINARIO | MODO_SEGURO | MODO_BAK_ANADIDO)) {
    error = Texto_Fallo_Grabar(f, nombre, Idioma_DorodEDE.Texto(51));
    return false;
  }
  const int32_t v = zona::Version;
  f.Pon_Version(v);
  // Loading converts the coordinates to the configured datum, so that is the name to store with
  // them.
  const int datum = Datum_Configurado_Zona();
  TPuntoCoord a, b;
  Rectangulo.Esquina_1(a);
  Rectangulo.Esquina_2(b);
  // The order must match Lee_Cabecera_Zona. The 1 after the datum name is the coordinate mode, and
  // it has to agree with the true given to the corners and the 1 given to the polyline bodies.
  bool ok = f.Graba_Entero(v) && f.Graba_Texto(Lista_Datums.Nombre_Datum(datum).Texto()) && f.Graba_Entero(1) &&
            a.Graba_Binario(f, true) && b.Graba_Binario(f, true) && f.Graba_Entero(Polilineas.Proyeccion.Tipo()) &&
            f.Graba_Real(Escala_Inversa) && f.Graba_Bool(Flag_Cabecera) && f.Graba_Texto(Cifra(Texto_Cabecera).Texto()) &&
            Contorno.Graba_Cuerpo(f, 1, 1);
  // Memoria is forced to recalculate so that the stored estimate fits the polylines being written,
  // not those once loaded.
  ok = ok && f.Graba_Sin_Signo(uint32_t(Memoria(true))) && Polilineas.Capas.Graba_Capas_Binario(f) &&
       Polilineas.Capas_Categoria.Graba_Capas_Binario(f) && f.Graba_Char(Dos_Pasadas ? 1 : 0) &&
       f.Graba_Bool(Flag_Bloque) && f.Graba_Entero(int32_t(Bloque.size()));
  if (ok && !Bloque.empty()) ok = f.Graba_Bloque(Bloque.data(), int64_t(Bloque.size()));
  ok = ok && f.Graba_Sin_Signo(zona::Marca) && f.Graba_Char('-') && f.Graba_Bool(Flag_3D);
  // 99,999 polylines are still compressed; from 100,000 on the section goes straight to the file
  // without being built in memory first.
  if (ok && Polilineas.Num_Polilineas() < zona::Max_Polilineas_Comprimidas) {
    ok = f.Graba_Char(zona::Marca_Comprimida);
    TFicheroQORdatos m(MODO_ESCRIBIR | MODO_BINARIO, 1000000);
    m.Pon_Version(v);
    // The enciphered text is repeated at the head of the compressed section, where Lee_Zona skips
    // it. The plain form has no such copy.
    if (!m.Graba_Texto(Cifra(Texto_Cabecera).Texto()) || !Graba_Poligonos_Zona(m, 1, monitor, v)) {
      // This return skips the Cierra call at the end, so f is marked as failed before it is left.
      f.Marca_Error_Escritura();
      return false;
    }
    int comprimido = 0;
    std::unique_ptr<uint8_t[]> z(Comprime_Memoria(1, m.Datos(), m.Tamano(), comprimido));
    if (!z) {
      f.Marca_Error_Escritura();
      error = zona::Error_Grabando_Poligonos;
      return false;
    }
    // Stored in the form Lee_Longitud decodes: 50,000 bytes are written as 6824 - 100,000 =
    // -93,176. Compressed length first, then the unpacked one.
    ok = ok && f.Graba_Entero(zona::Codifica_Longitud(comprimido)) &&
         f.Graba_Entero(zona::Codifica_Longitud(m.Tamano())) && f.Graba_Bloque(z.get(), comprimido);
  } else if (ok) {
    ok = f.Graba_Char(zona::Marca_Plana);
    if (ok && !Graba_Poligonos_Zona(f, 1, monitor, v)) {
      f.Marca_Error_Escritura();
      return false;
    }
  }
  if (ok) {
    DString error_red;
    if (redes_ && redes_->Detallada() && redes_->Detallada()->Tiene_Datos()) {
      ok = redes_->Graba(f, 1, error_red);
    } else {
      // Without network data an empty pair is written, because the reader looks for one from
      // version 7 on, ahead of the index byte.
      TRedesMapa vacias;
      ok = vacias.Graba(f, 1, error_red);
    }
    if (!ok) error = error_red;
  }
  if (ok) {
    TIndiceGeoCodesMPVF* indice = Indice();
    if (indice) {
      ok = f.Graba_Char(1);
      const int64_t marcador = f.Posicion64();
      // The length of the index is not known yet, so a marker holds its place.
      ok = ok && f.Graba_Entero(zona::Marcador_Indice) && indice->Graba(f, 1);
      const int64_t fin = f.Posicion64();
      // Goes back to put the real length over the marker, without counting its own 4 bytes: marker
      // at 1000 and end at 1504 give 500. The position then returns to the end.
      ok = ok && f.Posiciona64(marcador) && f.Graba_Entero(int32_t(fin - marcador - 4)) && f.Posiciona64(fin);
    } else {
      // The zero byte tells Lee_Zona that no index follows.
      ok = f.Graba_Char(0);
    }
  }
  if (!ok) f.Marca_Error_Escritura();
  // Cierra stands first in the condition so that the file is closed even after an error; closing
  // can also fail by itself, and then the save has failed.
  if (!f.Cierra() || !ok) {
    if (error.Es_Vacia()) error = Texto_Fallo_Grabar(f, nombre, Idioma_DorodEDE.Texto(51));
    return false;
  }
  // Reached only after a successful close, so a failed save leaves the map marked as modified.
  Desmarca_Modificado();
  return true;
}

bool TZonaMapa::Graba_Dibujo(const char* nombre, DString& error, TMonitorProc* monitor, const TProyeccion* proyeccion,
                             int datum) {
  // A working copy, so that falling back to type 1 or changing its metric setting does not touch
  // the caller's projection, which may be the map's own.
  TProyeccion p;
  if (proyeccion && !proyeccion->Esta_Vacia()) p.Copia(proyeccion);
  if (p.Esta_Vacia()) p.Asigna_Tipo(1);
  if (p.Tipo() == 1) p.Asigna_Metrico(0);
  TDibujoVectorial dibujo;
  // The polylines first become a drawing in memory, and nothing is saved under nombre if that step
  // fails.
  if (!Polilineas.Escribe_Dibujo_Vectorial(dibujo, p, datum, monitor, error)) return false;
  return Guarda_Dibujo_Vectorial(nombre, dibujo, p, error, datum, monitor);
}

bool TZonaMapa::Lee_Dibujo(const TDibujoVectorial& dibujo, const TProyeccion& proyeccion, int datum,
                           TMonitorProc* monitor, DString& error) {
  // Any result other than 1 counts as a failure.
  return Polilineas.Lee_Dibujo_Vectorial(dibujo, proyeccion, datum, monitor, -1, error) == 1;
}

int32_t TZonaMapa::Num_Puntos_Escala(double metros_pixel) {
  int64_t n = 0;
  for (int i = 0; i < Polilineas.Num_Polilineas(); ++i) {
    TPolilineaCoords& p = Polilineas.Polilinea(i);
    // From 1e-9 on, points are filtered by layer and category much as Pinta_Mapa does; a value of
    // 0 counts every polyline.
    if (metros_pixel >= 1e-9) {
      if (!Polilineas.Capas.Capa_Visible(metros_pixel, p.Num_Capa)) continue;
      if (p.Subtipo < 10 && !Polilineas.Capas_Categoria.Visible_Categoria(metros_pixel, p.Subtipo, nullptr)) continue;
    }
    n += p.Num_Puntos();
  }
  // The total is added up in 64 bits and capped instead of wrapping round to a negative count.
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

// ---------------------------------------------------------------------------

namespace {
}  // namespace

TMapaVectorialInterfaz* Crea_Zona_Mapa(const char* nombre, TElementoGPS* padre) {
  const TStringNomFitx n(nombre ? nombre : "");
  // The type given replaces the constructor's default, since here the zone serves as a chart's
  // vector part. Nothing here keeps the new object, so it is the caller's to manage.
  if (n.Es_Extension("ZNA") || n.Es_Extension("MPV")) return new TZonaMapa(padre, TIPO_ELEM_MAPA_VECTORIAL);
  return nullptr;
}

// Hands over the function itself; no map is created at this point.
void Instala_Zonas_Mapa() { Pon_Creador_Mapa_Vectorial(Crea_Zona_Mapa); }
