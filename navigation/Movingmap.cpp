/*
 * Turns the fixes of one mobile into its live state: a short tail of positions, speed, course,
 * turn, wind, odometers, a recorded track and packets for the live-tracking sender. Anyade wraps
 * Anyade_Interno, which filters a fix, sends it, merges it into the tail or appends it, derives
 * the motion values from the tail and hands the point to Graba_Punto. The track's last point is
 * provisional: Graba_Punto replaces it until the recording rule keeps one, and Anexa_Puntos_Fijos
 * and Guarda_Track take it out while they write a track of two or more points. Recording runs on a
 * track lent by the caller through Reinicia, Asigna_Track or Conmuta_Grabacion, and Desconecta
 * closes it. The sender is shared by the whole process behind one mutex.
 */
#include "Movingmap.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "Anexa_track.h"
#include "Color_ig.h"
#include "Dib_formato.h"
#include "Config_gps.h"
#include "Contenedor.h"
#include "Plat_folders.h"
#include "Plat_audio.h"
#include "Registra.h"

namespace {

// Degrees in one radian (180 / pi), for comparing course changes held in radians with a limit in
// degrees.
constexpr double kGrados = 57.29577951308232;
constexpr double kEdad_Maxima = 8035200.0;     // 93 days: older fixes carry a wrong date
constexpr double kSalto_Maximo = 100000.0;     // metres between two fixes
constexpr double kVelocidad_Salto = 500.0;     // m/s between two fixes
constexpr double kPaso_Odometro = 10000.0;     // a longer step is a jump, not travel
constexpr double kOdometro_Guardado = 5000.0;  // metres between writes of the total
// Interval handed to Anyade_Punto_Tiempo_Real for the extra track and for recording by distance or
// course; recording by time uses thirty times its own interval instead.
constexpr int kIntervalo_Insercion = 120;
// Seconds between full saves of the recording; points kept in between are only appended to the
// file.
constexpr double kIntervalo_Guardado = 60.0;

// Guards both the factory and the sender below.
std::mutex mutex_enviador;
movingmap::TCreaEnviador creador_enviador;
// Owned here; the raw pointers handed out end with Libera_Enviador.
std::unique_ptr<TEnviadorPuntos> enviador;

// Makes the sender on first use. Without a factory the result is null, and the next call tries
// again.
TEnviadorPuntos* Enviador() {
  std::lock_guard<std::mutex> l(mutex_enviador);
  if (!enviador && creador_enviador) enviador = creador_enviador();
  return enviador.get();
}

// The global pointer is read once, so the test and the call use the same log; without a log the
// text is dropped.
void Anota(const DString& texto, bool con_hora) {
  if (TRegistra* r = Registro_Global.load()) r->Anota(texto.Texto(), con_hora);
}

// Whole seconds of the seconds-of-the-minute fields.
double Segundos_Minuto(const TTemps& t) { return t.Segundo; }

// The folder of the mobiles' recorded tracks (the program folder for ".").
DString Carpeta_Vuelos_Movil() {
  DString carpeta = config ? config->Vuelos_moving_map.Copia() : DString();
  if (carpeta.Es_Vacia() || carpeta == ".") carpeta = plat::Program_Folder().c_str();
  return carpeta;
}

}  // namespace

namespace movingmap {

// Replaces only the factory: a sender already made stays in use until Libera_Enviador.
void Pon_Creador_Enviador(TCreaEnviador f) {
  std::lock_guard<std::mutex> l(mutex_enviador);
  creador_enviador = std::move(f);
}

// The factory stays installed, so the next packet makes a new sender.
void Libera_Enviador() {
  std::lock_guard<std::mutex> l(mutex_enviador);
  enviador.reset();
}

TEnviadorPuntos* Enviador_Actual() {
  std::lock_guard<std::mutex> l(mutex_enviador);
  return enviador.get();
}

DString Identificador_Seguro(const DString& identificador) {
  std::string s(identificador.Vista());
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass for
  // control characters.
  for (char& c : s)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  // The search resumes where the replacement was made, so "a...b" becomes "a__.b"; a single dot
  // stays, as in a file extension.
  for (size_t i = s.find(".."); i != std::string::npos; i = s.find("..", i)) s.replace(i, 2, "__");
  return DString(s.c_str());
}

// Fills bytes 4 to 17 only, low byte first whatever the machine's own order. The other bytes keep
// what the caller put there, so the buffer must come zeroed.
void Escribe_Registro_Envio(uint8_t* r, const TPuntVol& p) {
  auto pon32 = [r](int desplazamiento, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) r[desplazamiento + i] = uint8_t(u >> (8 * i));
  };
  pon32(4, int32_t(int64_t(p.Hora.Segundos()) - 946684800));
  // Hundred-thousandths of the coordinate's unit, cut toward zero: 2.123456 becomes 212345.
  pon32(8, int32_t(p.Coord.Longitud * 100000.0));
  pon32(12, int32_t(p.Coord.Latitud * 100000.0));
  // Cut to a whole number in two's complement: -5 is 0xFFFB and goes out as FB, then FF.
  const int16_t alt = int16_t(p.Altitud());
  r[16] = uint8_t(uint16_t(alt));
  r[17] = uint8_t(uint16_t(alt) >> 8);
}

}  // namespace movingmap

// ---------------------------------------------------------------------------

TTempsUTC TDatosMovilMovingMap::Ahora() const {
  if (Reloj) return Reloj();
  TTempsUTC t;
  t.Pon_Ahora();
  return t;
}

// The tail is filled with empty points, so code that reads its last points finds elements before
// the first fix; their null time tells them from real ones. The odometer goes on from the
// configured total.
TDatosMovilMovingMap::TDatosMovilMovingMap(TElementoGPS* padre, TServiciosMovil* datos)
    : TElementoGPS(TIPO_ELEM_MOVIL, padre), Datos(datos) {
  Proyeccion.Asigna_Tipo(2);
  Cola.Proyeccion.Copia(&Proyeccion);
  for (int i = 0; i < kPuntos_Cola; ++i) Cola.Puntos.Inserta(new TPuntVol(&Cola));
  Odometro = config ? config->Total_Odometer.Valor() : 0.0;
  Borra_Navegacion();
}

// The total is written here because driving stores it only every 5000 m. The recording track
// belongs to the viewer: only its link back is undone, and only if another mobile has not taken
// the track over.
TDatosMovilMovingMap::~TDatosMovilMovingMap() {
  if (config) config->Total_Odometer.Set_Valor(float(Odometro));
  delete Colision.Ruta_Perfil;
  delete Track_Extra;
  if (Track && Track->Movil == this) {
    Track->Movil = nullptr;
    Track->Es_Track_Movil = false;
  }
}

bool TDatosMovilMovingMap::Hay_Varios_Moviles() const {
  TElementoGPS* p = const_cast<TDatosMovilMovingMap*>(this)->Padre();
  return p && p->Num_Hijos() > 1;
}

// Returns a copy made while the lock is held, so the caller may use it while new fixes change the
// tail.
TPuntVol TDatosMovilMovingMap::Ultimo_Punto() {
  TThreadBlockElem bloqueo(&Cola, true);
  return Cola.Num_Puntos() > 0 ? TPuntVol(Cola.Ultimo_Punto()) : TPuntVol();
}

// With con_retardo the position is the recorded track's at the delayed time; when no delay is set
// or the track gives none, it falls back to the newest tail point.
void TDatosMovilMovingMap::Posicion_Actual(TPuntoCoord& c, bool con_retardo, const TTempsUTC* hora) {
  if (con_retardo) {
    TEstadoTrack estado;
    estado.Peticion = ESTADO_POSICION;
    if (Estado_Retardado(estado, hora)) {
      c = estado.Posicion;
      return;
    }
  }
  TThreadBlockElem bloqueo(&Cola, true);
  c = Cola.Num_Puntos() > 0 ? Cola.Ultimo_Punto().Coord : TPuntoCoord();
}

// A delay of half a second or less counts as none. With a delay of 3 s, a request for second 10
// reads the track at second 7; a null hora means now.
bool TDatosMovilMovingMap::Estado_Retardado(TEstadoTrack& estado, const TTempsUTC* hora) {
  const double retardo = config ? config->Animacion_Retardada.Get_Valor().Seg : 0.0;
  if (retardo <= 0.5 || !Track) return false;
  TTempsUTC t = hora ? *hora : Ahora();
  t.Resta(TDifTemps(retardo));
  return Track->Interpola_Tiempo(t, estado);
}

// Starts from the delayed position and moves along the newest course. At 0.1 m/s or less the
// course says nothing of where the mobile goes, so the position is left unmoved; the advance is
// capped at 300 km.
void TDatosMovilMovingMap::Posicion_Adelantada(TPuntoCoord& c, double distancia, const TTempsUTC* hora) {
  Posicion_Actual(c, true, hora);
  if (distancia > 0.1 && Velocidad > 0.1 && c.Es_Valida_Grados()) {
    TPuntoCoord movido;
    c.Desplaza(movido, Rumbo, std::min(distancia, 300000.0));
    c = movido;
  }
}

// Zero also stands for having no fix yet, so callers that must tell the two apart need
// Tiene_Posicion.
TDifTemps TDatosMovilMovingMap::Edad_Ultimo_Punto() {
  const TPuntVol u = Ultimo_Punto();
  if (u.Hora.Es_Nulo()) return TDifTemps(0.0);
  return Ahora().Diferencia(u.Hora);
}

bool TDatosMovilMovingMap::Tiene_Punto_Nuevo() { return Ultimo_Punto().Hora.Mayor(Hora_Pintado); }

bool TDatosMovilMovingMap::Anyade_Limites(TRectCoord& rect) {
  if (!Conectado || !Hay_Posicion) return false;
  TPuntoCoord c;
  Posicion_Actual(c, true, nullptr);
  rect.Anyade_Punto(c, 0);
  return true;
}

// ---- intake ----

bool TDatosMovilMovingMap::Anyade(const TDatosGPSActual& registro, bool forzado) {
  // The intake steps write their number here as they advance, so the report in the catch tells how
  // far a failing fix came. What was done before the failure is not undone.
  Paso_Anyade = 0;
  try {
    return Anyade_Interno(registro, forzado);
  } catch (...) {
    DString texto("catch(...) => TDatosMovilMovingMap::Anyade =>");
    texto.Anade_Entero(Paso_Anyade);
    Anota(texto, false);
    plat::Audio().Default_Beep();
    return false;
  }
}

// Returns true only for a fix that went into the tail as a new point. Merged and repeated fixes
// return false but still refresh speed, course, wind and navigation. The order of the numbered
// steps matters: the motion values read the tail, so they follow its update, and recording comes
// last because it gives the point away.
bool TDatosMovilMovingMap::Anyade_Interno(const TDatosGPSActual& registro, bool forzado) {
  // 1-2. A working copy; RMC sentences carry no altitude.
  TDatosGPSActual d = registro;
  // An altitude under -1000 counts as missing; the previous record's is carried over only when it
  // had one itself.
  if (d.Coord.Altitud < -1000 && Ultimo_Dato.Coord.Altitud > -1000 &&
      std::strncmp(d.Textos[TEXTO_SENTENCIA].Texto(), "GPRMC", 5) == 0)
    d.Coord.Altitud = Ultimo_Dato.Coord.Altitud;

  // 3. The point, dated now when its date is far off or missing.
  Paso_Anyade = 1;
  // The nothrow form makes the null test below meaningful. The pointer owns the point through
  // every early return, until Graba_Punto takes it.
  std::unique_ptr<TPuntVol> p(new (std::nothrow) TPuntVol(nullptr));
  if (!p) {
    Anota(DString("Error in newTPuntVol, in TDatosMovilMovingMap::Anyade"), true);
    return false;
  }
  d.A_Punto_Track(*p);
  p->Hora.Normaliza();
  const TTempsUTC ahora = Ahora();
  // Age is taken from the mobile's own clock: a fix 94 days old (8121600 s) is dated now, one 92
  // days old keeps its time.
  if (ahora.Diferencia(p->Hora).Seg > kEdad_Maxima) p->Hora = ahora;

  // 4-5.
  Paso_Anyade = 2;
  // Stored before the jump filter, so a fix refused below still leaves its readings, field update
  // and description.
  Ultimo_Dato = d;
  if (!Ultimo_Dato.Textos[TEXTO_SERVICIO].Es_Vacia()) Aplica_Campo_Remoto(Ultimo_Dato.Textos[TEXTO_SERVICIO].Texto());
  if (!Ultimo_Dato.Textos[TEXTO_MOVIL].Es_Vacia()) Descripcion = Ultimo_Dato.Textos[TEXTO_MOVIL];

  // 6. Jump filter.
  if (!Punto_Aceptable(*p) || !registro.Vivo) return false;

  // 7.
  Paso_Anyade = 3;
  int paso_envio = 0;
  Envia_Puntos_GPRS(*p, paso_envio);

  // 8. Same time as the tail's last point: it only fills what that one lacks.
  Paso_Anyade = 309;
  // A merged fix adds no point: it refreshes the derived values and leaves before the recording
  // step.
  bool fundido;
  {
    TThreadBlockElem bloqueo(&Cola, true);
    fundido = Cola.Funde_Punto_Mismo_Tiempo(*p);
  }

  // 9.
  Paso_Anyade = 4;
  // Set only once a fix is accepted; from then on the jump filter has a tail point to compare
  // with.
  Hay_Posicion = true;
  Conectado = true;
  bool resultado = true;
  bool anyadido = true;

  if (fundido) {
    // 10.
    Paso_Anyade = 401;
    // The track holds its own copy of the point, so it has to be completed apart from the tail's.
    if (Track && Grabando() && Track->Num_Puntos() > 0) {
      Paso_Anyade = 5;
      TThreadBlockElem bloqueo(Track, true);
      Track->Funde_Punto_Mismo_Tiempo(*p);
      Paso_Anyade = 6;
    }
    resultado = false;
  } else {
    // 11.
    Paso_Anyade = 402;
    // Refers into the tail, so it must be used before Anyade_A_Cola makes another point the last
    // one.
    const TPuntVol& ultimo = Cola.Ultimo_Punto();
    const double ds = Segundos_Minuto(p->Hora) - Segundos_Minuto(ultimo.Hora);
    // A fix without altitude takes the last point's in both fields, which keeps a false drop out
    // of the recorded profile.
    if (ultimo.Altitud() > 0 && p->Altitud() < -9998) {
      p->Coord.Altitud = ultimo.Altitud();
      p->Alt_GPS = ultimo.Altitud();
    }
    // Stores the own position when the minute changes, not on each fix; the initial -1 lets the
    // first fix through.
    if (Es_Propio() && p->Hora.Minuto != Ultimo_Minuto_Guardado) {
      Ultimo_Minuto_Guardado = p->Hora.Minuto;
      if (config) {
        DString linea;
        p->Coord.Escribe_Linea(linea, ",", 1);
        config->LastGPSPosition.Set_Valor(linea.Texto());
      }
    }
    Paso_Anyade = 403;
    // The tail's empty points (it starts with eight) carry no time: a first fix
    // whose seconds read 0 is no repeat of them, and was lost.
    if (std::fabs(ds) > 0.05 || forzado || ultimo.Hora.Es_Nulo()) {
      Paso_Anyade = 404;
      Anyade_A_Cola(*p);
      Paso_Anyade = 405;
      Colision.Punto_Nuevo = true;
    } else {
      resultado = false;
      anyadido = false;
    }
    Paso_Anyade = 7;
    // Speed is renewed further down, so the odometer's standstill test still sees the speed of the
    // previous fix.
    Actualiza_Odometro();
    Paso_Anyade = 8;
    if (Seguidor) Posicion_Actual(Seguidor->Coord, true, nullptr);
    // Home is marked once, at the first fix that finds none set.
    if (!Casa && config && config->Mark_Home_WPT.Valor()) Marca_Casa();
    Paso_Anyade = 81;
  }

  // 12. Speed and course of the tail's last point.
  Paso_Anyade = 9;
  const int u = Cola.Num_Puntos() - 1;
  Velocidad = Cola.Velocidad_Punto(u);
  Paso_Anyade = 10;
  // At 0.2 m/s or less the old course stays, since position noise would turn a standing mobile at
  // random. In motion the receiver's course is preferred, unless the configuration declines it or
  // the value lies outside its accepted range; then the tail supplies one.
  if (Velocidad > 0.2) {
    const float guardado = Cola.Punto(u).Rumbo;
    const bool usa_gps = !config || config->Use_GPS_bearing.Valor();
    Rumbo = usa_gps && guardado > -0.5f && guardado < 360.1f ? double(guardado) : Cola.Rumbo_Calculado(u);
  }
  // 13.
  if (Ultimo_Dato.Hay_Rumbo_Proa) Rumbo_Proa = Ultimo_Dato.Rumbo_Proa;
  // 14.
  Paso_Anyade = 11;
  Vel_Max = std::max(Vel_Max, Velocidad);
  Alt_Max = std::max(Alt_Max, double(p->Altitud()));
  // 15. Without a target, the speed made good is the recording's moving average.
  if (!Destino && Track) {
    // Stopped time is left out: 3000 m in 400 s with 100 s stopped gives 3000 / 300 = 10 m/s. With
    // a second or less of travel the former value stays.
    const double dist = Track->Distancia_Total();
    double t = Track->Duracion().Seg;
    if (Track->Tiempo_Parado.Seg < t) t -= Track->Tiempo_Parado.Seg;
    if (t > 1.0) Velocidad_Aproximacion = dist / t;
  }
  // 16. Turn radii and accelerations.
  Paso_Anyade = 12;
  // Shifted from the oldest end, since the other order would overwrite a value before it moved on.
  Radio_Giro[2] = Radio_Giro[1];
  Radio_Giro[1] = Radio_Giro[0];
  {
    vector3D vector;
    Cola.Aceleracion_Punto(u, Radio_Giro[0], Acel_Lateral, Acel_Longitudinal, true, vector);
  }
  // A turn needs three radii of one sign, so a single noisy fix does not report one: 300, 350 and
  // 400 give -1, while 300, 350 and -400 give 0. Three radii beyond 2000 m count as straight
  // whatever their signs.
  if (std::fabs(Radio_Giro[0]) > 2000 && std::fabs(Radio_Giro[1]) > 2000 && std::fabs(Radio_Giro[2]) > 2000)
    Sentido_Giro = 0;
  else if (Radio_Giro[0] > 0 && Radio_Giro[1] > 0 && Radio_Giro[2] > 0)
    Sentido_Giro = -1;
  else if (Radio_Giro[0] < 0 && Radio_Giro[1] < 0 && Radio_Giro[2] < 0)
    Sentido_Giro = 1;
  else
    Sentido_Giro = 0;

  // 17. Wind: measured, else estimated from the ground velocities.
  Paso_Anyade = 13;
  // The measured angle is relative to the mobile, so the direction it faces is added; the heading
  // was renewed above for this.
  if (Ultimo_Dato.Hay_Viento) {
    Vel_Viento = Ultimo_Dato.Vel_Viento;
    Dir_Viento = Ultimo_Dato.Ang_Viento + Rumbo_Icono();
  } else {
    if (!Calc_Viento) Calc_Viento = std::make_unique<TCalcVientoDir>();
    Calc_Viento->Calcula_Viento(Velocidad, Rumbo, Vel_Viento, Dir_Viento, p->Hora);
    // Written into the point before it is copied or handed to the recording, so the tracks carry
    // the estimate. The tail's copy was made earlier and does not. Direction is in whole degrees:
    // 1 radian gives 57.
    p->Vel_Viento = float(Vel_Viento);
    p->Dir_Viento = int32_t(Dir_Viento * 180.0 / std::numbers::pi);
    if (Track) {
      Track->Campos_Punto.Anyade_Campo(8, 3);
      Track->Campos_Punto.Anyade_Campo(9, 3);
    }
  }
  // 18.
  if (Ultimo_Dato.Satelites > 0 && Track) Track->Campos_Punto.Anyade_Campo(13, 2);

  // 19.
  Actualiza_Navegacion();
  Paso_Anyade = 14;

  // 20.
  if (fundido) return resultado;

  // 21.
  if (Track_Extra) {
    // The extra track gets its own copy and owns it only when the insertion returns an index; a
    // refused copy is freed here.
    auto* copia = new TPuntVol(Track_Extra, *p);
    if (Track_Extra->Anyade_Punto_Tiempo_Real(copia, kIntervalo_Insercion) < 0) delete copia;
  }
  int r = -1;
  if (Grabando() && Track) {
    // Ownership passes here, so p is null afterwards and must not be used below.
    r = Graba_Punto(p.release());
  } else {
    // A fix that is not recorded leaves a gap, so the next recorded one starts a segment instead
    // of joining across it.
    Nuevo_Segmento = true;
  }
  // With a track, the address is looked up only when the fix became its last point and not its
  // first.
  if (Track && (r != Track->Num_Puntos() - 1 || r < 1)) anyadido = false;
  if (anyadido && registro.Ultimo_Movil && Datos) {
    TPuntoCoord c;
    Posicion_Actual(c, false, nullptr);
    DString direccion;
    TGeoCode g;
    // The full address record is preferred. When there is none it is emptied, so an old road does
    // not stand beside a new address; if the plain lookup fails too, the last text stays.
    if (Datos->Direccion_Punto(c, g)) {
      Direccion = g;
      g.Texto_Direccion(direccion);
      Geocode = direccion;
    } else {
      Direccion.Vacia();
      Direccion.Calle.Vacia();
      if (Datos->Coords_a_Geocode(c, direccion)) Geocode = direccion;
    }
  }
  return resultado;
}

// Appends a copy and drops the oldest points beyond eight. Projected positions are centred on the
// newest point and distances start at the oldest; both ends move with each fix, so all of them are
// computed again.
void TDatosMovilMovingMap::Anyade_A_Cola(const TPuntVol& p) {
  {
    TThreadBlockElem bloqueo(&Cola, true);
    auto* copia = new TPuntVol(&Cola, p);
    Cola.Puntos.Inserta(copia);
    while (Cola.Num_Puntos() > kPuntos_Cola) Cola.Puntos.Borra_Elem(0);
    // Projected positions in metres around the newest point, for the
    // accelerations; distances along the tail for its speeds.
    const TPuntoCoord& centro = copia->Coord;
    const int n = Cola.Num_Puntos();
    for (int i = 0; i < n; ++i) {
      TPuntVol& q = Cola.Punto(i);
      vector2D v{0, 0};
      centro.Vector_Metros(q.Coord, v);
      Cola.Posiciones_Punto(i).Pos_Proyectada = vector3D(v.x, v.y, q.Altitud());
      q.Distancia = -1.f;
    }
    Cola.Punto(0).Distancia = 0.f;
    for (int i = 1; i < n; ++i) {
      const double paso = Cola.Punto(i).Coord.Distancia(Cola.Punto(i - 1).Coord, 1);
      // Running sum from the oldest point: steps of 10 and 12 m give 0, 10 and 22. A distance that
      // is not positive adds nothing.
      Cola.Punto(i).Distancia = float(Cola.Punto(i - 1).Distancia + (paso > 0 ? paso : 0.0));
    }
  }
  // Kept parallel to the tail: the values move one place down with its points, and the new point
  // starts at 0.
  for (int i = 0; i + 1 < kPuntos_Cola; ++i) Progreso_Cola[i] = Progreso_Cola[i + 1];
  Progreso_Cola[kPuntos_Cola - 1] = 0.f;
}

// Over 100 km is a jump whatever the time. Otherwise speed decides: 6000 m in 10 s is 600 m/s, a
// jump, and 4000 m is 400 m/s, not one. Without a positive time between the fixes only the
// distance rule applies.
bool TDatosMovilMovingMap::Es_Salto_Aberrante(const TPuntVol& a, const TPuntVol& b) {
  const double d = a.Coord.Distancia(b.Coord, 1);
  if (d > kSalto_Maximo) return true;
  const double t = b.Hora.Diferencia(a.Hora).Seg;
  return t > 0 && d / t > kVelocidad_Salto;
}

// A jump needs a second fix to confirm it. The first is refused and remembered; if the next lies
// within reach of it, the mobile really is there and that fix is accepted. If it is far from both,
// it becomes the new suspect. A fix near the tail clears the suspicion.
bool TDatosMovilMovingMap::Punto_Aceptable(const TPuntVol& p) {
  if (!p.Coord.Es_Valida_Grados()) return false;
  if (!Hay_Posicion) return true;
  bool salto;
  {
    TThreadBlockElem bloqueo(&Cola, true);
    salto = Es_Salto_Aberrante(Cola.Ultimo_Punto(), p);
  }
  if (!salto) {
    Sospechoso_Pendiente = false;
    return true;
  }
  if (!Sospechoso_Pendiente) {
    // Copied, because the fix itself is freed when the intake refuses it.
    Punto_Sospechoso.Copia(p);
    Sospechoso_Pendiente = true;
    return false;
  }
  if (!Es_Salto_Aberrante(Punto_Sospechoso, p)) {
    Sospechoso_Pendiente = false;
    return true;
  }
  Punto_Sospechoso.Copia(p);
  return false;
}

// ---- motion ----

void TDatosMovilMovingMap::Actualiza_Odometro() {
  // Below 0.5 m/s position noise would add up to distance never travelled.
  if (Velocidad < 0.5 || Cola.Num_Puntos() < 2) return;
  const int n = Cola.Num_Puntos();
  const double d = Cola.Punto(n - 1).Coord.Distancia(Cola.Punto(n - 2).Coord, 1);
  // Written as a negation so that a distance that is not a number is refused too.
  if (!(d >= 0) || d > kPaso_Odometro) return;
  Odometro += d;
  Odometro_Parcial += d;
  // The exact sum stays in the double; the configuration gets a float, and only every 5 km.
  if (config && Odometro - config->Total_Odometer.Valor() > kOdometro_Guardado)
    config->Total_Odometer.Set_Valor(float(Odometro));
}

// Clears the total in both places, or the next write would bring the old one back; the partial
// odometer is kept.
void TDatosMovilMovingMap::Resetea_Odometro() {
  if (config) config->Total_Odometer.Set_Valor(0.f);
  Odometro = 0;
}

// ---- connection ----

void TDatosMovilMovingMap::Reinicia(int puerto, TVolGPS* track) {
  // Tail, odometers and Hay_Posicion survive a reconnection, so the first fix afterwards is still
  // checked for a jump against the old tail. The former track is only let go, not freed.
  Track = nullptr;
  Puerto = puerto;
  Velocidad = Rumbo = 0;
  Radio_Giro[0] = Radio_Giro[1] = Radio_Giro[2] = 0;
  Acel_Longitudinal = Acel_Lateral = 0;
  Vel_Viento = Dir_Viento = 0;
  Rumbo_Proa = -1.0;
  Conectado = true;
  if (track) Asigna_Track(track);
}

// Closes the recording but keeps the Track pointer. Route and target belong to others and are only
// forgotten.
void TDatosMovilMovingMap::Desconecta() {
  if (Conectado && Grabando()) Cierra_Grabacion();
  Conectado = false;
  // The sprite belongs to the drawing, which repaints without the mobile.
  Ruta = nullptr;
  Destino = nullptr;
}

// ---- recording ----

bool TDatosMovilMovingMap::Grabando() {
  // Records when there is no configuration; interval mode 3 means no recording even with the
  // switch on.
  if (!config) return true;
  return config->Modo_Intervalo_Grabacion.Valor() != 3 && config->GravarTrack_MovingMap.Valor();
}

// The caller keeps ownership, and null is accepted.
void TDatosMovilMovingMap::Asigna_Track(TVolGPS* track) {
  Track = track;
  if (track) {
    track->Color = TColorIG(uint32_t(config ? config->ColorInicial__Movingmap.Valor() : 255));
    // Anexa_Puntos_Fijos does not append to PLT files, so the recording moves to TRK, which it
    // does.
    if (track->Fichero.Es_Extension("PLT")) track->Fichero.Cambia_Extension("TRK");
    track->Pon_Flag(FLAG_ELEM_NUEVO, false);
    // Only the own receiver's track is saved without asking.
    track->Pon_Flag(FLAG_ELEM_GRABAR_SIN_PREGUNTAR, Es_Propio());
    track->Es_Track_Movil = true;
    track->Movil = this;
  }
  Nuevo_Segmento = true;
}

// Here grabando is the state before the switch. Starting adds the last position as the first point
// of a new segment with its own colour; stopping adds it as the end and then saves. With no track
// at all, recording is simply turned off.
void TDatosMovilMovingMap::Conmuta_Grabacion(TVolGPS* track) {
  const bool grabando = config ? config->GravarTrack_MovingMap.Valor() : true;
  if (!track && !Track) {
    if (config) config->GravarTrack_MovingMap.Set_Valor(false);
    return;
  }
  if (!Track && Conectado && !grabando) Asigna_Track(track);
  if (Track) {
    auto* p = new TPuntVol(Track, Ultimo_Punto());
    if (!grabando) {
      p->Continua = 0;
      // The copied point may bring segment data of its own; it is freed before fresh data replaces
      // it.
      delete p->Datos_Tramo;
      p->Datos_Tramo = new TDatosTramoTrack;
      p->Datos_Tramo->Color = TColorIG::Siguiente_Color_No_Blanco().valor;
    }
    Track->Anyade_Punto(p, false, false);
  }
  if (config) config->GravarTrack_MovingMap.Set_Valor(!grabando);
  if (grabando) Cierra_Grabacion();
}

void TDatosMovilMovingMap::Cierra_Grabacion() {
  if (!Track || Track->Es_de_Libro_Vuelo() || Track->Fichero.Es_Vacio()) return;
  // Only a file the recording wrote, and only when points followed its last full save.
  if (!Track->Hora_Ultimo_Anexado.Es_Valido() || !Track->Fichero.Existe()) return;
  const int n = Track->Num_Puntos();
  // Point n - 2 is the last fixed one; if it is no newer than the last full save, the file is
  // already whole.
  if (n < 2 || !Track->Punto(n - 2).Hora.Mayor(Hora_Guardado_Completo)) return;
  Guarda_Track();
}

// The own receiver gets a numbered name, such as year-month-day-SXP-xYYY-01.IGC, the first neither
// held nor on disk. A fleet member has one name for the whole day, so its recording finds the same
// file again.
void TDatosMovilMovingMap::Nombre_Fichero_Track(const DString& identificador, TStringNomFitx& nombre,
                                                const std::vector<std::string>* evita) {
  const TTempsLocal hoy = TTempsLocal::Ahora();
  DString carpeta = Carpeta_Vuelos_Movil();
  if (!carpeta.Es_Vacia() && carpeta.Texto()[carpeta.Longitud() - 1] != '/') carpeta.Anade_Texto("/");
  char texto[256];
  if (identificador.Es_Vacia()) {
    const DString base = config ? config->Default_IGC_Name.Copia() : DString("xYYY");
    const bool trk = config && config->Default_Track_Format.Valor() == 1;
    for (int i = 1; i <= 98; ++i) {
      std::snprintf(texto, sizeof texto, "%04d-%02d-%02d-SXP-%s-%02d%s", hoy.Anyo, hoy.Mes, hoy.Dia, base.Texto(), i,
                    trk ? ".TRK" : ".IGC");
      nombre = TStringNomFitx(DString(carpeta).Anade_Texto(texto));
      if (evita && std::find(evita->begin(), evita->end(), std::string(nombre.Texto())) != evita->end()) continue;
      if (!nombre.Existe()) return;
    }
    return;
  }
  // The identifier comes from other machines: never a path of its own.
  std::snprintf(texto, sizeof texto, "-%04d-%02d-%02d.trk", hoy.Anyo, hoy.Mes, hoy.Dia);
  DString n(carpeta);
  n.Anade_Texto("TrackMovingMap-").Anade_Texto(" ");
  n.Anade_Texto(movingmap::Identificador_Seguro(identificador).Texto()).Anade_Texto(texto);
  nombre = TStringNomFitx(n);
}

// Applies only to logbook tracks, which hold one local day each. A null Fecha_Libro means none has
// been loaded yet.
void TDatosMovilMovingMap::Revisa_Dia_Track(const TTempsUTC& hora) {
  if (!Track || !Track->Es_de_Libro_Vuelo()) return;
  TTempsLocal local;
  hora.A_Local(local, Desfase_Horario);
  if (Fecha_Libro.Es_Nulo() || !local.Mismo_Dia(Fecha_Libro)) Cambia_Dia_Track(local);
}

// The old day is saved before it is emptied. If that fails the track stays as it is, and since
// Fecha_Libro is set only after a successful load, the next fix tries again.
void TDatosMovilMovingMap::Cambia_Dia_Track(const TTempsLocal& local) {
  if (Track->Esta_Modificado()) {
    DString error;
    if (!Track->Gravate(error, nullptr)) return;
  }
  Track->Vacia();
  Track->Es_Track_Movil = true;
  Track->Movil = this;
  Vel_Max = 0;
  DString error;
  if (Datos && Datos->Track_Libro_Flota(Identificador, local, *Track, error)) {
    Fecha_Libro = local;
  } else {
    Anota(DString("Error checking the fleet MDB file: ").Anade_Texto(error.Texto()), true);
  }
}

// Takes ownership of p and needs a Track. Returns the point's index in the track, or a negative
// value when it was not kept.
int TDatosMovilMovingMap::Graba_Punto(TPuntVol* p) {
  std::unique_ptr<TPuntVol> punto(p);
  Paso_Anyade = 15;
  // Must come before the point count is read, as a change of day empties the track and loads
  // another.
  Revisa_Dia_Track(punto->Hora);
  punto->Continua = Nuevo_Segmento ? 0 : 1;
  Nuevo_Segmento = false;
  const int n = Track->Num_Puntos();
  // The first point of a segment is not provisional: replacing it would lose the cut.
  const bool continua_ultimo = n == 0 || Track->Punto(n - 1).Continua;
  int r = -1;
  Paso_Anyade = 16;
  if (n == 0) {
    punto->Asigna_Padre(Track);
    r = Track->Inserta_Punto(punto.release(), -1, true);
    Track->Recalculo_Pendiente = false;
    Anexa_Puntos_Fijos();
    return r;
  }
  const double dt = punto->Hora.Diferencia(Track->Punto(n - 1).Hora).Seg;
  int intervalo = kIntervalo_Insercion;
  bool guarda = false;
  const int modo = config ? config->Modo_Intervalo_Grabacion.Valor() : 0;
  switch (modo) {
    case 0: {
      const int segundos = config ? config->Intervalo_Grabacion.Valor() : 2;
      // Measured from point n - 2, the last fixed one, not from the provisional one. With 2 s, a
      // fixed point at second 10 and a provisional one at 12, a fix at 13 is appended and fixes
      // the one at 12; a fix at 12.5 would also pass, one at 12 would not.
      guarda = n < 2 || std::fabs(punto->Hora.Diferencia(Track->Punto(n - 2).Hora).Seg) > segundos;
      intervalo = segundos * 30;
      break;
    }
    case 1: {
      const double metros = config ? config->Intervalo_Grabacion_Dist.Valor() : 100.0;
      guarda = n < 2 || Track->Punto(n - 2).Coord.Distancia(punto->Coord, 1) > metros;
      break;
    }
    case 2: {
      const double c = Track->Rumbo_Calculado(n - 3);
      guarda = std::fabs(c - Rumbo) * kGrados > 7.5;
      break;
    }
    default:
      break;
  }
  if (guarda) {
    Paso_Anyade = 17;
    TPuntVol* q = punto.release();
    // Read before the call, which may change the flag in the point.
    const uint8_t continua = q->Continua;
    r = Track->Anyade_Punto_Tiempo_Real(q, intervalo);
    if (r < 0)
      delete q;
    else if (!continua)
      q->Continua = 0;  // the gap rule never joins a segment that starts here
    Track->Recalculo_Pendiente = false;
    Paso_Anyade = 18;
    if (r >= 0) {
      if (Ahora().Diferencia(Hora_Ultimo_Guardado).Seg > kIntervalo_Guardado)
        Guarda_Track();
      else
        Anexa_Puntos_Fijos();
    }
    return r;
  }
  // The last point is provisional: the newest fix replaces it until the rule
  // keeps one, so the recorded track always ends at the newest fix.
  Paso_Anyade = 20;
  // A fix no later than the last point is dropped and freed on return, keeping the track in time
  // order.
  if (dt > 0) {
    {
      TThreadBlockElem bloqueo(Track, true);
      // Removal and insertion share one lock, so readers under it never see the track without its
      // newest point. With five points the fifth is swapped; if it starts a segment it stays and
      // the track grows to six.
      if (continua_ultimo) Track->Puntos.Borra_Elem(n - 1);
      Paso_Anyade = 21;
      punto->Asigna_Padre(Track);
      r = Track->Puntos.Inserta(punto.release());
    }
    Track->Marca_Modificado();
    Track->Recalculo_Pendiente = false;
    if (!continua_ultimo) Anexa_Puntos_Fijos();
  }
  Paso_Anyade = 22;
  return r;
}

// True also when there was nothing to write: no track, a logbook track, another file type, or no
// new fixed point.
bool TDatosMovilMovingMap::Anexa_Puntos_Fijos() {
  if (!Track || Track->Es_de_Libro_Vuelo()) return true;
  const TStringNomFitx& f = Track->Fichero;
  if (f.Es_Vacio() || !(f.Es_Extension("IGC") || f.Es_Extension("TRK") || f.Es_Extension("PLE"))) return true;
  const int n = Track->Num_Puntos();
  if (n < 2) return true;
  // A file that has vanished is written again even though its points were once appended.
  if (Track->Hora_Ultimo_Anexado.Es_Valido() && f.Existe() &&
      !Track->Punto(n - 2).Hora.Mayor(Track->Hora_Ultimo_Anexado))
    return true;
  // The provisional last point leaves the track while the others are written.
  TPuntVol* ultimo;
  bool ok;
  DString error;
  {
    TThreadBlockElem bloqueo(Track, true);
    Track->Puntos.Pasa_a_Punteros();  // a block of points would move under the pointer
    ultimo = &Track->Punto(n - 1);
    Track->Puntos.Cierra_Hueco(n - 1);
  }
  // While the point is out of the track only ultimo holds it, so an exception must not pass this
  // block or the point would be lost.
  try {
    ok = GravateAppendReduciendo(*Track, error, INT_MAX);
  } catch (...) {
    ok = false;
  }
  {
    TThreadBlockElem bloqueo(Track, true);
    Track->Puntos.Inserta(ultimo);
  }
  Track->Marca_Modificado();
  Track->Recalculo_Pendiente = false;
  if (!ok) Anota(DString("Error anexando track MovingMap ").Anade_Texto(error.Texto()), true);
  return ok;
}

// Saves the whole track; needs a Track. A lone point is written as it is, since there is no fixed
// one before it.
void TDatosMovilMovingMap::Guarda_Track() {
  DString texto("Starts recording MovingMap track");
  texto.Anade_Texto(" n=").Anade_Entero(Track->Num_Puntos()).Anade_Texto(" ").Anade_Texto(Track->Fichero.Texto());
  Anota(texto, true);
  Paso_Anyade = 19;
  const auto inicio = std::chrono::steady_clock::now();
  DString error;
  bool ok = false;
  const int n = Track->Num_Puntos();
  // The provisional last point is not saved: the file holds what the
  // recording keeps, and later points are appended after it.
  TPuntVol* ultimo = nullptr;
  if (n >= 2) {
    TThreadBlockElem bloqueo(Track, true);
    Track->Puntos.Pasa_a_Punteros();  // a block of points would move under the pointer
    ultimo = &Track->Punto(n - 1);
    Track->Puntos.Cierra_Hueco(n - 1);
  }
  try {
    ok = Track->Gravate(error, nullptr);
  } catch (...) {
    error = DString("Catch... vuelo->Gravate ").Anade_Texto(Track->Fichero.Texto());
    ok = false;
  }
  if (ultimo) {
    TThreadBlockElem bloqueo(Track, true);
    Track->Puntos.Inserta(ultimo);
  }
  if (ok) {
    // With 10 points the file ends at index 8, whose time becomes the mark from which later
    // appends go on.
    const int guardados = ultimo ? n - 1 : n;
    if (guardados > 0) {
      Track->Hora_Ultimo_Anexado = Hora_Guardado_Completo = Track->Punto(guardados - 1).Hora;
      if (!Track->Hora_Primer_Anexado.Es_Valido()) Track->Hora_Primer_Anexado = Track->Punto(0).Hora;
    }
    // The file lacks the provisional point, so the track still counts as modified.
    if (ultimo) Track->Marca_Modificado();
  }
  Track->Recalculo_Pendiente = false;
  // Set after a failure too, so a failing save is tried again after a minute and not at each kept
  // point.
  Hora_Ultimo_Guardado = Ahora();
  Paso_Anyade = 195;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  DString fin("MovingMap track saved");
  fin.Anade_Texto(" t=").Anade_Entero(int(ms.count())).Anade_Texto("ms, n=").Anade_Entero(Track->Num_Puntos());
  if (!ok && !error.Es_Vacia()) fin.Anade_Texto(" error= ").Anade_Texto(error.Texto());
  Anota(fin, true);
}

void TDatosMovilMovingMap::Corta_Segmento() {
  if (Track && Track->Num_Puntos() > 0) Track->Inserta_Corte_Segmento(Track->Num_Puntos() - 1);
}

void TDatosMovilMovingMap::Borra_Punto_Track(int i) {
  if (!Track || !Track->Existe_Punto(i)) return;
  // When the deletion touches the last stretch, the track is cut first, so the next fixes start a
  // segment of their own.
  if (Track->Fin_Tramo(i) >= Track->Num_Puntos() - 1) Corta_Segmento();
  Track->Borra_Punto(i, true);
}

void TDatosMovilMovingMap::Borra_Ultimo_Punto_Track() {
  if (Track && Track->Num_Puntos() > 0) Borra_Punto_Track(Track->Num_Puntos() - 1);
}

void TDatosMovilMovingMap::Adjunta_Fichero(const char* fichero) {
  if (!Track || Track->Num_Puntos() == 0) return;
  const int n = Track->Num_Puntos();
  Track->Inserta_Corte_Segmento(n - 1);
  // The cut may leave no point at index n; only when it exists does the new segment get the file.
  if (!Track->Existe_Punto(n)) return;
  TPuntVol& inicio = Track->Punto(n);
  if (!inicio.Adjuntos) inicio.Adjuntos = new TContenedor(Track);
  inicio.Adjuntos->Anyade_Fichero(fichero, "", ADJUNTO_VIDEO);
}

void TDatosMovilMovingMap::Video_Iniciado(const char* fichero, const TTemps&) { Adjunta_Fichero(fichero); }

void TDatosMovilMovingMap::Video_Acabado() { Corta_Segmento(); }

void TDatosMovilMovingMap::Cambia_Color_Segmento() {
  if (!Track || Track->Num_Puntos() == 0) return;
  // Finds where the current segment starts, the nearest point with segment data at or before the
  // last; with none found it is the track's first point.
  const int s = std::max(0, Track->Punto_Con_Datos_Anterior(Track->Num_Puntos() - 1));
  TPuntVol& inicio = Track->Punto(s);
  if (!inicio.Datos_Tramo) inicio.Datos_Tramo = new TDatosTramoTrack;
  const TColorIG c = TColorIG::Siguiente_Color();
  inicio.Datos_Tramo->Color = c.valor;
  if (s == 0) Track->Color = c;
  Track->Ultimo_Pintado_Movil = s;
}

void TDatosMovilMovingMap::Cambia_Grosor_Segmento() {
  if (!Track || Track->Num_Puntos() == 0) return;
  const int s = std::max(0, Track->Punto_Con_Datos_Anterior(Track->Num_Puntos() - 1));
  TPuntVol& inicio = Track->Punto(s);
  if (!inicio.Datos_Tramo) inicio.Datos_Tramo = new TDatosTramoTrack;
  // Width cycles: unset becomes 1, then one more each time up to 10, then 1 again.
  int ancho = inicio.Datos_Tramo->Ancho < 0 ? 1 : inicio.Datos_Tramo->Ancho + 1;
  if (ancho > 10) ancho = 1;
  inicio.Datos_Tramo->Ancho = int16_t(ancho);
  Track->Ultimo_Pintado_Movil = s;
}

// The first call starts an extra track at the last position and returns null. The next one returns
// that track, and the caller then owns it.
TVolGPS* TDatosMovilMovingMap::Conmuta_Track_Extra() {
  if (Track_Extra) {
    TVolGPS* t = Track_Extra;
    Track_Extra = nullptr;
    return t;
  }
  Track_Extra = new TVolGPS(this);
  Track_Extra->Grosor = Track ? Track->Grosor + 2 : 2;
  Track_Extra->Grosor_Metros = Track && Track->Grosor_Metros > 0 ? 2 * Track->Grosor_Metros : -1.0;
  if (Track) Track_Extra->Color = Track->Color;
  auto* p = new TPuntVol(Track_Extra, Ultimo_Punto());
  {
    TThreadBlockElem bloqueo(Track_Extra, true);
    Track_Extra->Puntos.Inserta(p);
  }
  return nullptr;
}

// Sends only for the own receiver on port 0. While the sender is not ready nothing is marked as
// sent, so the points wait for a later packet.
void TDatosMovilMovingMap::Envia_Puntos_GPRS(const TPuntVol& punto, int& paso) {
  if (!config || !config->GPRS_Sending_Enabled.Valor() || !Es_Propio() || Puerto != 0) return;
  paso = 301;
  TEnviadorPuntos* e = Enviador();
  paso = 302;
  if (!e || e->En_Error()) return;
  if (!e->Listo()) return;
  int s = 0, paso_puntos = 1, k = 1;
  const int por_paquete = std::max(1, config->GPRS_Sending_PointsPerPacket.Valor());
  if (Track && Track->Num_Puntos() > 0) {
    // The first point after the last one sent, searched from the end: the
    // unsent points are few, the track may hold a day of them.
    s = Track->Num_Puntos();
    while (s > 0 && Track->Punto(s - 1).Hora.Mayor(Hora_Ultimo_Envio)) --s;
    // Unsent points are thinned to fit. With 100 points, the first unsent at 40 and 10 per packet,
    // m is 59 and the step 5: points 40, 45 up to 85 go out, then the current fix, 11 records.
    // With nothing unsent m is -1 and only the fix is sent.
    const int m = Track->Num_Puntos() - s - 1;
    paso_puntos = std::max(1, m / por_paquete);
    k = std::max(0, std::min(m, por_paquete)) + 1;
  }
  paso = 303;
  std::vector<uint8_t> bloque(size_t(k) * kBytes_Registro_Envio, 0);
  paso = 304;
  for (int i = 0; i + 1 < k; ++i) {
    paso = 30000 + i;
    const int j = s + i * paso_puntos;
    if (Track->Existe_Punto(j)) movingmap::Escribe_Registro_Envio(&bloque[size_t(i) * kBytes_Registro_Envio], Track->Punto(j));
  }
  // Marks the whole track as sent, including the points thinned out.
  if (Track && Track->Num_Puntos() > 0) Hora_Ultimo_Envio = Track->Ultimo_Punto().Hora;
  paso = 305;
  // The current fix goes last and comes from the argument, because the intake sends before it
  // records.
  movingmap::Escribe_Registro_Envio(&bloque[size_t(k - 1) * kBytes_Registro_Envio], punto);
  paso = 306;
  e->Envia(bloque.data(), k);
  paso = 308;
}
