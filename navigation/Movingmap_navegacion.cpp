// Navigation of a mobile: to a target waypoint or along a route, with the
// approach and arrival actions of the route's waypoints.
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <mutex>
#include <thread>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Movingmap.h"
#include "Pitidos.h"
#include "Registra.h"

// Guides a mobile to a single target or along a route, and sounds or starts what the waypoints ask
// for on the way. Setters choose Destino, Ruta and Posicion_Ruta; Actualiza_Navegacion then
// projects the position on the route, derives distances, bearing and times, and hands nearby
// waypoints to Ejecuta_Accion_Baliza. That method works through two sets of replaceable callbacks
// kept behind one mutex. Posicion_Ruta counts from -1, so the waypoint being approached is its
// truncated value plus one.
extern char** environ;

namespace {

constexpr double kFuera_Ruta = 50.0;        // metres from the route that count as off it
constexpr double kTransversal_Aviso = 20.0;  // approach actions only this close to the route
constexpr double kTramo_Corto = 250.0;       // a next waypoint this close is announced too
constexpr double kAnticipo = 5.0;            // seconds of travel said ahead of a trigger
constexpr double kDistancia_Hablada = 55.0;  // nearer than this no distance is spoken
constexpr int kCodigo_Enlace = 600;

// Guards both callback sets. The readers below return copies, so the callbacks run with the mutex
// released and may themselves install new ones.
std::mutex mutex_ganchos;
movingmap::TSonidosRuta sonidos_ruta;
movingmap::TAccionesBaliza acciones;

movingmap::TSonidosRuta Sonidos() {
  std::lock_guard<std::mutex> l(mutex_ganchos);
  return sonidos_ruta;
}

movingmap::TAccionesBaliza Acciones() {
  std::lock_guard<std::mutex> l(mutex_ganchos);
  // Reproduce decides for the whole set: without it the defaults are used, even if Ejecuta was
  // given.
  return acciones.Reproduce ? acciones : movingmap::Acciones_Defecto();
}

TFitxCont* Fichero_Accion(TBaliza& b) { return b.Adjuntos ? b.Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO) : nullptr; }

}  // namespace

namespace movingmap {

void Pon_Sonidos_Ruta(TSonidosRuta s) {
  std::lock_guard<std::mutex> l(mutex_ganchos);
  sonidos_ruta = std::move(s);
}

void Pon_Acciones_Baliza(TAccionesBaliza a) {
  std::lock_guard<std::mutex> l(mutex_ganchos);
  acciones = std::move(a);
}

TAccionesBaliza Acciones_Defecto() {
  TAccionesBaliza a;
  a.Reproduce = [](const std::vector<std::string>& lista) {
    Vector<TStringNomFitx> v(10, 10);
    for (const std::string& f : lista) v.Inserta(TStringNomFitx(f));
    Thread_Pitidos().Reproduce_Lista(v, false);
  };
  // Started without a shell and not waited for; a file that cannot run here
  // (a Windows program) fails to start and the failure is logged.
  a.Ejecuta = [](const std::string& programa) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(programa.c_str()), nullptr};
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH,
    // so the name must be a usable path.
    const int r = posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv, environ);
    if (r != 0) {
      if (TRegistra* reg = Registro_Global.load())
        reg->Anota(DString("Cannot start ").Anade_Texto(programa.c_str()).Texto(), true);
      return false;
    }
    // Reaped by nobody else: a detached waiter keeps no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
  };
  return a;
}

}  // namespace movingmap

void TDatosMovilMovingMap::Borra_Navegacion() {
  Ruta = nullptr;
  Destino = nullptr;
  Posicion_Ruta = Distancia_Hecha = -1.0;
  Distancia_Siguiente = Distancia_Destino = -1.0;
  Tiempo_Siguiente = Tiempo_Destino = TDifTemps(-1.0);
  Velocidad_Aproximacion = -1.0;
  Rumbo_Destino = -1.0;
  Navegando = false;
  Contador_Objetivos = 0;
}

// A target that belongs to the route keeps the route and becomes its next waypoint: index 3 sets
// Posicion_Ruta to 2, and the update looks at 2 + 1. Another target, or null, drops the route.
void TDatosMovilMovingMap::Pon_Destino(TBaliza* baliza) {
  Destino = baliza;
  if (baliza) ++Contador_Objetivos;
  if (!Ruta) return;
  const int i = baliza ? Ruta->Indice_Baliza(baliza) : -1;
  if (i >= 0)
    Posicion_Ruta = i - 1;
  else
    Ruta = nullptr;
}

// Giving the current route again changes nothing, not even the position, so progress along it
// survives a repeated call.
void TDatosMovilMovingMap::Pon_Ruta(TRuta* ruta, int desde) {
  if (ruta == Ruta) return;
  Ruta = ruta;
  Posicion_Ruta = desde - 1;
}

// A negative count goes back. The floor of -1 means heading for waypoint 0. The fraction of the
// leg is kept, so 2.4 plus 1 gives 3.4.
void TDatosMovilMovingMap::Avanza_Ruta(int tramos) {
  if (!Ruta) return;
  ++Contador_Objetivos;
  Posicion_Ruta += tramos;
  if (Posicion_Ruta < -1) Posicion_Ruta = -1.0;
  Actualiza_Navegacion();
}

void TDatosMovilMovingMap::Marca_Casa() {
  if (!Casa) Casa = std::make_unique<TBaliza>(this);
  Posicion_Actual(Casa->Coord, true, nullptr);
  Casa->Nombre_Baliza = "Home";
  Casa->Simbolo = "Residence 2";
  Destino = Casa.get();
  Ruta = nullptr;
  Actualiza_Navegacion();
}

// Closing speed from the last two progress values over the time between the last two fixes: -1000
// then -980 in 2 s gives 10 m/s. Negative means moving away. Results above 1000 count as 0, as
// when progress jumps from a negated distance to a target to a positive distance along a route.
double TDatosMovilMovingMap::Velocidad_Aproximacion_Cola() const {
  const int n = Cola.Num_Puntos();
  if (n < 4) return 0.0;
  const double dt = Cola.Punto(n - 1).Hora.Diferencia(Cola.Punto(n - 2).Hora).Seg;
  if (dt < 0.001) return 0.0;
  const double v = (double(Progreso_Cola[kPuntos_Cola - 1]) - Progreso_Cola[kPuntos_Cola - 2]) / dt;
  return v > 1000 ? 0.0 : v;
}

void TDatosMovilMovingMap::Actualiza_Navegacion() {
  if (Cola.Num_Puntos() < 2) return;
  TPuntoCoord p;
  Posicion_Actual(p, true, nullptr);
  double G = 0;
  TBaliza* T = nullptr;
  bool proyectado = false;
  bool llegado = false;

  // Refreshes the distance flown along the look-ahead profile, which Calcula_Colision subtracts
  // from its sample distances.
  if (Colision.Ruta_Perfil) {
    double leg = 0;
    bool z = false;
    TPuntoCoord punto;
    Colision.Ruta_Perfil->Posicion_En_Ruta(leg, Colision.Distancia_Volada, p, z, punto, Proyeccion.Proyeccion());
  }

  if (!Ruta) {
    if (Destino) {
      Distancia_Siguiente = p.Distancia(Destino->Coord, 1);
      // Stored negated so that progress grows while approaching, as the distance along a route
      // does.
      Progreso_Cola[kPuntos_Cola - 1] = float(-Distancia_Siguiente);
    }
  } else {
    Distancia_Transversal = 0;
    TPuntoCoord punto;
    llegado = Ruta->Posicion_En_Ruta(Posicion_Ruta, Distancia_Hecha, p, proyectado, punto, Proyeccion.Proyeccion());
    Progreso_Cola[kPuntos_Cola - 1] = float(Distancia_Hecha);
    G = Ruta->Distancia_Desde(int(std::trunc(Posicion_Ruta + 1)));
    const int k = int(std::trunc(Posicion_Ruta));
    if (Ruta->Existe_Baliza(k + 1)) {
      TBaliza& siguiente = Ruta->Elem(k + 1);
      Destino = T = &siguiente;
      // The start time is taken only at the first count, so it marks when the mobile left the
      // route and not the latest update.
      auto cuenta_fuera = [this] {
        if (Fuera_Ruta == 0) {
          Inicio_Fuera_Ruta = Ahora();
          Hay_Inicio_Fuera_Ruta = true;
        }
        ++Fuera_Ruta;
      };
      if (!proyectado) {
        cuenta_fuera();
      } else {
        Punto_Ruta.Coord = punto;
        Punto_Ruta.Nombre_Baliza = siguiente.Nombre_Baliza;
        Punto_Ruta.Simbolo = siguiente.Simbolo;
        Punto_Ruta.Bitmap_Simbolo = siguiente.Bitmap_Simbolo;
        Punto_Ruta.Simbolo_Fallido = 0;
        // Destino becomes the projected point on the route, which the map's target line uses,
        // while T stays on the real waypoint for the bearing.
        Destino = &Punto_Ruta;
        Distancia_Siguiente = Ruta->Distancia_Hasta(int(std::trunc(Posicion_Ruta + 1))) - Distancia_Hecha;
        Distancia_Transversal = p.Distancia(punto, 1);
        if (Distancia_Transversal >= kFuera_Ruta)
          cuenta_fuera();
        else
          Fuera_Ruta = 0;
      }
    } else {
      // The end of the route.
      if (llegado && Ruta->Existe_Baliza(k)) {
        // The action must run before Borra_Navegacion, because it reads Ruta. Passing true skips
        // the check of the distance marks.
        Ejecuta_Accion_Baliza(Ruta->Elem(k), true, 0);
        llegado = false;
      }
      Borra_Navegacion();
    }
    if (Ruta && !llegado && Ruta->Existe_Baliza(k + 1) && Distancia_Transversal < kTransversal_Aviso &&
        Posicion_Ruta > 0.001)
      Ejecuta_Accion_Baliza(Ruta->Elem(k + 1), false, Distancia_Siguiente);
  }

  if (!T) T = Destino;
  if (!T) return;
  if (!proyectado) Distancia_Siguiente = p.Distancia(T->Coord, 1);
  Rumbo_Destino = p.Calcula_Rumbo(T->Coord);
  Distancia_Destino = Distancia_Siguiente + G;
  Velocidad_Aproximacion = Velocidad_Aproximacion_Cola();
  if (std::fabs(Velocidad_Aproximacion) >= 0.0001) {
    // Moving away gives negative times: 500 m at -5 m/s is -100 s.
    Tiempo_Siguiente = TDifTemps(Distancia_Siguiente / Velocidad_Aproximacion);
    Tiempo_Destino = TDifTemps(Distancia_Destino / Velocidad_Aproximacion);
  } else {
    Tiempo_Siguiente = Tiempo_Destino = TDifTemps(-1.0);
  }
}

void TDatosMovilMovingMap::Ejecuta_Accion_Baliza(TBaliza& W, bool f, double x) {
  const movingmap::TSonidosRuta sonidos = Sonidos();
  TFitxCont* adjunto = Fichero_Accion(W);
  std::string F = adjunto ? std::string(adjunto->Fichero.Texto()) : std::string();
  const int c = sonidos.Codigo_Maniobra ? sonidos.Codigo_Maniobra(W) : 0;
  std::vector<std::string> lista;
  if (!f && W.Adjuntos) {
    // At 20 m/s a waypoint 400 m away is treated as 300 m away, both for the marks and for the
    // distance spoken.
    const double y = x - kAnticipo * Velocidad;
    f = W.Adjuntos->Quita_Marcas_Mayores(y);
    if (f && y > kDistancia_Hablada && sonidos.Sonidos_Distancia) sonidos.Sonidos_Distancia(y, lista);
  }
  if (!f) return;
  if (F.empty() && c == 0 && config) F = config->Nombre_Fitx_Alarma.Copia().Texto();
  if (F.empty() && c == 0) return;
  if (c != 0) {
    if (sonidos.Sonidos_Maniobra) sonidos.Sonidos_Maniobra(c, lista);
  } else {
    lista.push_back(F);
  }
  if (Ruta) {
    const int i = Ruta->Indice_Baliza(&W);
    // A next waypoint less than 250 m further on goes into the same list, after the link recording
    // if there is one.
    if (i >= 0 && Ruta->Existe_Baliza(i + 1) && Ruta->Distancia_Tramo(i, i + 1) < kTramo_Corto) {
      if (TFitxCont* otro = Fichero_Accion(Ruta->Elem(i + 1))) {
        std::string enlace;
        if (sonidos.Sonido_Maniobra && sonidos.Sonido_Maniobra(kCodigo_Enlace, enlace)) lista.push_back(enlace);
        lista.push_back(otro->Fichero.Texto());
      }
    }
  }
  const TStringNomFitx nombre(F);
  const movingmap::TAccionesBaliza a = Acciones();
  if (nombre.Es_Extension("WAV")) {
    if (a.Reproduce) a.Reproduce(lista);
  } else if (nombre.Es_Extension("EXE")) {
    if (a.Ejecuta) a.Ejecuta(F);
  }
}
