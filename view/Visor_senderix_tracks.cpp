// Tracks that arrive from a device or flight instrument, and the track
// commands on a point picked in the view. A download is backed up as a
// signed IGC file before anything changes it, then split into its segments
// when the user wants, named automatically, trimmed of stationary ends and
// added to the track set. The point commands cut a track, delete a section,
// save a sub-track and make a route from a track.
#include <filesystem>
#include <string>

#include "Balizas.h"
#include "Cjtos_elementos.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Nombres_igc.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Registra.h"
#include "Ruta.h"
#include "Tramos_track.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The counter of automatic names reaches this without finding a free name.
constexpr int Max_Contador_Nombre = 99;
// A sub-track holds at least this many points more than one.
constexpr int Min_Intervalo_Subtrack = 2;
// The route-from-track count starts here and never goes below the minimum.
constexpr int Puntos_Ruta_Defecto = 10;
constexpr int Min_Puntos_Ruta = 3;
constexpr const char* Texto_Sin_Conversion = "Routes from tracks need the flight analysis, which is not available.";

// A signature that trimming would break: one the program cannot renew.
bool Firma_Ajena(TVolGPS& t) { return t.Estado_Firma() == 2; }

bool Mismo_Dia_Local(TVolGPS& a, TVolGPS& b) {
  const TTempsLocal x = a.Hora_Inicio_Local(), y = b.Hora_Inicio_Local();
  return x.Anyo == y.Anyo && x.Mes == y.Mes && x.Dia == y.Dia;
}

// One new track per segment (a point with its continue flag clear starts one).
void Divide_Segmentos(TVolGPS& track, VectorP<TVolGPS>& destino) {
  const int primero = track.Puntos.Primer_Indice(), n = track.Num_Puntos();
  int inicio = primero;
  for (int i = primero + 1; i <= primero + n; ++i) {
    if (i < primero + n && track.Punto(i).Continua) continue;
    auto* s = new TVolGPS(nullptr);
    s->Copia(track, inicio, i - 1);
    s->Punto(s->Puntos.Primer_Indice()).Continua = 1;
    s->Recalculate(true);
    destino.Inserta(s, -1);
    inicio = i;
  }
}

// Whether a track of the list before t has t's file name (ignoring case).
bool Nombre_En_Lista(VectorP<TVolGPS>& lista, TVolGPS* t) {
  for (TVolGPS* o : lista) {
    if (o == t) return false;
    if (o && o->Fichero.Igual(t->Fichero.Texto())) return true;
  }
  return false;
}

int Num_Segmentos(TVolGPS& track) {
  int s = 0;
  const int primero = track.Puntos.Primer_Indice();
  for (int i = primero; i < primero + track.Num_Puntos(); ++i)
    if (i == primero || !track.Punto(i).Continua) ++s;
  return s;
}

}  // namespace

// ---------------------------------------------------------------- downloads

DString TVisor_Senderix::Carpeta_Backup_Tracks() {
  std::string carpeta = config ? std::string(config->Backup_Tracks.Copia().Texto()) : std::string(".");
  namespace fs = std::filesystem;
  if (carpeta.empty() || carpeta == ".") {
    carpeta = (fs::path(plat::Program_Folder()) / "backuptracks").string();
  } else {
    const TStringNomFitx n(carpeta);
    if (!n.Es_Absoluto()) carpeta = (fs::path(plat::Program_Folder()) / n.Ruta_Disco()).string();
  }
  std::error_code e;
  fs::create_directories(carpeta, e);
  return DString(carpeta.c_str());
}

void TVisor_Senderix::Procesa_Tracks_Descargados(bool ok, VectorP<TVolGPS>& lista) {
  // A failed download keeps what arrived: an unplugged cable near the end of
  // a long log must not cost the whole flight.
  for (int i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i)
    if (!lista.Existe(i) || lista.Elem(i).Num_Puntos() == 0) delete lista.Quita_Elem(i);
  if (lista.Num_Elems() == 0) {
    lista.Vacia();
    Repinta(nullptr);
    return;
  }
  int puntos = 0;
  if (!ok)
    for (TVolGPS* t : lista) {
      if (!t) continue;
      // The protocol's closing pass did not run.
      t->Recalculo_Pendiente = true;
      t->Recalculate(true);
      puntos += t->Num_Puntos();
    }

  // The backup is written before anything changes the download.
  const DString carpeta = Carpeta_Backup_Tracks();
  for (TVolGPS* t : lista) {
    if (!t) continue;
    const TStringNomFitx guardado = t->Fichero;
    TStringNomFitx nombre;
    if (Nombre_IGC_Libre(nombre, carpeta.Texto(), "IGC")) {
      // Every name of the day is taken: an older backup is never overwritten.
      Traza(DString("No free IGC backup name left for today in ").Anade(carpeta).Texto());
      continue;
    }
    t->Marca_Para_Firmar_IGC();
    DString error;
    if (!t->Gravate_Como(nombre.Texto(), error, nullptr))
      Traza(DString("IGC backup not written: ").Anade(error).Texto());
    t->Fichero = guardado;
  }

  if (!ok) {
    const std::string texto = "The download did not complete. " + std::to_string(lista.Num_Elems()) +
                              " track(s) with " + std::to_string(puntos) +
                              " points were received and may be incomplete; a copy was saved in " +
                              std::string(carpeta.Texto()) + ".\n\nAdd the incomplete tracks?";
    if (Mensaje(texto.c_str(), Idioma_DorodEDE.Texto(1), plat::MB_YESNO) != plat::IDYES) {
      for (int i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i)
        if (lista.Existe(i)) delete lista.Quita_Elem(i);
      lista.Vacia();
      Repinta(nullptr);
      return;
    }
  }

  for (TVolGPS* t : lista) {
    if (!t) continue;
    t->En_Descarga = false;
    if (config) t->Fichero_Icono = TStringNomFitx(config->Nom_Icono_Volando.Copia());
    if (!t->Tiene_Desfase_Horario) t->Pon_Desfase_Horario(::Desfase_Horario);
    t->Pon_Flag(FLAG_ELEM_NUEVO, true);
  }

  bool divide = false, no_dividir = false;
  for (TVolGPS* t : lista)
    if (t && Num_Segmentos(*t) > 1) {
      const int r = Mensaje(Idioma_Vuelos.Texto(53), Idioma_DorodEDE.Texto(1), plat::MB_YESNO);
      divide = r == plat::IDYES;
      no_dividir = !divide;
      break;
    }

  VectorP<TVolGPS> nuevos(4, 4, false);
  for (int i = lista.Primer_Indice() + lista.Num_Elems() - 1; i >= lista.Primer_Indice(); --i) {
    if (!lista.Existe(i)) continue;
    if (divide) {
      Divide_Segmentos(lista.Elem(i), nuevos);
      delete lista.Quita_Elem(i);
    } else {
      nuevos.Inserta(lista.Quita_Elem(i), -1);
    }
  }
  lista.Vacia();

  bool recortar = false;
  TVolGPS* anterior = nullptr;
  for (TVolGPS* t : nuevos) {
    if (!t) continue;
    int n = anterior && Mismo_Dia_Local(*t, *anterior) ? 2 : 1;
    anterior = t;
    const TStringNomFitx original = t->Fichero;
    const DString vuelos = config ? config->Vuelos.Copia() : DString("");
    for (;;) {
      t->Fichero = original;
      t->Asigna_Nombre_Automatico(n, nullptr);
      // A name given to an earlier track of this download is taken as well:
      // two tracks of one name would overwrite each other's file.
      bool ocupado = Vuelos.Busca_Fichero(t->Fichero.Texto()) >= 0 || Nombre_En_Lista(nuevos, t);
      if (!ocupado && !t->Fichero.Es_Absoluto()) {
        TStringNomFitx en_vuelos = t->Fichero;
        en_vuelos.Pon_Directorio_Si_Falta(vuelos.Texto());
        ocupado = Vuelos.Busca_Fichero(en_vuelos.Texto()) >= 0 || en_vuelos.Existe();
      } else if (!ocupado) {
        ocupado = t->Fichero.Existe();
      }
      ++n;
      if (!ocupado || n >= Max_Contador_Nombre) break;
    }
    if (!Firma_Ajena(*t) && t->Tiene_Extremos_Parados()) recortar = true;
  }

  if (recortar && !no_dividir)
    recortar = Mensaje(Idioma_Vuelos.Texto(122), Idioma_DorodEDE.Texto(1), plat::MB_YESNO) == plat::IDYES;
  else
    recortar = false;
  if (recortar)
    for (TVolGPS* t : nuevos)
      if (t && !Firma_Ajena(*t)) t->Recorta_Extremos_Parados(false);

  for (int i = nuevos.Primer_Indice() + nuevos.Num_Elems() - 1; i >= nuevos.Primer_Indice(); --i)
    if (nuevos.Existe(i) && nuevos.Elem(i).Num_Puntos() <= 1) {
      delete nuevos.Quita_Elem(i);
    }

  for (TVolGPS* t : nuevos) {
    if (!t) continue;
    t->Busca_Despegue();
    if (t->IGC_Original.Es_Vacia()) t->Marca_Para_Firmar_IGC();
  }
  for (TVolGPS* t : nuevos) {
    if (!t) continue;
    t->Asigna_Padre(&Vuelos);
    Vuelos.Anyade_Track(t, -1);
  }
  nuevos.Vacia();
  Datos_Cambiados(nullptr);
  Zoom_Todo(false, nullptr);
}

// ---------------------------------------------------------------- point commands

void TVisor_Senderix::Corta_Track_En_Punto() {
  double distancia = 0;
  int track = -1, punto = -1;
  Busca_Punto_Track_Cercano(Posicion_Menu, distancia, track, punto);
  if (track < 0 || punto < 0 || !Vuelos.Existe_Track(track)) return;
  TVolGPS& t = Vuelos.Track(track);
  if (!Pregunta_Perder_Firma(&t, false)) return;
  t.Inserta_Corte_Segmento(punto);
  Zoom_Todo(false, &t);
}

bool TVisor_Senderix::Borra_Tramo_Punto(TElementoGPS* elem, bool confirma) {
  TVolGPS* t = nullptr;
  int punto = -1;
  if (auto* tramo = dynamic_cast<TTramoTrack*>(elem); tramo && tramo->Vuelo) {
    t = Busca_Track(tramo->Vuelo);
    punto = tramo->Indice_Inicio;
  } else {
    double distancia = 0;
    int track = -1;
    Busca_Punto_Track_Cercano(Posicion_Menu, distancia, track, punto);
    if (track >= 0 && Vuelos.Existe_Track(track)) t = &Vuelos.Track(track);
  }
  if (!t || punto < 0 || !t->Existe_Punto(punto)) return false;
  if (confirma && Mensaje(Idioma_Vuelos.Texto(215), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
                      plat::IDYES)
    return false;
  // A mobile's own track is the same track here: its section goes the same way.
  t->Borra_Tramo(punto);
  Zoom_Todo(false, nullptr);
  return true;
}

bool TVisor_Senderix::Guarda_Subtrack(TElementoGPS* elem) {
  TVolGPS* t = nullptr;
  int primero = -1, ultimo = -1;
  if (auto* tramo = dynamic_cast<TTramoTrack*>(elem); tramo && tramo->Vuelo) {
    t = Busca_Track(tramo->Vuelo);
    primero = tramo->Indice_Inicio;
    ultimo = tramo->Indice_Fin;
  } else {
    double distancia = 0;
    int track = -1, n = -1;
    Busca_Punto_Track_Cercano(Posicion_Menu, distancia, track, n);
    if (track < 0 || n < 0 || !Vuelos.Existe_Track(track)) return false;
    t = &Vuelos.Track(track);
    primero = t->Punto_Con_Datos_Anterior(n);
    ultimo = t->Puntos.Primer_Indice() + t->Num_Puntos() - 1;
    for (int i = n + 1; i <= ultimo; ++i)
      if (t->Punto(i).Datos_Tramo) {
        ultimo = i - 1;
        break;
      }
  }
  if (!t || primero < 0 || ultimo < 0 || ultimo - primero < Min_Intervalo_Subtrack) return false;
  TVolGPS copia(nullptr);
  copia.Copia(*t, primero, ultimo);
  copia.Recalculate(true);
  copia.Fichero = t->Fichero;
  copia.Fichero.Cambia_Nombre(DString(t->Fichero.Nombre_Sin_Extension()).Anade_Texto("_subtrack.TRK").Texto());
  TStringNomFitx nombre = copia.Fichero;
  if (!Dialogo_Fichero(0, nombre, DIALOGO_GUARDAR, Idioma_Menu.Texto(93))) return false;
  copia.Fichero = nombre;
  return TElementoIO::Global().Guarda(copia);
}

bool TVisor_Senderix::Ruta_Desde_Track(TElementoGPS* elem) {
  TVolGPS* t = Busca_Track(elem);
  if (!t) return false;
  std::string valor = std::to_string(Puntos_Ruta_Defecto);
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_Rutas.Texto(36), valor)) return false;
  int n = std::atoi(valor.c_str());
  if (n < Min_Puntos_Ruta) n = Min_Puntos_Ruta;
  const vec_rutas::TConversorTrackRuta conversor = vec_rutas::Conversor_Track_Ruta();
  if (!conversor) {
    // The conversion belongs to the flight analysis, which installs it.
    Mensaje(Texto_Sin_Conversion, Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
    return false;
  }
  bool hecho = false;
  {
    plat::Busy_Cursor_Guard reloj;
    {
      auto* ruta = new TRuta(&Rutas);
      if (conversor(*t, *ruta, 0, n, nullptr)) {
        ruta->Marca_Modificado();
        Rutas.Anyade_Ruta(ruta, -1);
        hecho = true;
      } else {
        delete ruta;
      }
    }
  }
  Zoom_Todo(false, nullptr);
  Repinta(&Repintado_Normal);
  return hecho;
}

// ---------------------------------------------------------------- cutting along a route

TVolGPS* TDatos_Senderix::Corta_Por_Ruta(TVolGPS& track, const TRuta& ruta) {
  // The ellipsoid's distance: the route and the track may be on any datum.
  constexpr int metodo = 3;
  const int inicio = track.Puntos.Primer_Indice();
  const int fin = inicio + track.Num_Puntos();
  int primero = -1, anterior = inicio;
  for (int b = ruta.Primer_Indice(); b < ruta.Primer_Indice() + ruta.Num_Balizas(); ++b) {
    if (!ruta.Existe_Baliza(b)) continue;
    const TPuntoCoord& c = ruta.Baliza(b).Coord;
    int mejor = -1;
    double minima = Distancia_Corte_Ruta;
    for (int i = anterior; i < fin; ++i) {
      const double d = track.Punto(i).Coord.Distancia(c, metodo);
      if (d >= 0 && d <= minima) {
        minima = d;
        mejor = i;
      }
    }
    if (mejor < 0) return nullptr;
    if (primero < 0) primero = mejor;
    anterior = mejor;
  }
  if (primero < 0) return nullptr;
  auto* pieza = new TVolGPS(nullptr);
  pieza->Copia(track, primero, anterior);
  pieza->Recalculo_Pendiente = true;
  pieza->Recalculate(true);
  return pieza;
}
