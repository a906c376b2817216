/*
 * Implements one point of a track: its allocation, copying, drawing, attachments and the reading
 * and writing of its values by field id. An id without a member is written to the table of extra
 * fields; a read looks in that table first and then asks the parent element. Acceleration, RPM,
 * temperature, pulse and that table sit in a side block allocated only when one of them needs
 * storing, so plain points stay small. The point owns the side block, its attachments and its
 * segment data. The last part keeps a list of fields laid out in consecutive columns.
 */
#include "Punt_vol.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "Cache_bmp.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Datos_extra_campos.h"
#include "Datums.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_folders.h"
#include "Plat_hilos.h"
#include "Plat_monton.h"
#include "Punt_grados.h"
#include "Punt_utm.h"
#include "Rect_coord.h"
#include "Vector_comandas.h"

TDatosTramoTrack::~TDatosTramoTrack() { delete Adjuntos; }

// Adjuntos is left out on purpose of this copy's reach: TPuntVol::Copia duplicates it apart,
// because the new container needs its owner.
void TDatosTramoTrack::Copia(const TDatosTramoTrack& o) {
  Color = o.Color;
  Nombre = o.Nombre;
  Ancho = o.Ancho;
  Ancho_Metros = o.Ancho_Metros;
  Estilo = o.Estilo;
}

namespace {

#ifndef MADV_POPULATE_WRITE
// The request's number on Linux, for system headers that do not define it.
#define MADV_POPULATE_WRITE 23
#endif

// Maps the whole pages inside a block of megabytes at once (a kernel without
// the request leaves them to be mapped on first use, as usual). The block is
// filled with points right away, so nothing is mapped in vain; on a virtual
// machine each first touch of a page can trap, and a flight's few thousand
// pages cost more that way than reading its points.
void Mapea_Bloque(void* p, size_t bytes) {
  // Null is accepted here, which lets the nothrow allocation pass on a failed malloc unchecked.
  if (!p || bytes < (size_t(2) << 20)) return;
  const uintptr_t pagina = uintptr_t(::sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down, so only pages wholly inside the block are touched.
  // With pages of 4096, a block at address 5000 is mapped from 8192.
  const uintptr_t a = (uintptr_t(p) + pagina - 1) & ~(pagina - 1);
  const uintptr_t b = (uintptr_t(p) + bytes) & ~(pagina - 1);
  if (b <= a) return;
  // Huge pages only for the biggest blocks: below that their rounding
  // costs more memory than they save time.
  if (bytes >= (size_t(64) << 20)) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
  // The kernel clears every page it maps, which is most of the cost of a
  // fresh block: the pieces are mapped on every core at once, each a whole
  // number of huge pages.
  constexpr int64_t kTrozo = int64_t(2) << 20;
  // Rounded up, so 5 MiB make three pieces; the last is cut short at b by the minimum below.
  const int64_t trozos = int64_t((b - a + kTrozo - 1) / kTrozo);
  plat::Reparte(trozos, 8, [&](int64_t desde, int64_t hasta) {
    const uintptr_t ini = a + uintptr_t(desde * kTrozo);
    const uintptr_t fin = std::min(b, a + uintptr_t(hasta * kTrozo));
    ::madvise(reinterpret_cast<void*>(ini), fin - ini, MADV_POPULATE_WRITE);
  });
}

}  // namespace

void* TPuntVol::operator new[](size_t bytes) {
  // malloc(0) may return null, which would pass for a lack of memory, so at least one byte is
  // requested.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  Mapea_Bloque(p, bytes);
  return p;
}

void* TPuntVol::operator new[](size_t bytes, const std::nothrow_t&) noexcept {
  void* p = std::malloc(bytes ? bytes : 1);
  Mapea_Bloque(p, bytes);
  return p;
}

// Arrays come from malloc, so they must go back through free and not through the heap of single
// points.
void TPuntVol::operator delete[](void* p) noexcept { std::free(p); }
void TPuntVol::operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {
// Never destroyed: points may outlive every other static.
plat::Monton_Fijo& Monton_Puntos() {
  static plat::Monton_Fijo* m = new plat::Monton_Fijo(sizeof(TPuntVol));
  return *m;
}
}  // namespace

void* TPuntVol::operator new(size_t bytes) {
  // The heap hands out blocks of exactly one point's size; a derived class of another size uses
  // the global allocator. The sized delete repeats this test, so memory returns to where it came
  // from.
  if (bytes != sizeof(TPuntVol)) return ::operator new(bytes);
  return Monton_Puntos().Reserva();
}

void* TPuntVol::operator new(size_t bytes, const std::nothrow_t&) noexcept {
  // This form may not throw, so a failure of the other operator becomes null.
  try {
    return operator new(bytes);
  } catch (...) {
    return nullptr;
  }
}

void TPuntVol::operator delete(void* p, size_t bytes) noexcept {
  if (bytes != sizeof(TPuntVol))
    ::operator delete(p);
  else
    Monton_Puntos().Libera(p);
}

// The language calls this form when a constructor throws after a nothrow new.
void TPuntVol::operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p, sizeof(TPuntVol)); }

TPuntVol::TPuntVol(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_PUNTO_VUELO, padre) {
  Coord.Altitud = -1.f;
}

// Copia does not carry Alt_Suelo_3D or Distancia, so a point built this way keeps its initial
// values there, unlike an assigned one.
TPuntVol::TPuntVol(TElementoGPS* padre, const TPuntVol& otro) : TPuntVol(padre) { Copia(otro); }

TPuntVol& TPuntVol::operator=(const TPuntVol& o) {
  Copia(o);
  Alt_Suelo_3D = o.Alt_Suelo_3D;
  Distancia = o.Distancia;
  return *this;
}

TPuntVol::~TPuntVol() {
  delete Adjuntos;
  // The table has to be deleted before the block that holds the only pointer to it.
  if (raros_) delete raros_->Datos_Extra;
  delete raros_;
  delete Datos_Tramo;
}

// Creates the side block on first use. The setters below call it only when there is something to
// store.
TPuntVol::TRarosPuntVol& TPuntVol::Raros() {
  if (!raros_) raros_ = new TRarosPuntVol;
  return *raros_;
}

const vector3D& TPuntVol::Aceleracion() const {
  // Shared by the points without a side block, so reading an acceleration never allocates.
  static const vector3D cero{0, 0, 0};
  return raros_ ? raros_->Aceleracion : cero;
}

void TPuntVol::Pon_Aceleracion(const vector3D& a) {
  // A negative zero is a value of its own.
  const bool cero = a.x == 0 && a.y == 0 && a.z == 0 && !std::signbit(a.x) && !std::signbit(a.y) &&
                    !std::signbit(a.z);
  // Without a block the acceleration already reads as zero, so storing zero would only cost
  // memory. Once the block exists, zero must be written to replace the earlier value.
  if (raros_ || !cero) Raros().Aceleracion = a;
}

TDatosExtraCampos& TPuntVol::Crea_Datos_Extra() {
  TRarosPuntVol& r = Raros();
  if (!r.Datos_Extra) r.Datos_Extra = new TDatosExtraCampos(this);
  return *r.Datos_Extra;
}

void TPuntVol::Pon_RPM(float v) {
  // A first value of -1 allocates nothing, but with a block present it is stored, so that it
  // overwrites an older reading. Pon_Temperatura follows the same rule.
  if (raros_ || v != -1.f) Raros().RPM = v;
}

void TPuntVol::Pon_Temperatura(float v) {
  if (raros_ || v != -1.f) Raros().Temperatura = v;
}

void TPuntVol::Pon_Pulso(int v) {
  // The value is cut to 16 bits before the test, so 65536 counts as 0 and creates no block.
  if (raros_ || int16_t(v) != 0) Raros().Pulso = int16_t(v);
}

void TPuntVol::Copia_Raros(const TPuntVol& o) {
  // A source without a side block has only default values there, so this point drops its own block
  // and the extra table with it.
  if (!o.raros_) {
    if (raros_) delete raros_->Datos_Extra;
    delete raros_;
    raros_ = nullptr;
    return;
  }
  TRarosPuntVol& r = Raros();
  r.Aceleracion = o.raros_->Aceleracion;
  r.RPM = o.raros_->RPM;
  r.Temperatura = o.raros_->Temperatura;
  r.Pulso = o.raros_->Pulso;
  if (o.raros_->Datos_Extra) {
    // The table is created with this point as parent and only its entries are copied, so the two
    // points never share one.
    if (!r.Datos_Extra) r.Datos_Extra = new TDatosExtraCampos(this);
    r.Datos_Extra->Copia(*o.raros_->Datos_Extra);
  } else {
    delete r.Datos_Extra;
    r.Datos_Extra = nullptr;
  }
}

// Makes dst a copy of src (null when src is null or empty).
static void Copia_Contenedor(TContenedor*& dst, const TContenedor* src, TElementoGPS* propietario) {
  if (!src || src->Num_Elems() == 0) {
    delete dst;
    dst = nullptr;
    return;
  }
  // An existing container is reused; propietario matters only when a new one is made.
  if (!dst) dst = new TContenedor(propietario);
  dst->Copia(*src);
}

// Side block, segment data and attachment containers are duplicated rather than shared, so either
// point can be deleted first. What the source lacks is deleted here too.
void TPuntVol::Copia(const TPuntVol& o) {
  if (&o == this) return;
  Coord = o.Coord;
  Hora = o.Hora;
  Continua = o.Continua;
  Estado = o.Estado;
  Validez = o.Validez;
  Alt_GPS = o.Alt_GPS;
  Alt_Baro = o.Alt_Baro;
  Alt_Suelo = o.Alt_Suelo;
  Velocidad = o.Velocidad;
  Vel_Aire = o.Vel_Aire;
  Vel_Viento = o.Vel_Viento;
  Dir_Viento = o.Dir_Viento;
  Vario = o.Vario;
  Satelites = o.Satelites;
  Rumbo = o.Rumbo;
  Copia_Raros(o);
  if (o.Datos_Tramo) {
    if (!Datos_Tramo) Datos_Tramo = new TDatosTramoTrack;
    Datos_Tramo->Copia(*o.Datos_Tramo);
    // The segment's attachments also get this point as owner.
    Copia_Contenedor(Datos_Tramo->Adjuntos, o.Datos_Tramo->Adjuntos, this);
  } else {
    delete Datos_Tramo;
    Datos_Tramo = nullptr;
  }
  Copia_Contenedor(Adjuntos, o.Adjuntos, this);
}

// Without a configuration the mode is 0, which makes Altitud prefer the barometric value.
static int Modo_Altitud() { return config ? config->Altitude_Mode_Baro_GPS.Valor() : 0; }

float TPuntVol::Altitud() const {
  const bool gps = Alt_GPS > -999.f;
  const bool baro = Alt_Baro > -999.f;
  // Values of -999 or less count as absent for the two instruments, and the coordinate's altitude
  // serves only when both are below that. With GPS 850 and baro -1000 the result is 850; with 850
  // and 820 the mode decides, and mode 0 gives 820.
  if (Coord.Altitud >= -999.f && Alt_GPS < -999.f && Alt_Baro < -999.f) return Coord.Altitud;
  if (gps && !baro) return Alt_GPS;
  if (baro && !gps) return Alt_Baro;
  return Modo_Altitud() == 0 ? Alt_Baro : Alt_GPS;
}

char TPuntVol::Letra_Validez(double altitud) const {
  // A stored letter wins over the state bits. Otherwise bits 0x01, 0x08 and 0x10 must all be set,
  // together with either bit of 0x06 or an altitude above -100: state 0x19 gives 'A' at 300 and
  // 'V' at -500.
  if (Validez) return Validez;
  const bool base = (Estado & 0x01) && (Estado & 0x08) && (Estado & 0x10);
  return base && ((Estado & 0x06) || altitud > -100) ? 'A' : 'V';
}

void TPuntVol::Pon_Validez(char letra) {
  Validez = letra;
  // The state bits follow the letter: 'A' sets the low five, and another letter clears the low
  // three and sets the next two, so 0x1F becomes 0x18. The top three bits are kept.
  if (letra == 'A')
    Estado |= 0x1F;
  else
    Estado = uint8_t((Estado & ~0x07) | 0x18);
}

bool TPuntVol::Desplaza(double dx, double dy, double d_alt_gps, double d_alt_baro, const TDifTemps& d_hora) {
  const TPuntoGrados d(dx, dy, 0);
  // The coordinate is moved in plan only. Its altitude is derived again at the end from the
  // shifted instrument values, so that step must come after them. A failed move is reported, yet
  // the altitudes and the time are shifted all the same.
  const bool ok = Coord.Desplaza_XYZ(d);
  Alt_GPS += static_cast<float>(d_alt_gps);
  Alt_Baro += static_cast<float>(d_alt_baro);
  Hora.Suma(d_hora);
  Coord.Altitud = Altitud();
  return ok;
}

void TPuntVol::Coord_Prueba() {
  TZonaUTM zona;
  Lee_Zona_UTM(zona, "31T");
  const TPuntoUTM u(500000, 4500000, zona, Coord.Altitud);
  Coord.Asigna_UTM(u);
}

bool TPuntVol::Asigna_Registro(const TRegistroPosicion& r) {
  // Works on a local copy, so both failure returns leave the point as it was.
  TPuntoGrados g(r.Longitud, r.Latitud, r.Alt_GPS);
  DString error;
  try {
    if (!Transforma_Grados_Datum(g, 0, -1, error)) return false;
  } catch (const TXErrorVectoresDG&) {
    return false;  // no datum list
  }
  Coord.Longitud = g.x;
  Coord.Latitud = g.y;
  Alt_GPS = r.Alt_GPS;
  Alt_Baro = r.Alt_Baro;
  // Altitud() reads the two instrument altitudes, so they have to be assigned first.
  Coord.Altitud = Altitud();
  Hora.Pon_Segundos(r.Segundos);
  return true;
}

void TPuntVol::Pinta(IDC_Senderix& dc, int flags, int) {
  if (flags == 0) return;
  TPointIG p;
  dc.Coord_a_Pixel(Coord, p);
  // Bit 2 draws a red disc and bit 1 the rings, so a value of 3 draws both.
  if (flags & 2) {
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Pinta_Circulo(p, 5);
  }
  if (flags & 1) {
    // Alternate black and white rings show on any background.
    const int u = dc.factor;
    // Radii and pen width grow with the device's factor: a factor of 2 gives rings of radius 20 to
    // 32 with a pen of 2.
    const struct {
      TColorIG color;
      int radio;
    } anillos[] = {{TColorIG::Negro(), 10}, {TColorIG::Blanco(), 12}, {TColorIG::Negro(), 14}, {TColorIG::Blanco(), 16}};
    for (const auto& a : anillos) {
      dc.Set_Pluma(a.color, u);
      dc.Pinta_Circunferencia(p, a.radio * u);
    }
  }
}

void TPuntVol::Retorna_Lista_Campos(TCampos& c) {
  for (int id : {24, 34, 35, 1, 2, 3, 4, 5, 6, 43, 44, 12, 36}) c.Anyade_Campo(id);
  // Fields 8, 9, 32 and 33 are offered only in edition 0, and field 60 only in edition 1.
  const int edicion = Edicion_Programa();
  if (edicion == 0)
    for (int id : {8, 9, 32, 33}) c.Anyade_Campo(id);
  for (int id : {10, 11, 13, 14, 15, 16, 38, 56, 94}) c.Anyade_Campo(id);
  if (edicion == 1) c.Anyade_Campo(60);
  c.Anyade_Campo(97);
  c.Anyade_Campo(717);
}

bool TPuntVol::Crea_Menu_Contextual(TVectorComandas& comandas, int) {
  comandas.Anyade_Comanda(151);
  comandas.Anyade_Comanda(123);
  return true;
}

void TPuntVol::Cambia_Datum(int datum_origen, int datum_destino) { Coord.Cambia_Datum(datum_origen, datum_destino); }

bool TPuntVol::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  // Cases that break have set just the number, or found nothing, and get their text from
  // Formatea_Valor_Campo at the end. Cases that return have prepared their own text or data, which
  // that call must not replace.
  switch (id) {
    case 4: v.Pon_Valor(Vel_Aire); break;
    case 5:
      v.Pon_Valor(Continua ? 1 : 0);
      // The message boxes' Yes and No.
      v.Texto = Continua ? Idioma_Windows.Texto(7) : Idioma_Windows.Texto(8);
      v.Texto.Quita_Ampersand();
      return true;
    case 6: {
      double a = Altitud();
      // An altitude below -1000 is replaced by the ground's when that is positive, else by 0:
      // -9999 over ground at 420 shows 420.
      if (a < -1000) a = Alt_Suelo > 0 ? Alt_Suelo : 0;
      v.Pon_Valor(a);
      break;
    }
    case 11:
      if (Temperatura() > -1) {
        v.Pon_Valor(Temperatura());
        break;
      }
      v.Pon_Valor(0);
      v.Texto = "-";
      return true;
    case 12: v.Pon_Valor(Alt_Suelo); break;
    case 13:
      v.Pon_Valor(Satelites);
      // A negative count shows as a dash, while the numeric value stays negative.
      if (Satelites < 0)
        v.Texto = "-";
      else
        v.Texto.Formatea("%d", int(Satelites));
      return true;
    case 14: v.Pon_Valor(Distancia); break;
    case 24:
      Coord.Texto(v.Texto, false);
      // Data points at the member itself, so it is valid only while the point lives.
      v.Data = &Coord;
      return true;
    case 29:
    case 30: v.Pon_Valor(-1); break;
    case 36: {
      const double a = Altitud();
      // Height above ground; an altitude below -1000 gives 0 instead of a huge negative height.
      v.Pon_Valor(a >= -1000 ? a - Alt_Suelo : 0);
      break;
    }
    case 38:
      v.Pon_Valor((Estado & 1) ? 1.0 : 0.0);
      v.Texto = (Estado & 1) ? "1" : "0";
      return true;
    case 43: v.Pon_Valor(Alt_GPS < -1000 ? -1000.0 : Alt_GPS); break;
    case 44: v.Pon_Valor(Alt_Baro < -1000 ? -1000.0 : Alt_Baro); break;
    case 50: v.Pon_Valor(Aceleracion().x); break;
    case 51: v.Pon_Valor(Aceleracion().y); break;
    case 52: v.Pon_Valor(Aceleracion().z); break;
    case 56:
      v.Pon_Valor(Pulso());
      v.Texto.Formatea("%d", int(Pulso()));
      return true;
    case 97:
      if (Adjuntos) v.Texto = Adjuntos->Texto_Descripcion();
      return true;
    case 717:
      if (Adjuntos) v.Texto = Adjuntos->Texto_Nombres();
      // The container is lent and still belongs to the point; null means no attachments.
      v.Data = Adjuntos;
      return true;
    case 94:
      v.Pon_Valor(RPM());
      // An RPM of -1 shows as a dash. The test uses -0.5 rather than equality, and the number
      // itself is still passed on.
      if (RPM() < -0.5f) {
        v.Texto = "-";
        return true;
      }
      break;
    case 331:
    case 332: {
      TFitxCont* f = nullptr;
      if (Adjuntos) {
        f = Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO);
        // An attachment of type 8 serves as the picture when there is no symbol.
        if (!f) f = Adjuntos->Busca_Tipo(8);
      }
      if (f) {
        TStringNomFitx fichero = f->Fichero;
        Adjuntos->Resuelve_Ruta(fichero);
        v.Data = Cache_Simbolos.Busca_o_Carga(fichero.Texto());
      }
      break;
    }
    default: {
      // The point's own table wins over the parent. The parent knows its points by index, so a
      // point without a parent, or one the parent does not find, has no such field and gives
      // false.
      if (Datos_Extra() && Datos_Extra()->Busca_Campo(id) >= 0)
        return Datos_Extra()->Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
      TElementoGPS* p = Padre();
      if (!p) return false;
      const int i = p->Indice_Subelemento(this);
      if (i < 0) return false;
      return p->Retorna_Val_Campo_Punto(id, i, v, mantiene_base, anade_unidad);
    }
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

bool TPuntVol::Anyade_Limites(TRectCoord& rect) {
  rect.Anyade_Punto(Coord, 0);
  return true;
}

bool TPuntVol::Copia_En(int tipo, TElementoGPS* destino) {
  // The type check on both sides is what makes the cast below valid.
  if (tipo != TIPO_ELEM_PUNTO_VUELO || !destino || destino->Tipo != TIPO_ELEM_PUNTO_VUELO) return false;
  static_cast<TPuntVol*>(destino)->Copia(*this);
  return true;
}

bool TPuntVol::Es_Campo_Editable(int id) {
  switch (id) {
    case 1:
    // The date and the time can be edited only on a point whose time is already valid.
    case 2: return Hora.Es_Valido();
    case 4: case 5: case 8: case 9: case 10: case 11: case 24: case 38: case 43: case 44:
    case 56: case 94: case 97: case 717: return true;
    default: return false;
  }
}

bool TPuntVol::Asigna_Val_Campo(int id, const TValCampo& v) {
  const float f = static_cast<float>(v.Valor());
  // Each path returns true, even where nothing changes, so the result does not tell whether the
  // value was taken.
  switch (id) {
    case 1:
      if (!v.Texto.Es_Vacia()) {
        // The text is read into a copy, so one that no format accepts leaves the point's date and
        // time alone.
        TTemps t = Hora;
        if (t.Lee_Fecha_Hora_ISO(v.Texto.Texto()) || t.Lee_Fecha_ISO(v.Texto.Texto()) ||
            t.Lee_Fecha(v.Texto.Texto())) {
          Hora.Anyo = t.Anyo;
          Hora.Mes = t.Mes;
          Hora.Dia = t.Dia;
          if (t.Hora != Hora.Hora || t.Minuto != Hora.Minuto || t.Segundo != Hora.Segundo) {
            Hora.Hora = t.Hora;
            Hora.Minuto = t.Minuto;
            Hora.Segundo = t.Segundo;
          }
        }
      } else if (v.Valor() > 1) {
        // A value in seconds sets only the date; the time of day stays as it was.
        TTempsUTC t;
        t.Pon_Segundos(v.Valor());
        Hora.Anyo = t.Anyo;
        Hora.Mes = t.Mes;
        Hora.Dia = t.Dia;
      }
      return true;
    case 2: Hora.Lee_Hora(v.Texto.Texto()); return true;
    case 3: Velocidad = f; return true;
    case 4: Vel_Aire = f; return true;
    case 8: Vel_Viento = f; return true;
    case 10: Vario = f; return true;
    case 11: Pon_Temperatura(f); return true;
    case 16: Rumbo = f; return true;
    case 44: Alt_Baro = f; return true;
    case 5: Continua = v.Valor() != 0; return true;
    case 6:
    case 43: Alt_GPS = f; return true;
    case 9: Dir_Viento = v.Valor_Entero(); return true;
    case 13: Satelites = static_cast<int8_t>(v.Valor_Entero()); return true;
    case 56: Pon_Pulso(static_cast<int16_t>(v.Valor_Entero())); return true;
    // Only the lowest bit is replaced, so a value of 3 stores 1 and the other state bits survive.
    case 38: Estado = uint8_t((Estado & ~1) | (v.Valor_Entero() & 1)); return true;
    case 50: {
      // Acceleration is stored as a whole vector, so one component is changed on a copy; if all
      // three remain zero, no side block is created.
      vector3D a = Aceleracion();
      a.x = v.Valor();
      Pon_Aceleracion(a);
      return true;
    }
    case 51: {
      vector3D a = Aceleracion();
      a.y = v.Valor();
      Pon_Aceleracion(a);
      return true;
    }
    case 52: {
      vector3D a = Aceleracion();
      a.z = v.Valor();
      Pon_Aceleracion(a);
      return true;
    }
    case 94: Pon_RPM(f); return true;
    case 97:
      // The text describes the first attachment and is dropped when there is none.
      if (Adjuntos && Adjuntos->Existe(0)) Adjuntos->Elem(0).Descripcion = v.Texto;
      return true;
    case 717:
      // The point owns its attachments: the container it gives up goes.
      if (Adjuntos != v.Data) delete Adjuntos;
      // The point takes ownership: Data must be null or a container allocated with new, since the
      // cast checks nothing and the point deletes it later.
      Adjuntos = static_cast<TContenedor*>(v.Data);
      return true;
    // Accepted without effect, which also keeps these ids out of the extra table.
    case 12: case 14: case 15: case 24: case 34: return true;
    default:
      // Creates the table if needed; the default case of Retorna_Val_Campo_Global finds the value
      // there.
      Crea_Datos_Extra().Asigna_Val_Campo_Texto(id, v.Texto.Texto(), v.Valor());
      return true;
  }
}

void TPuntVol::Icono(int& indice, DString& fichero) {
  if (TFitxCont* f = Adjuntos ? Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO) : nullptr) {
    f->Icono(indice, fichero);
    return;
  }
  indice = 19;
  fichero = "";
}

void TPuntVol::Nombre(DString& texto) {
  TFitxCont* f = Adjuntos ? Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO) : nullptr;
  if (f && !f->Descripcion.Es_Vacia())
    texto = f->Descripcion;
  else
    texto = Idioma_Vuelos.Texto(301);
}

// The symbol is left out because it serves as the point's own icon and name.
void TPuntVol::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (!Adjuntos) return;
  for (int i = 0; i < Adjuntos->Num_Elems(); ++i)
    if (Adjuntos->Existe(i) && Adjuntos->Elem(i).Tipo_Fichero != ADJUNTO_SIMBOLO) lista.Inserta(&Adjuntos->Elem(i));
}

// Discounts the symbol that Lista_Hijos skips: three attachments, one of them a symbol, give 2.
int TPuntVol::Num_Hijos() {
  if (!Adjuntos) return 0;
  int n = Adjuntos->Num_Elems();
  for (int i = 0; i < Adjuntos->Num_Elems(); ++i)
    if (Adjuntos->Existe(i) && Adjuntos->Elem(i).Tipo_Fichero == ADJUNTO_SIMBOLO) return n - 1;
  return n;
}

void TPuntVol::Anyade_Adjunto(const char* linea, TElementoGPS* propietario, bool tramo) {
  TContenedor** c = &Adjuntos;
  if (tramo) {
    // A line meant for the segment is dropped when the point carries no segment data.
    if (!Datos_Tramo) return;
    c = &Datos_Tramo->Adjuntos;
  }
  if (!*c) *c = new TContenedor(propietario);
  if (!(*c)->Lee_Linea_Track(linea) || (*c)->Num_Elems() == 0) {
    // A container left without elements is deleted at once, so a line that adds nothing to a new
    // one leaves the pointer null.
    if ((*c)->Num_Elems() == 0) {
      delete *c;
      *c = nullptr;
    }
  }
}

void TPuntVol::Pon_Icono(const char* fichero, const char* texto) {
  const bool vacio = (!fichero || !*fichero) && (!texto || !*texto);
  TFitxCont* f = Adjuntos ? Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO) : nullptr;
  // Only an entry of exactly the symbol type may be changed or removed below.
  if (f && f->Tipo_Fichero != ADJUNTO_SIMBOLO) f = nullptr;
  if (vacio) {
    // Empty file and empty text together mean removing the symbol, and the container too if that
    // was its last entry.
    if (f) Adjuntos->Quita(f);
    if (Adjuntos && Adjuntos->Num_Elems() == 0) {
      delete Adjuntos;
      Adjuntos = nullptr;
    }
    return;
  }
  if (!Adjuntos) Adjuntos = new TContenedor(this);
  // An existing symbol is changed in place, so repeated calls do not pile up entries.
  if (!f) f = Adjuntos->Anyade_Fichero("", nullptr, ADJUNTO_SIMBOLO);
  f->Fichero.Asigna(fichero ? fichero : "");
  f->Descripcion = texto ? texto : "";
}

void TPuntVol::Pon_Icono_Simbolo(const char* carpeta, const char* nombre, const char* texto) {
  TStringNomFitx fichero;
  DString ruta(plat::Program_Folder().c_str());
  // For folder "air" and name "tower" the path ends in /symbols/air and the file is tower.bmp;
  // null arguments count as empty.
  ruta.Anade_Texto("/symbols/").Anade_Texto(carpeta ? carpeta : "");
  DString base(nombre ? nombre : "");
  base.Anade_Texto(".bmp");
  fichero.Compone(ruta.Texto(), base.Texto());
  Pon_Icono(fichero.Texto(), texto);
}

// ---- TCamposPuntVol ----

void TCamposPuntVol::Anyade_Campo(int id, int ancho) {
  if (ancho < 0) {
    // Only field 14 has a width of its own, 8; any other id given without a width is ignored.
    if (id != 14) return;
    ancho = 8;
  }
  // A repeated id keeps the columns it already has, whatever width is now given.
  if (Busca_Campo(id) >= 0) return;
  // Counted before the new entry is added, so n - 1 is the entry before it.
  const int n = Num_Elems();
  TCampoPuntVol& c = Nuevo_Elem();
  c.Id = id;
  // Columns are inclusive and start at 36: a first field of width 8 takes 36 to 43, and a next one
  // of width 3 takes 44 to 46.
  c.Primera = n == 0 ? 36 : Elem_Const(n - 1).Ultima + 1;
  c.Ultima = c.Primera + ancho - 1;
}

int TCamposPuntVol::Busca_Campo(int id) const {
  for (int i = 0; i < Num_Elems(); i++)
    if (Existe(i) && Elem_Const(i).Id == id) return i;
  return -1;
}

void TCamposPuntVol::Quita_Campo(int indice) {
  if (indice < 0 || indice >= Num_Elems()) return;
  // The width must be read before the entry goes. Later fields then move left to close the gap:
  // removing 36 to 43 shifts 44 to 46 to 36 to 38.
  const int ancho = Elem_Const(indice).Ultima - Elem_Const(indice).Primera + 1;
  Borra_Elem(indice);
  for (int i = indice; i < Num_Elems(); i++) {
    Elem(i).Primera -= ancho;
    Elem(i).Ultima -= ancho;
  }
}

void TCamposPuntVol::Copia(const TCamposPuntVol& o) {
  // Copying a list onto itself would empty it before anything was read.
  if (&o == this) return;
  while (Num_Elems() > 0) Borra_Elem(Num_Elems() - 1);
  for (int i = 0; i < o.Num_Elems(); i++) Inserta(o.Elem_Const(i));
}
