// The data fields a mobile answers (speed, altitude, navigation to the
// target, time since the last fix, recording totals ...) and the list of
// fields it offers. Numbers are in base units; the field formatter writes the
// text in the user's units, except where a field writes its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Angulos.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Movingmap.h"
#include "Polar.h"
#include "Unidades.h"
#include "Valor_campo.h"

namespace {

// Fields 607, 608 and 609 divide an age by this and truncate, so only full days of 24 hours count.
// A fix 86399 s old is still zero days old.
constexpr double kSegundos_Dia = 86400.0;

// All three flags are on, so the hours stay in the text even for a duration under one hour, unlike
// in Texto_Tiempo_Navegacion.
void Texto_Duracion(const TDifTemps& d, DString& texto) { d.Texto(texto, true, true, true); }

// Minutes and seconds, with hours only from one hour on.
void Texto_Tiempo_Navegacion(double segundos, DString& texto) {
  TDifTemps(segundos).Texto(texto, segundos >= 3600, true, true);
}

// The first tail point that holds a fix (the tail starts with empty slots).
int Primer_Punto_Cola(const TVolGPS& cola) {
  // The scan runs from the oldest slot and stops at the first one with both a time and valid
  // coordinates. It does not lock the tail itself, so the caller must hold the lock, as
  // Vario_Medio and field 61 do. The result is -1 when no slot qualifies, and must be tested
  // before it is used as an index.
  for (int i = 0; i < cola.Num_Puntos(); ++i)
    if (!cola.Punto(i).Hora.Es_Nulo() && cola.Punto(i).Coord.Es_Valida_Grados()) return i;
  return -1;
}

}  // namespace

// ---- values used by the fields ----

double TDatosMovilMovingMap::Vario() {
  // A delayed state, when there is one, takes precedence over the live tail. Otherwise the newest
  // tail point answers, read under the lock so that the count and the index n - 1 belong to the
  // same tail. An empty tail gives 0.
  TEstadoTrack e;
  e.Peticion = ESTADO_VARIO;
  if (Estado_Retardado(e, nullptr)) return e.Vario;
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  return n > 0 ? Cola.Vario_Punto(n - 1) : 0.0;
}

// A value that came with the last data is preferred. Only without it is the glide worked out from
// the newest tail point, and an empty tail gives 0.
double TDatosMovilMovingMap::Planeo_Instantaneo() {
  if (Ultimo_Dato.Hay_Valor_13) return Ultimo_Dato.Valor_13;
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  return n > 0 ? Cola.Planeo_Punto(n - 1) : 0.0;
}

double TDatosMovilMovingMap::Pendiente() {
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  return n > 0 ? Cola.Pendiente_Punto(n - 1) : 0.0;
}

// A negative result means there is no polar speed, and fields 76 and 88 test for that before using
// it. A speed supplied with the last data is returned directly, ahead of the edition check, so it
// is also available outside the flight edition.
double TDatosMovilMovingMap::Velocidad_Polar() {
  if (Ultimo_Dato.Reserva) return Ultimo_Dato.Valor_8;
  if (!Es_Edicion_Vuelo()) return -1.0;
  // The cast gives null when the track has no polar or has one of another type. Both cases then
  // fall back to the default polar, as does having no track.
  TPolar* polar = Track ? dynamic_cast<TPolar*>(Track->Polar_Track()) : nullptr;
  if (!polar) polar = TPolar::Polar_Defecto(true);
  if (!polar) return -1.0;
  // One flag selects both wind speed and wind angle, so a measured speed is never combined with a
  // stored direction.
  const bool medido = Ultimo_Dato.Hay_Viento;
  // The vertical speed goes in with its sign reversed: a Vario() of -1.5 is passed as 1.5.
  return polar->Velocidad(-Vario(), Rumbo_Linea_Proa(), medido ? Ultimo_Dato.Vel_Viento : Vel_Viento,
                          medido ? Ultimo_Dato.Ang_Viento : Dir_Viento);
}

double TDatosMovilMovingMap::Velocidad_Aire_Punto() {
  const TPuntVol u = Ultimo_Punto();
  return u.Vel_Aire > -1 ? double(u.Vel_Aire) : -1.0;
}

// When no delayed state answers, the angle comes from the lateral acceleration as atan(a / 9.8),
// since the factor is 1 / 9.8. The result is in radians: an acceleration of 9.8 gives atan(1),
// about 0.785, or 45 degrees.
double TDatosMovilMovingMap::Inclinacion() {
  TEstadoTrack e;
  e.Peticion = ESTADO_INCLINACION;
  if (Estado_Retardado(e, nullptr)) return e.Inclinacion;
  return std::atan(Acel_Lateral * 0.1020408163265306);
}

// Average climb across the last five tail points, which is altitude change divided by elapsed time
// between the first and last of them. Points in the middle do not affect the result.
double TDatosMovilMovingMap::Vario_Medio() {
  TThreadBlockElem bloqueo(&Cola, true);
  const int n = Cola.Num_Puntos();
  const int primero = Primer_Punto_Cola(Cola);
  // Five points are needed counting from the first fix, so that n - 5 cannot land on an empty
  // slot. With n = 10 and the first fix at 5, point 5 is used; with the first fix at 6 the answer
  // is 0.
  if (primero < 0 || n - primero < 5) return 0.0;
  const TPuntVol& a = Cola.Punto(n - 5);
  const TPuntVol& b = Cola.Punto(n - 1);
  const double t = b.Hora.Diferencia(a.Hora).Seg;
  // Points with equal or reversed times would divide by zero or flip the sign, so they give 0.
  return t > 0.001 ? (double(b.Altitud()) - a.Altitud()) / t : 0.0;
}

// ---- answering a field ----

bool TDatosMovilMovingMap::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base,
                                                    bool anade_unidad) {
  // A disconnected mobile answers false and leaves valor untouched.
  if (!Conectado) return false;
  try {
    return Campo(id, valor, mantiene_base, anade_unidad);
  } catch (...) {
    // An exception stops here and becomes a text plus a false result. The number in valor may
    // already have been changed by the field that failed.
    valor.Texto = "Undef Error in TDatosMovilMovingMap::Retorna_Val_Campo_Global";
    return false;
  }
}

// Returns true even when a field has nothing to show; dashes or a zero tell that to the reader.
// Only 110 and 111 pass on a result that the track decides. The position and the last point are
// read once at the top, so one answer works from a single reading of each.
bool TDatosMovilMovingMap::Campo(int id, TValCampo& valor, bool base, bool unidad) {
  // Cases that find no data often set no number at all and rely on this zero.
  valor.Pon_Valor(0.0);
  const bool usable = Ultimo_Dato.Estado_Enlace != ENLACE_SIN_POSICION && Ultimo_Dato.Fix;
  TPuntoCoord actual;
  Posicion_Actual(actual, true, nullptr);
  const TPuntVol ultimo = Ultimo_Punto();
  const double altitud = ultimo.Altitud();
  // Only the text is replaced. Where a case stores its number first, as 63 and 300 do, the
  // negative value stays in valor beside the dashes.
  auto guiones = [&valor] {
    valor.Texto = "--";
    return true;
  };
  // Fields 73, 82 and 310 call this first and append their own text to what it leaves, so that
  // order matters there.
  auto formatea = [&] {
    Formatea_Valor_Campo(id, valor, base, unidad);
    return true;
  };
  // Asks the delayed state for one quantity. On false, e holds no answer and the caller uses the
  // live value.
  auto estado = [this](int peticion, TEstadoTrack& e) {
    e.Peticion = peticion;
    return Estado_Retardado(e, nullptr);
  };
  // -9999 stands for unknown terrain, including when there is no Datos. Callers compare against
  // -9998 rather than testing for equality.
  auto altura_terreno = [&] { return Datos ? Datos->Altura_Terreno(actual, -9999.0) : -9999.0; };
  // The destination of fields 301, 303, 305 and 316: the route's last
  // waypoint while a route is followed, else the target.
  auto destino_final = [this]() -> TBaliza* {
    if (Ruta && Ruta->Num_Balizas() >= 2) return &Ruta->Elem(Ruta->Num_Balizas() - 1);
    return Destino;
  };
  // Shared by 608 and 609. Only the text is shifted to local time; the number comes from
  // ultimo.Hora in both, so the two fields carry the same value.
  auto hora_punto = [&](bool local) {
    if (ultimo.Hora.Es_Nulo()) {
      valor.Texto = "--:--:--";
      return true;
    }
    const double edad = Ahora().Diferencia(ultimo.Hora).Seg;
    TTemps t = ultimo.Hora;
    if (local) {
      TTempsLocal l;
      ultimo.Hora.A_Local(l, Desfase_Horario);
      t = l;
    }
    // From one full day of age the date is added, since a bare time would look like today's.
    if (int(edad / kSegundos_Dia) > 0)
      t.Texto_Fecha_Hora_ISO(valor.Texto);
    else
      t.Texto_Hora(valor.Texto, true, true, true);
    valor.Pon_Valor(ultimo.Hora.Segundos());
    return true;
  };
  // Adds the remaining time to the local clock for the text, while the number keeps the remaining
  // seconds. At 14:00:00 with 900 s left the text is 14:15:00 and the number is 900. Zero or
  // negative time left gives dashes.
  auto hora_llegada = [&](const TDifTemps& falta) {
    if (falta.Seg <= 0) return guiones();
    TTempsLocal t = TTempsLocal::Ahora();
    t.Suma(falta);
    t.Texto_Hora(valor.Texto, true, true, true);
    valor.Pon_Valor(falta.Seg);
    return true;
  };

  switch (id) {
    case 0:
      Coord_Referencia.Texto(valor.Texto, false);
      return formatea();
    case 17:
      valor.Pon_Valor(Acel_Longitudinal);
      return formatea();
    case 18:
      if (Coord_Referencia.Es_Valida_Grados()) {
        double d = actual.Distancia(Coord_Referencia, 1);
        // The distance is stored before the text is made, so the number stays in base units
        // whatever units the text uses.
        valor.Pon_Valor(d);
        int codigo = 0;
        Unidades.Texto_Distancia(d, codigo, valor.Texto, false, 0, true);
      }
      return true;
    case 19:
      if (Ultimo_Dato.Fix)
        actual.Texto(valor.Texto, false);
      else
        valor.Texto = "--";
      return formatea();
    case 20:
      valor.Pon_Valor(actual.Calcula_Rumbo(Coord_Referencia));
      return formatea();
    case 21: {
      if (!usable) return guiones();
      // The clamp is written back to the member, so later readers of Velocidad see zero too.
      if (Velocidad < 0) Velocidad = 0;
      TEstadoTrack e;
      valor.Pon_Valor(estado(ESTADO_VELOCIDAD, e) ? e.Velocidad : Velocidad);
      return formatea();
    }
    case 22: {
      if (!usable) return guiones();
      TEstadoTrack e;
      // The delayed course is converted and brought into the range of one turn, whereas the live
      // Rumbo is used as it stands.
      valor.Pon_Valor(estado(ESTADO_RUMBO, e) ? Angulo_0_2Pi(Complementario(e.Rumbo)) : Rumbo);
      return formatea();
    }
    case 25:
      valor.Pon_Valor(Radio_Giro[0]);
      return formatea();
    case 37: {
      const double g = altura_terreno();
      // Terrain, position and altitude must all be known, or the -9999 marker would enter the
      // subtraction as a real height. Altitude 1200 over terrain at 850 gives 350.
      if (g < -9998 || !usable || altitud < -9998) return guiones();
      valor.Pon_Valor(altitud - g);
      return formatea();
    }
    case 39:
      valor.Pon_Valor(Acel_Lateral);
      return formatea();
    case 41: {
      double a = altitud;
      TEstadoTrack e;
      // A delayed GPS altitude replaces the live one before the range check, so the check applies
      // to whichever value will be shown.
      if (estado(ESTADO_ALT_GPS, e)) a = e.Alt_GPS;
      if (a < -200 || !usable) return guiones();
      valor.Pon_Valor(a);
      return formatea();
    }
    case 46:
      valor.Texto = Geocode;
      return true;
    case 49:
      valor.Texto = Ultimo_Dato.Textos[TEXTO_SATS_VISTA];
      valor.Texto.Anade_Texto(Ultimo_Dato.Textos[TEXTO_SATS_ACTIVOS].Texto());
      return true;
    case 57: {
      const double g = altura_terreno();
      if (g < -9998) return guiones();
      valor.Pon_Valor(g);
      return formatea();
    }
    case 58:
      valor.Pon_Valor(Planeo_Instantaneo());
      return formatea();
    case 59:
      valor.Pon_Valor(Pendiente());
      return formatea();
    case 61: {
      // Held until the case returns, because the index found below is used again to read the tail.
      TThreadBlockElem bloqueo(&Cola, true);
      const int i = Primer_Punto_Cola(Cola);
      if (i >= 0) {
        const double t = ultimo.Hora.Diferencia(Cola.Punto(i).Hora).Seg;
        const double masa = Track ? Track->Masa : Cola.Masa;
        // Mean climbing power since the first fix: mass times height gained times gravity, over
        // time. A mass of 100 raised 50 m in 60 s gives 817.5. Under half a second the number
        // stays 0, which avoids a huge or infinite result.
        if (t >= 0.5) valor.Pon_Valor(masa * (altitud - Cola.Punto(i).Altitud()) * 9.81 / t);
      }
      return formatea();
    }
    case 62:
      if (!usable) return guiones();
      valor.Pon_Valor(Vario());
      return formatea();
    case 63:
      // Has to run before Colision is read, as the distance below is its result. A negative
      // distance means there is none to show.
      Calcula_Colision();
      valor.Pon_Valor(Colision.Distancia_Impacto);
      if (Colision.Distancia_Impacto < 0) return guiones();
      return formatea();
    case 64:
      valor.Pon_Valor(Odometro);
      return formatea();
    case 65:
      valor.Pon_Valor(Odometro_Parcial);
      return formatea();
    case 68:
      valor.Pon_Valor(Ultimo_Dato.Hay_Viento ? Ultimo_Dato.Vel_Viento : Vel_Viento);
      return formatea();
    case 69:
    case 2611:
      valor.Pon_Valor(Ultimo_Dato.Hay_Viento ? Ultimo_Dato.Ang_Viento : Dir_Viento);
      return formatea();
    case 70:
      valor.Pon_Valor(Sentido_Giro);
      valor.Texto = Sentido_Giro > 0 ? "+" : Sentido_Giro < 0 ? "-" : " ";
      return formatea();
    case 71:
      valor.Pon_Valor(Alt_Max);
      return formatea();
    case 72: {
      double v = Vel_Max;
      // The larger maximum wins, so a track that holds a higher speed than the mobile's own record
      // still counts.
      if (Track && Track->Velocidad_Max > v) v = Track->Velocidad_Max;
      valor.Pon_Valor(v);
      return formatea();
    }
    case 73:
      valor.Pon_Valor(Tiempo_Proceso);
      formatea();
      valor.Texto.Anade_Entero(Tiempo_Proceso);
      return true;
    case 74:
      if (ultimo.Temperatura() <= -1) return guiones();
      valor.Pon_Valor(ultimo.Temperatura());
      return formatea();
    case 75: {
      const double v = Velocidad_Aire_Punto();
      valor.Pon_Valor(v);
      if (v < 0) return guiones();
      return formatea();
    }
    case 76: {
      if (!usable) return guiones();
      const double v = Velocidad_Polar();
      valor.Pon_Valor(v);
      if (v < 0) return guiones();
      return formatea();
    }
    case 77:
      valor.Texto = "3.2v";
      return formatea();
    case 79: {
      int n = 0;
      // Points count only when the track began on today's local date; otherwise the field is 0.
      if (Track && Track->Num_Puntos() > 0 && Track->Hora_Inicio_Local().Mismo_Dia(TTempsLocal::Ahora()))
        n = Track->Num_Puntos();
      valor.Pon_Valor(n);
      return formatea();
    }
    case 81: {
      valor.Texto = "Off";
      TEnviadorPuntos* e = movingmap::Enviador_Actual();
      if (e) {
        const DString estado_envio = e->Texto_Estado();
        // "Off" gives way to the sender's text when sending is enabled or when that text is not
        // empty. With sending enabled, an empty text is shown as it is.
        if ((config && config->GPRS_Sending_Enabled.Valor()) || !estado_envio.Es_Vacia()) valor.Texto = estado_envio;
      }
      return formatea();
    }
    case 82:
      valor.Pon_Valor(Ultimo_Dato.Tiempo_Espera);
      formatea();
      valor.Texto.Anade_Entero(Ultimo_Dato.Tiempo_Espera);
      return true;
    case 83:
      if (!Track) return formatea();
      Texto_Duracion(Track->Tiempo_Parado, valor.Texto);
      return true;
    case 84:
      if (!Track) return formatea();
      Texto_Duracion(Track->Duracion(), valor.Texto);
      return true;
    case 85:
      valor.Texto = "";
      // Moving time is total duration less stopped time: 3600 s with 900 s stopped gives 2700 s.
      // The floor at zero covers a stopped time longer than the duration.
      if (Track) Texto_Duracion(TDifTemps(std::max(0.0, Track->Duracion().Seg - Track->Tiempo_Parado.Seg)), valor.Texto);
      return true;
    case 87:
      valor.Texto = Fichero_Foto.Cadena;
      return formatea();
    case 88: {
      const double a = Velocidad_Polar(), b = Velocidad_Aire_Punto();
      // Either speed can be the -1 marker, which would give a plausible but false difference.
      if (a < 0 || b < 0) return guiones();
      valor.Pon_Valor(a - b);
      formatea();
      if (valor.Valor() > 1)
        valor.Texto.Anade_Texto(" ").Anade_Texto(Idioma_Vuelos.Texto(268));
      else if (valor.Valor() < 1)
        valor.Texto.Anade_Texto(" ").Anade_Texto(Idioma_Vuelos.Texto(269));
      return true;
    }
    case 89:
      valor.Texto = Ultimo_Dato.Diferencial ? "YES" : "NO";
      return formatea();
    case 90:
      valor.Pon_Valor(ultimo.Satelites);
      return formatea();
    case 91:
      if (ultimo.Alt_GPS < -300 || !usable) return guiones();
      valor.Pon_Valor(ultimo.Alt_GPS);
      return formatea();
    case 92:
      if (ultimo.Alt_Baro < -300 || !usable) return guiones();
      valor.Pon_Valor(ultimo.Alt_Baro);
      return formatea();
    case 93:
    case 151:
      return formatea();
    case 95:
      valor.Texto = Direccion.Calle;
      return true;
    case 96:
      Direccion.Texto_Kilometro(valor.Texto);
      return true;
    case 110:
    case 111:
      // The track's own result is returned here, while the default case discards it.
      if (Track) return Track->Retorna_Val_Campo_Global(id, valor, base, unidad);
      return true;
    case 152:
      valor.Pon_Valor(Ultimo_Dato.HDOP);
      return formatea();
    case 300:
      valor.Pon_Valor(Distancia_Siguiente);
      if (Distancia_Siguiente < 0) return guiones();
      return formatea();
    case 301:
      valor.Pon_Valor(Distancia_Destino);
      if (Distancia_Destino < 0) return guiones();
      return formatea();
    case 302:
    case 303: {
      const double t = (id == 302 ? Tiempo_Siguiente : Tiempo_Destino).Seg;
      valor.Pon_Valor(t);
      if (t > 0)
        Texto_Tiempo_Navegacion(t, valor.Texto);
      else
        valor.Texto = "--";
      return formatea();
    }
    case 304:
      return hora_llegada(Tiempo_Siguiente);
    case 305:
      return hora_llegada(Tiempo_Destino);
    case 306:
      valor.Pon_Valor(Velocidad_Aproximacion);
      if (Velocidad_Aproximacion < 0) return guiones();
      return formatea();
    case 307: {
      valor.Pon_Valor(Rumbo_Destino);
      if (Rumbo_Destino < 0) return guiones();
      char texto[16];
      // Radians become degrees, truncated and padded to three digits: 1.5 rad is 85.94 degrees and
      // reads 085.
      std::snprintf(texto, sizeof texto, "%03d", int(Rumbo_Destino * 57.29577951308232));
      valor.Texto = texto;
      valor.Texto.Anade_Texto(Idioma_DorodEDE.Texto(97));
      return formatea();
    }
    case 308:
      if (Destino) valor.Texto = Destino->Nombre_Baliza;
      return formatea();
    case 309:
      valor.Pon_Valor(Distancia_Hecha);
      if (Distancia_Hecha < 0) return guiones();
      return formatea();
    case 310:
      valor.Pon_Valor(Posicion_Ruta);
      formatea();
      {
        char texto[32];
        std::snprintf(texto, sizeof texto, "%g", Posicion_Ruta);
        valor.Texto.Anade_Texto(texto);
      }
      return true;
    case 311: {
      const double largo = Ruta ? Ruta->Distancia_Tramo(0, Ruta->Num_Balizas() - 1) : 0.0;
      // The length test keeps a missing or zero-length route out of the division.
      if (Ruta && largo > 0.001) {
        const double pc = Distancia_Hecha / largo * 100;
        valor.Pon_Valor(pc);
        valor.Texto.Asigna_Texto("");
        // The text drops the fraction that the number keeps: 2550 done of 10000 stores 25.5 and
        // reads 25%.
        valor.Texto.Anade_Entero(int(pc)).Anade_Texto("%");
      } else {
        valor.Texto = "--";
      }
      return formatea();
    }
    case 312:
      if (!Destino) return guiones();
      valor.Pon_Valor(altitud - Destino->Coord.Altitud);
      return formatea();
    case 313:
      // With no target the number is -100 instead of an angle.
      valor.Pon_Valor(Destino ? Diferencia_Angulos(Rumbo_Destino, Rumbo + 2 * std::numbers::pi) : -100.0);
      return formatea();
    case 314:
      if (Destino) {
        // The symbol is loaded on first use, and before its name is read.
        if (!Destino->Bitmap_Simbolo) Destino->Carga_Simbolo();
        valor.Texto = Destino->Simbolo;
      }
      return formatea();
    case 315: {
      if (!Destino) return guiones();
      const double h = altitud - Destino->Coord.Altitud;
      // Glide ratio needed to reach the target: 5000 m away and 250 m above it gives 20, and 250 m
      // below it gives -20. A height difference under 1 is replaced by a fixed 100, which avoids
      // dividing by almost nothing.
      valor.Pon_Valor(std::fabs(h) >= 1 ? Distancia_Siguiente / h : 100.0);
      return formatea();
    }
    case 316: {
      if (!Destino) return guiones();
      // The height must refer to the same point as Distancia_Destino, the end of the route when
      // one is followed. Using the next target here would mix two different points in one ratio.
      const double h = altitud - destino_final()->Coord.Altitud;
      valor.Pon_Valor(std::fabs(h) >= 1 ? Distancia_Destino / h : 100.0);
      return formatea();
    }
    case 330: {
      const int e = Ultimo_Dato.Estado_Enlace;
      // The link state is checked before the fix: no position gives 3 and connecting gives 2 even
      // if Fix is set. Any other state gives 5 with a fix and 4 without.
      valor.Pon_Valor(e == ENLACE_SIN_POSICION ? 3.0 : e == ENLACE_CONECTANDO ? 2.0 : Ultimo_Dato.Fix ? 5.0 : 4.0);
      return formatea();
    }
    case 605:
      valor.Texto = Identificador;
      // The configured user name replaces the identifier only for the own mobile, and only while
      // there are several to tell apart.
      if (Es_Propio() && Hay_Varios_Moviles() && config) valor.Texto = config->GPRS_User_Name.Copia();
      return true;
    case 606:
      valor.Texto = Descripcion;
      return true;
    case 607: {
      if (ultimo.Hora.Es_Nulo()) {
        valor.Texto = "--:--:--";
        return true;
      }
      const double s = Ahora().Diferencia(ultimo.Hora).Seg;
      valor.Pon_Valor(s);
      const int dias = int(s / kSegundos_Dia);
      // Up to two full days the age is written as a duration, beyond that as a count of days.
      // 100000 s is one full day and stays a duration; 200000 s reads as 2 followed by the
      // language text.
      if (dias < 2) {
        TDifTemps(s).Texto(valor.Texto, true, true, true);
      } else {
        valor.Texto.Asigna_Texto("");
        valor.Texto.Anade_Entero(dias).Anade_Texto(" ").Anade_Texto(Idioma_DorodEDE.Texto(138));
      }
      return true;
    }
    case 608:
      return hora_punto(false);
    case 609:
      return hora_punto(true);
    case 611:
      valor.Texto = Canal;
      return true;
    case 612:
      valor.Texto = Flota;
      return true;
    case 903:
      valor.Texto = Fichero_Icono.Cadena;
      // This hands out a pointer to the icon object itself, so it must not be used after that
      // object is gone.
      valor.Data = &Icono_Movil;
      return true;
    case 904:
      valor.Texto = Alias;
      if (Es_Propio() && config) valor.Texto = config->GPRS_Sending_Nick.Copia();
      return formatea();
    case 905:
      valor.Texto = Matricula;
      return formatea();
    case 906:
      if (Track) valor.Pon_Valor(double(Track->Color.valor));
      return formatea();
    case 907:
      valor.Texto = Email;
      return formatea();
    case 2601:
      // Without a reading the number stays at the zero set on entry, so a missing value and a true
      // zero give the same number. The other flagged fields from 2602 to 2605, and 2610, work the
      // same way.
      if (Ultimo_Dato.Hay_Vel_Agua) valor.Pon_Valor(Ultimo_Dato.Vel_Agua);
      return formatea();
    case 2602:
      if (Ultimo_Dato.Hay_Temp_Agua) valor.Pon_Valor(Ultimo_Dato.Temp_Agua);
      return formatea();
    case 2603:
      if (Ultimo_Dato.Hay_Profundidad) valor.Pon_Valor(Ultimo_Dato.Profundidad);
      return formatea();
    case 2604:
      if (Ultimo_Dato.Hay_Viento_Rel) valor.Pon_Valor(Ultimo_Dato.Vel_Viento_Rel);
      return formatea();
    case 2605:
      if (Ultimo_Dato.Hay_Viento_Rel) valor.Pon_Valor(Ultimo_Dato.Ang_Viento_Rel - Rumbo_Icono());
      // The angle is taken relative to the heading of the drawn icon; 2610 gives the same reading
      // without that subtraction. The difference is not wrapped here and can be negative.
      return formatea();
    case 2607:
    case 2608:
      valor.Pon_Valor(3333.0);
      valor.Texto = "!!!!";
      return formatea();
    case 2609:
      if (!Ultimo_Dato.Hay_Rumbo_Proa) return guiones();
      valor.Pon_Valor(Ultimo_Dato.Rumbo_Proa);
      return formatea();
    case 2610:
      if (Ultimo_Dato.Hay_Viento_Rel) valor.Pon_Valor(Ultimo_Dato.Ang_Viento_Rel);
      return formatea();
    default:
      // Ids without a case go to the track, which fills valor if it knows them. With no track the
      // caller gets true and a zero.
      if (Track) Track->Retorna_Val_Campo_Global(id, valor, base, unidad);
      return true;
  }
}

// Ids are added in the order in which they are offered. The list is shorter than what Campo
// answers: the navigation fields from 300 up, for example, are mostly absent.
void TDatosMovilMovingMap::Retorna_Lista_Campos(TCampos& campos) {
  for (int id : {605, 904, 903, 907, 905, 906, 46, 606, 19, 41, 65, 21, 306, 72, 79}) campos.Anyade_Campo(id);
  // The age of the last fix is offered only for other mobiles, though Campo answers it for the own
  // one too.
  if (!Es_Propio()) campos.Anyade_Campo(607);
  for (int id : {84, 85, 83, 110, 111, 608, 609}) campos.Anyade_Campo(id);
  // The water, depth and relative wind fields are offered only in this edition, with the bow
  // heading 2609 placed ahead of the run from 2601 to 2608.
  if (Edicion_Programa() == 4) {
    campos.Anyade_Campo(2609);
    for (int id = 2601; id <= 2608; ++id) campos.Anyade_Campo(id);
  }
  // 170 has no case in Campo, so its value comes from the track through the default branch.
  for (int id : {170, 87, 611}) campos.Anyade_Campo(id);
}
