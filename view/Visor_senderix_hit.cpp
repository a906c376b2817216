// What lies under a point of the map: the element the mouse points at, in a
// fixed order of priority with the cheap tests first (the search runs on
// every mouse move and its duration is kept), the route point a press
// picks, and the texts of the cursor's data fields for the status bar, the
// floating display and the video overlay.
#include <chrono>
#include <cmath>

#include "Campos.h"
#include "Config_gps.h"
#include "Datums.h"
#include "Libro_de_vuelo.h"
#include "Movingmap.h"
#include "Ruta.h"
#include "Unidades.h"
#include "Visor_senderix.h"

namespace {

// Pixel distance to a coordinate, -1 when it has no screen position.
double Distancia_Pixel(IDC_Senderix& dc, const TPuntoCoord& c, const TPointIG& p) {
  TPointIG q;
  // Validity is tested first, so an invalid coordinate never reaches the conversion. Callers must
  // check d >= 0 before comparing with a radius, because -1 would pass any "less than" test.
  if (!c.Es_Valida() || !dc.Coord_a_Pixel(c, q)) return -1.0;
  return std::hypot(double(q.x - p.x), double(q.y - p.y));
}

}  // namespace

TElementoGPS* TVisor_Senderix::Foto_En_Pixel(const TPointIG& pixel) {
  // The photo search converts positions through the screen context, so both the collection and the
  // context must exist. Without either the answer is simply "no photo".
  if (!Fotos || !Dc) return nullptr;
  return Fotos->Busca_Foto(*Dc, pixel);
}

// Finds the nearest mobile by starting the best distance at the radius itself, so one test covers
// both "close enough" and "closer than the last". The comparison is strict: with a radius of 10
// and mobiles at 12, 4 and 4 pixels, the second wins and the third does not replace it.
TElementoGPS* TVisor_Senderix::Movil_En_Pixel(const TPointIG& pixel) {
  TElementoGPS* mejor = nullptr;
  double dmin = Radio_Moviles_Fotos;
  for (int i = 0; i < Flota.Num_Moviles(); ++i) {
    TDatosMovilMovingMap& m = Flota.Movil(i);
    if (!m.Tiene_Posicion()) continue;
    TPuntoCoord c;
    m.Posicion_Actual(c, false, nullptr);
    const double d = Distancia_Pixel(*Dc, c, pixel);
    if (d >= 0 && d < dmin) {
      dmin = d;
      mejor = &m;
    }
  }
  return mejor;
}

// Wraps Busca_Objeto with the timing and a catch for every exception, so a mouse move gets an
// element or null but never a throw.
TElementoGPS* TVisor_Senderix::Busca_Objeto_Pantalla(const TPointIG& pixel, int& indice) {
  const auto inicio = std::chrono::steady_clock::now();
  struct Cronometro {
    std::chrono::steady_clock::time_point t;
    double& destino;
    // The destructor stores the elapsed seconds in Tiempo_Busqueda on every way out, the exception
    // path included.
    ~Cronometro() { destino = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count(); }
  } cronometro{inicio, Tiempo_Busqueda};
  try {
    return Busca_Objeto(pixel, indice);
  } catch (...) {
    // A failed coordinate conversion ends the search with nothing.
    return nullptr;
  }
}

// The first test that hits wins, so the order of the blocks is the priority. What indice means
// depends on the element returned: a part of the measuring line, a point of a track or a
// calibration point, and for a route a waypoint or a complemented segment. Waypoints, photos,
// mobiles, map frames and the last relief search leave it as the caller passed it.
TElementoGPS* TVisor_Senderix::Busca_Objeto(const TPointIG& pixel, int& indice) {
  if (Sin_Referencia()) return nullptr;
  TPuntoCoord c;
  if (!Dc->Pixel_a_Coord(pixel, c) || !c.Es_Valida()) return nullptr;
  int parte = 0;
  if (Linea_Medicion.Parte_Bajo_Punto(*Dc, pixel, parte)) {
    indice = parte;
    return &Linea_Medicion;
  }
  double d = -1.0;
  int ruta = -1, baliza = -1, tramo = -1;
  // In edit mode 15 the route goes ahead of waypoints, photos and mobiles; in the other modes it
  // is tried after them.
  if (Modo_Edicion == 15) {
    Tramo_Ruta_En_Pixel(c, d, ruta, baliza, pixel, tramo, *Dc);
    if (d >= 0 && d < Tolerancia_Seleccion && Rutas.Rutas.Existe(ruta)) {
      // indice is also an input here: it is compared with the waypoint now found, and a difference
      // drops the current selection.
      if (baliza != indice) Selecciona_Elemento(nullptr);
      // A segment is stored as its complement to keep it apart from waypoint indices: segment 0
      // gives -1 and segment 2 gives -3. Applying ~ again recovers it.
      indice = baliza >= 0 ? baliza : ~tramo;
      return &Rutas.Rutas.Elem(ruta);
    }
  }
  // The route search may have left a distance in d, so it is cleared before the next search uses
  // it.
  d = -1.0;
  if (TBaliza* b = Baliza_En_Pixel(pixel, c, d, *Dc)) return b;
  if (TElementoGPS* f = Foto_En_Pixel(pixel)) return f;
  if (TElementoGPS* m = Movil_En_Pixel(pixel)) return m;
  if (Modo_Edicion != 15) {
    d = -1.0;
    ruta = baliza = tramo = -1;
    Tramo_Ruta_En_Pixel(c, d, ruta, baliza, pixel, tramo, *Dc);
    // Outside mode 15 a segment is required, and it is what gets reported even if the search also
    // filled baliza.
    if (d >= 0 && d < Tolerancia_Seleccion && Rutas.Rutas.Existe(ruta) && tramo >= 0) {
      indice = ~tramo;
      return &Rutas.Rutas.Elem(ruta);
    }
  }
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(pixel, d, track, punto);
  if (track >= 0 && d >= 0 && d < Tolerancia_Seleccion && Vuelos.Vuelos.Existe(track)) {
    indice = punto;
    return &Vuelos.Vuelos.Elem(track);
  }
  int entrada = -1;
  d = -1.0;
  Marco_Mapa_En_Pixel(pixel, d, entrada, *Dc);
  if (entrada >= 0 && d >= 0 && d < Tolerancia_Seleccion && Indice_Mapas) {
    const auto lectura = Indice_Mapas->Lectura();
    if (Indice_Mapas->Mapas.Existe(entrada)) return &Indice_Mapas->Mapas.Elem(entrada);
  }
  if (TCabeceraVol* v = Libro_Vuelos().Vuelo_En_Punto(*Dc, pixel)) {
    indice = -1;
    return v;
  }
  // Calibration points can be hit only while they are configured to be painted, and only those of
  // the first map. They come before the map search because otherwise the map beneath would answer
  // for them.
  if (config && config->Pintar_Calibracion.Valor() && Charts.Hay_Mapas()) {
    if (TMapa* m = Charts.Primer_Mapa()) {
      const int n = m->Punto_Calibracion_En(*Dc, Radio_Calibracion, pixel);
      if (n >= 0) {
        indice = n;
        return m;
      }
    }
  }
  if (Charts.Hay_Mapas()) {
    if (TMapa* m = Charts.Mapa_En_Punto(c, Dc->Get_Proyeccion()); m && !m->Esta_Vacio()) {
      indice = -1;
      // A relief stands among the maps as its own map: the relief answers.
      if (TRelieve* r = Busca_Relieve(m)) return r;
      return m;
    }
  }
  int r = -1;
  if (Relieve_En(c, r, false) >= 0) {
    VectorP<TRelieve>& l = Relieves.Activa();
    if (l.Existe(r)) return &l.Elem(r);
  }
  return nullptr;
}

bool TVisor_Senderix::Busca_Punto_Ruta(const TPointIG& p) {
  // Only a press that really picked a route point announces a new selection and repaints.
  if (!Coge_Punto_Ruta(p)) return false;
  Cambio_Seleccion();
  Repinta(nullptr);
  return true;
}

// ---------------------------------------------------------------- cursor fields

void TVisor_Senderix::Texto_Campos_Cursor(DString& texto, const char* lista, bool cortos) {
  TCampos campos;
  campos.Lee_Texto(lista);
  Texto_Campos_Cursor(texto, campos, Coord_Lectura, Track_Cursor, Punto_Cursor, Cursor_En_Punto != 0, cortos);
}

// Appends to texto without clearing it, so a caller wanting only these fields passes an empty
// string. Each ordinary field becomes caption, space, value, space.
void TVisor_Senderix::Texto_Campos_Cursor(DString& texto, TCampos& campos, const TPuntoCoord& c, int track,
                                          int punto, bool usa_track, bool cortos) {
  DString caption, valor;
  auto anade = [&] { texto.Anade(caption).Anade_Texto(" ").Anade(valor).Anade_Texto(" "); };
  // The list need not start at index 0 and may have gaps, hence Primer_Indice and the Existe test.
  for (int i = campos.Primer_Indice(); i < campos.Primer_Indice() + campos.Num_Elems(); ++i) {
    if (!campos.Existe(i)) continue;
    const int id = campos.Elem(i).Id;
    if (id < 0) continue;
    Nombre_Campo(id, caption, cortos);
    valor.Vacia();
    switch (id) {
      case 0:
        // This continue belongs to the for loop, not to the switch: with plane coordinates the
        // field leaves no text at all, not even its caption.
        if (Dc->Coordenadas_Planas) continue;
        c.Texto(valor, false);
        anade();
        break;
      case 23: {
        if (Dc->Coordenadas_Planas) continue;
        // -20000 is the default handed in to mean "no height"; anything above it is a real height,
        // and the default itself shows as "?".
        const double h = Get_Altura(c, -20000.0);
        if (h > -20000.0) {
          valor.Formatea("%.0f ", Unidades.A_Unidad_Usuario(h, 1));
          valor.Anade_Texto(Unidades.Nombre_Unidad_Usuario(1));
        } else {
          valor.Asigna_Texto("?");
        }
        anade();
        break;
      }
      case 45:
        Coords_a_Geocode(c, valor);
        anade();
        break;
      case 824: {
        TValCampo v;
        Charts.Retorna_Val_Campo_Global(824, v, true, false);
        valor.Formatea("%.1f MB", v.Valor());
        texto.Anade(valor);
        break;
      }
      case 838: break;
      case 2204:
        valor = Lista_Datums.Nombre_Datum(Indice_Datum_Configurado());
        anade();
        break;
      default: {
        TValCampo v;
        // The marker tells whether the fleet answered. If it is still there afterwards, the field
        // is looked up in the track point under the cursor, provided usa_track is set and the
        // track exists.
        v.Texto = "////";
        Flota.Retorna_Val_Campo_Global(id, v, false, true);
        if (!(v.Texto == "////")) {
          valor = v.Texto;
          anade();
        } else if (usa_track && Vuelos.Vuelos.Existe(track)) {
          TVolGPS& t = Vuelos.Vuelos.Elem(track);
          TValCampo vt;
          TThreadBlockElem bloqueo(&t, false);
          // A point that no longer exists leaves vt empty, so the caption appears with no value.
          if (t.Existe_Punto(punto)) t.Retorna_Val_Campo_Punto(id, punto, vt, false, true);
          valor = vt.Texto;
          anade();
        }
        break;
      }
    }
  }
}

void TVisor_Senderix::Texto_Video() {
  TTextoVideo* grabador = Grabador_Video();
  if (!grabador || !config) return;
  const char* lista = config->Campos_MovingMap_Video.Valor();
  // With an empty field list the recorder is not touched and keeps the text it had.
  if (!lista || !*lista) return;
  TCampos campos;
  campos.Lee_Texto(lista);
  DString texto;
  Texto_Campos_Cursor(texto, campos, Coord_Lectura, Track_Cursor, Punto_Cursor, Cursor_En_Punto != 0, false);
  grabador->Pon_Texto(texto.Texto());
}
