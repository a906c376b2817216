// The start, stop, move-off and end marks of a track: icon files of the
// program's "symbols/internal" folder attached to track points, so that the
// attachment painting shows them on the map and the data tree lists them.
//
// The marks are the user's data's neighbours: a new run removes only the
// icons it attaches itself and keeps every other attachment of the points.
#include <cstring>

#include "Contenedor.h"
#include "Plat_folders.h"
#include "Tramos_track.h"
#include "Visor_senderix.h"

namespace {

constexpr const char* Icono_Inicio = "start.bmp";
constexpr const char* Icono_Parada = "stop.bmp";
constexpr const char* Icono_Fin = "end.bmp";
constexpr const char* Icono_Marcha = "marcha.bmp";
constexpr const char* Iconos[] = {Icono_Inicio, Icono_Parada, Icono_Fin, Icono_Marcha};
constexpr int Metodo_Elipsoide = 3;

DString Fichero_Icono(const char* nombre) {
  DString r(plat::Program_Folder().c_str());
  r.Anade_Texto("/symbols/internal/").Anade_Texto(nombre);
  return r;
}

bool Es_Icono_Propio(const TFitxCont& f) {
  if (f.Tipo_Fichero != ADJUNTO_SIMBOLO) return false;
  const DString nombre = f.Fichero.Nombre();
  for (const char* i : Iconos)
    if (TStringNomFitx(nombre).Igual(i)) return true;
  return false;
}

void Pon_Icono(TPuntVol& p, const char* icono, const char* texto) {
  if (!p.Adjuntos) p.Adjuntos = new TContenedor(&p);
  p.Adjuntos->Anyade_Fichero(Fichero_Icono(icono).Texto(), texto, ADJUNTO_SIMBOLO);
}

DString Fecha_Hora(const TVolGPS& track, int i) {
  const TTempsLocal t = track.Hora_Local_Punto(i);
  DString fecha, hora;
  t.Texto_Fecha(fecha);
  t.Texto_Hora(hora, true, true, true);
  return fecha.Anade_Texto(" ").Anade(hora);
}

void Marca_Inicio(TVolGPS& track) {
  if (track.Num_Puntos() < 2) return;
  DString nombre("Inicio: ");
  nombre.Anade(Fecha_Hora(track, 0)).Anade_Texto(" \"\"");
  Pon_Icono(track.Punto(0), Icono_Inicio, nombre.Texto());
}

}  // namespace

DString TDatos_Senderix::Texto_Duracion_Parada(double segundos) {
  int m = int(segundos / 60.0);
  DString t;
  if (m > 60) {
    t.Anade_Entero(m / 60).Anade_Texto("h ");
    m %= 60;
  }
  t.Anade_Entero(m).Anade_Texto("m ");
  return t;
}

int TDatos_Senderix::Primer_Punto_Lento(TVolGPS& track, int desde) {
  for (int i = desde < 0 ? 0 : desde; i < track.Num_Puntos(); ++i)
    if (!(track.Velocidad_Punto(i) >= Velocidad_Lenta)) return i;
  return -1;
}

int TDatos_Senderix::Primer_Punto_Lejano(TVolGPS& track, int indice) {
  if (!track.Existe_Punto(indice)) return -1;
  const TPuntoCoord& origen = track.Punto(indice).Coord;
  for (int i = indice + 1; i < track.Num_Puntos(); ++i)
    if (track.Punto(i).Coord.Distancia(origen, Metodo_Elipsoide) > Distancia_Parada) return i;
  return -1;
}

void TDatos_Senderix::Marca_Parada(TVolGPS& track, int a, int b, bool ultima) {
  const double d = track.Punto(b).Hora.Segundos() - track.Punto(a).Hora.Segundos();
  if (d > Duracion_Parada) {
    DString nombre("Parada: ");
    nombre.Anade(Fecha_Hora(track, a)).Anade_Texto("  ").Anade(Texto_Duracion_Parada(d)).Anade_Texto("  \"\"");
    if (a > 0) Pon_Icono(track.Punto(a), ultima ? Icono_Fin : Icono_Parada, nombre.Texto());
    Pon_Icono(track.Punto(b), Icono_Marcha, "Marcha");
  }
  if (track.Num_Puntos() >= 2 && !track.Punto(0).Adjuntos) Marca_Inicio(track);
}

void TDatos_Senderix::Crea_Paradas_Track(TVolGPS& track) {
  TThreadBlockElem bloqueo(&track, true);
  if (track.Tramos) track.Tramos->Vacia();
  const int n = track.Num_Puntos();
  for (int i = 0; i < n; ++i) {
    TPuntVol& p = track.Punto(i);
    if (!p.Adjuntos) continue;
    for (int k = p.Adjuntos->Num_Elems() - 1; k >= 0; --k)
      if (p.Adjuntos->Existe(k) && Es_Icono_Propio(p.Adjuntos->Elem(k))) p.Adjuntos->Quita_Indice(k);
    if (p.Adjuntos->Num_Elems() == 0) {
      delete p.Adjuntos;
      p.Adjuntos = nullptr;
    }
  }
  Marca_Inicio(track);
  bool ultima = false;
  int desde = 0;
  for (;;) {
    const int a = Primer_Punto_Lento(track, desde);
    if (a < 0) break;
    const int b = Primer_Punto_Lejano(track, a);
    if (b < 0) break;
    ultima = b >= n - 2;
    Marca_Parada(track, a, b, ultima);
    desde = b + 1;
    if (ultima) break;
  }
  if (!ultima && n > Puntos_Icono_Fin) Pon_Icono(track.Punto(n - 1), Icono_Fin, "End");
  track.Marca_Modificado();
  // The marks are attachments of the points: the IGC text kept from the file
  // would be written back without them.
  track.Anula_IGC_Original_Edicion();
}
