// The data-field values of a track: whole-track values, values at a point,
// editing of the header and of summary tracks, field ranges, the information
// text of a point and the computations that exist only for field values
// (accumulated climb, turns, glide ratios, polar airspeed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "Campos.h"
#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Punt_grados.h"
#include "Tramos_track.h"
#include "Unidades.h"
#include "Vol_gps.h"

namespace {

// Polars live in the navigation layer.
std::mutex cerrojo_polares;
vol_gps::TCargaPolar carga_polar;
vol_gps::TVelocidadPolar velocidad_polar;

double Segundos_Entre_Puntos(const TTemps& a, const TTemps& b) { return b.Diferencia(a).Segundos(); }

int Redondea_Entero(double v) { return int(std::lround(v)); }

void Texto_Entero(DString& texto, double v) { texto.Formatea("%d", Redondea_Entero(v)); }

// The yes and no texts of the message boxes without their accelerator mark.
void Texto_Si_No(DString& texto, bool si) {
  texto = si ? Idioma_Windows.Texto(7) : Idioma_Windows.Texto(8);
  texto.Quita_Ampersand();
}

// The name part of a file name: after the last '\' or '/'.
DString Nombre_De(const TStringNomFitx& fichero) {
  const char* t = fichero.Texto();
  const char* n = t;
  for (const char* p = t; *p; ++p)
    if (*p == '/' || *p == '\\') n = p + 1;
  return DString(n);
}

// The thermal statistics of the section list.
struct TResumenTermicas {
  int num = 0;
  double tiempo = 0, giro_negativo = 0, giro_positivo = 0, media_campo = 0;
};
TResumenTermicas Resumen_Termicas(TListaTtramosVol* tramos) {
  TResumenTermicas r;
  if (!tramos) return r;
  r.num = tramos->Num_Termicas();
  r.tiempo = tramos->Tiempo_Termicas().Segundos();
  r.giro_negativo = tramos->Tiempo_Giro_Negativo_Termicas().Segundos();
  r.giro_positivo = tramos->Tiempo_Giro_Positivo_Termicas().Segundos();
  r.media_campo = tramos->Media_Campo_Termicas();
  return r;
}

}  // namespace

void vol_gps::Pon_Polares(TCargaPolar carga, TVelocidadPolar velocidad) {
  std::lock_guard<std::mutex> g(cerrojo_polares);
  carga_polar = std::move(carga);
  velocidad_polar = std::move(velocidad);
}

// ---- whole-track quantities ----

bool TVolGPS::Tiene_Altitud() {
  if (Hay_Alt_GPS || Hay_Alt_Baro) return true;
  if (Num_Puntos() == 0) return false;
  const TPuntVol& u = Ultimo_Punto();
  if (u.Alt_GPS > 0) Hay_Alt_GPS = true;
  if (u.Alt_Baro > 0) Hay_Alt_Baro = true;
  return Hay_Alt_GPS || Hay_Alt_Baro;
}

double TVolGPS::Velocidad_Media(bool incluye_paradas) const {
  double t = Duracion().Segundos();
  if (!incluye_paradas) t -= Tiempo_Parado.Segundos();
  return t > 1 ? Distancia_Total() / t : 0.0;
}

double TVolGPS::Ascenso_Max() const {
  const int r = Redondea_Entero(std::fabs(Ascenso_Max_Guardado));
  return r >= 1 && r <= 9999 ? Ascenso_Max_Guardado : Vario_Max;
}

double TVolGPS::Descenso_Max() const {
  const int r = Redondea_Entero(std::fabs(Descenso_Max_Guardado));
  return r >= 1 && r <= 9999 ? Descenso_Max_Guardado : Vario_Min;
}

void TVolGPS::Alt_Max_Min(int& maxima, int& minima) const {
  maxima = Alt_Max_Guardada > 0 ? Alt_Max_Guardada : Redondea_Entero(Alt_Max);
  minima = Alt_Min_Guardada > 0 ? Alt_Min_Guardada : Redondea_Entero(Alt_Min);
}

double TVolGPS::Acumulado_Altura(int a, int b, bool subida) const {
  const int n = Num_Puntos();
  if (n < 2) return 0;
  if (a < 0) a = 0;
  if (b < 0 || b > n - 1) b = n - 1;
  if (a >= b) return 0;
  const double umbral = config ? config->Minumum_Altitude_Acumulation.Valor() : 5.0;
  double ref_alt = Punto(a).Altitud(), ref_dist = Punto(a).Distancia;
  TTempsUTC ref_hora = Punto(a).Hora;
  double total = 0, racha = 0, perdida = 0;
  for (int i = a + 1; i <= b; ++i) {
    const TPuntVol& p = Punto(i);
    if (!(Segundos_Entre_Puntos(ref_hora, p.Hora) > 10 || p.Distancia - ref_dist > 50 || i == b)) continue;
    double paso = p.Altitud() - ref_alt;
    if (!subida) paso = -paso;
    if (paso > -umbral) {
      racha += paso;
      if (paso >= 0)
        perdida = 0;
      else
        perdida += -paso;
    }
    // A dip beyond the threshold ends the run.
    if (paso < -umbral || perdida > umbral || i == b) {
      if (racha > umbral) total += racha;
      racha = 0;
      perdida = 0;
    }
    ref_alt = p.Altitud();
    ref_dist = p.Distancia;
    ref_hora = p.Hora;
  }
  return total;
}

double TVolGPS::Angulo_Giro(int i) const {
  const int n = Num_Puntos();
  if (i <= 0 || i >= n - 2) return 0;
  vector2D atras(0, 0);
  int k = i - 1;
  Punto(k).Coord.Vector_Metros(Punto(i).Coord, atras);
  while (atras.Modulo() < 0.0001 && k > 0) {
    --k;
    Punto(k).Coord.Vector_Metros(Punto(i).Coord, atras);
  }
  vector2D delante(0, 0);
  Punto(i).Coord.Vector_Metros(Punto(i + 1).Coord, delante);
  const double la = atras.Modulo(), ld = delante.Modulo();
  if (la < 0.0001 || ld < 0.0001) return 0;
  const vector2D u(atras.x / la, atras.y / la), w(delante.x / ld, delante.y / ld);
  const double s = u.x * w.y - u.y * w.x;
  if (std::fabs(s) >= 1) return 0;
  double angulo = std::asin(s);
  if (u.x * w.x + u.y * w.y < 0) angulo = angulo > 0 ? std::numbers::pi - angulo : -(angulo + std::numbers::pi);
  return angulo;
}

void TVolGPS::Cuenta_Vueltas(int a, int b, int& izquierda, int& derecha, bool& fino) const {
  izquierda = derecha = 0;
  fino = true;
  double acumulado = 0;
  const double cuarto = std::numbers::pi / 2;
  for (int i = a + 1; i <= b; ++i) {
    acumulado += Angulo_Giro(i);
    if (acumulado > cuarto) {
      acumulado -= cuarto;
      ++izquierda;
    } else if (acumulado < -cuarto) {
      acumulado += cuarto;
      ++derecha;
    }
    if (Segundos_Entre_Puntos(Punto(i - 1).Hora, Punto(i).Hora) > 6) fino = false;
  }
  // Quarter turns to whole turns, rounded.
  izquierda = (izquierda + 2) / 4;
  derecha = (derecha + 2) / 4;
}

double TVolGPS::Rumbo_Punto(int i) const {
  if (!Existe_Punto(i)) return 0;
  const float r = Punto(i).Rumbo;
  // The computed course is in radians: the answer is degrees either way.
  return r > -0.5f && r < 360.1f ? r : Rumbo_Calculado(i) * 180.0 / std::numbers::pi;
}

double TVolGPS::Planeo_Punto(int i) const {
  const double vz = Vario_Punto(i);
  return std::fabs(vz) >= 0.01 ? -Velocidad_Punto(i) / vz : 0.0;
}

double TVolGPS::Planeo_Calculado(int i, int n) const {
  const double vz = Vario_Calculado(i, n);
  const double v = Velocidad_Calculada(i, n);
  return std::fabs(vz) >= 0.01 && v >= 0.5 ? -v / vz : 0.0;
}

TElementoGPS* TVolGPS::Polar_Track() {
  if (Polar_Cargada) return Polar_Cargada;
  vol_gps::TCargaPolar carga;
  {
    std::lock_guard<std::mutex> g(cerrojo_polares);
    carga = carga_polar;
  }
  if (!carga) return nullptr;
  if (!Polar.Es_Vacia()) Polar_Cargada = carga(Polar.Texto());
  // Without a file, or when it does not read, the default polar.
  if (!Polar_Cargada) Polar_Cargada = carga(nullptr);
  return Polar_Cargada;
}

double TVolGPS::Vel_Aire_Polar(int i) {
  TElementoGPS* polar = Polar_Track();
  vol_gps::TVelocidadPolar velocidad;
  {
    std::lock_guard<std::mutex> g(cerrojo_polares);
    velocidad = velocidad_polar;
  }
  if (!polar || !velocidad) return 0;
  return velocidad(*polar, -Vario_Punto(i), Rumbo_Punto(i), Vel_Viento_Punto(i), Dir_Viento_Punto(i));
}

double TVolGPS::Variacion_Campo_30(int i) {
  const int n = Num_Puntos();
  if (n <= 3) return 0;
  if (i > n - 1) i = n - 1;
  if (i < 1) return 0;
  TValCampo a, b;
  Punto(i - 1).Retorna_Val_Campo_Global(30, a, true, false);
  Punto(i).Retorna_Val_Campo_Global(30, b, true, false);
  const double t = Segundos_Entre_Puntos(Punto(i - 1).Hora, Punto(i).Hora);
  return std::fabs(t) < 0.001 ? 0.0 : (b.Valor() - a.Valor()) / t;
}

double TVolGPS::Area() const {
  const int n = Num_Puntos();
  if (n < 3) return 0;
  // Metres from point 0 in its UTM zone; the trapezoids under each step,
  // closing from the last point back to the first. Counter-clockwise gives a
  // negative area, clockwise a positive one.
  std::vector<vector2D> p;
  p.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    if (!Existe_Punto(i)) continue;
    vector2D v(0, 0);
    Punto(0).Coord.Vector_Metros(Punto(i).Coord, v);
    p.push_back(v);
  }
  if (p.size() < 3) return 0;
  double area = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const vector2D& a = p[i == 0 ? p.size() - 1 : i - 1];
    area += (p[i].y + a.y) / 2 * (p[i].x - a.x);
  }
  return area;
}

double TVolGPS::Potencia_Ascenso(int a, int b) const {
  if (!Existe_Punto(a) || !Existe_Punto(b)) return 0;
  const double t = Segundos_Entre_Puntos(Punto(a).Hora, Punto(b).Hora);
  if (t < 0.5) return 0;
  return Masa * (double(Punto(b).Altitud()) - Punto(a).Altitud()) * 9.81 / t;
}

// ---- element interface ----

void TVolGPS::Nombre(DString& texto) { texto = Nombre_De(Fichero); }

void TVolGPS::Icono(int& indice, DString& fichero) {
  indice = 3;
  fichero.Vacia();
}

bool TVolGPS::Retorna_Val_Campo_Global(int id, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.Pon_Valor(0);
  try {
    const int n = Num_Puntos();
    const TTempsLocal inicio = Hora_Inicio_Local(), fin = Hora_Fin_Local();
    const double D = fin.Diferencia(inicio).Segundos();
    const bool mismo_dia = inicio.Mismo_Dia(fin);
    const bool pocos = n < 2;
    const TResumenTermicas termicas = Resumen_Termicas(Tramos);
    int alt_max = 0, alt_min = 0;
    Alt_Max_Min(alt_max, alt_min);
    const double alt_primera = n > 0 ? Punto(0).Altitud() : 0;
    const double alt_ultima = n > 0 ? Ultimo_Punto().Altitud() : 0;
    auto recta = [&] {
      if (Distancia_Guardada > 0.5) return Distancia_Guardada;
      return n > 0 ? Punto(0).Coord.Distancia(Ultimo_Punto().Coord, 1) : 0.0;
    };
    // The no-data text of fields that need two points.
    auto sin_datos = [&] {
      v.Texto = Idioma_Vuelos.Texto(20);
      return true;
    };
    auto hora_texto = [&](const TTempsLocal& t) {
      if (mismo_dia) {
        t.Texto_Hora(v.Texto);
      } else {
        DString h;
        t.Texto_Fecha(v.Texto);
        t.Texto_Hora(h);
        v.Texto.Anade_Caracter(' ').Anade(h);
      }
    };
    switch (id) {
      case 100: v.Texto = Fichero.Cadena; break;
      case 101: v.Texto = Nombre_Track(); break;
      case 102: v.Texto = Despegue; break;
      case 103: {
        DString s;
        Diferencia_Horaria().Texto(s);
        if (Tiene_Desfase_Horario) {
          v.Texto = s;
        } else {
          v.Texto = " ";
          v.Texto.Anade_Texto(Idioma_Vuelos.Texto(29)).Anade_Caracter(' ').Anade(s).Anade_Caracter(' ');
        }
        break;
      }
      case 104: v.Pon_Valor(Ascenso_Max()); break;
      case 105: v.Pon_Valor(Descenso_Max()); break;
      case 106: v.Texto = Segundo_Tripulante; break;
      case 107:
        if (pocos) return sin_datos();
        v.Pon_Valor(recta());
        break;
      case 108:
        v.Pon_Valor(D);
        TDifTemps(D).Texto(v.Texto);
        break;
      case 109:
        if (Sin_Horas) {
          v.Pon_Valor(0);
          v.Texto = Idioma_Vuelos.Texto(102);
        } else {
          v.Pon_Valor(inicio.Segundos());
          inicio.Texto_Fecha(v.Texto);
        }
        break;
      case 110: hora_texto(inicio); break;
      case 111: hora_texto(fin); break;
      case 112: v.Pon_Valor(Distancia_Total()); break;
      case 113: v.Texto = Comentarios; break;
      case 114: v.Texto = Id_Registrador; break;
      case 115: v.Texto = Id_Registrador_2; break;
      case 116:
        v.Pon_Valor(n);
        Texto_Entero(v.Texto, n);
        break;
      case 117:
        v.Pon_Valor(Intervalo_Medio);
        if (Intervalo_Medio >= 2.5)
          Texto_Entero(v.Texto, Intervalo_Medio);
        else
          v.Texto.Formatea("%.1f", Intervalo_Medio);
        break;
      case 118: Texto_Si_No(v.Texto, Tiene_Altitud() && Se_Mueve); break;
      case 119:
        v.Pon_Valor(alt_max);
        Texto_Entero(v.Texto, alt_max);
        break;
      case 121:
        v.Pon_Valor(alt_min);
        Texto_Entero(v.Texto, alt_min);
        break;
      case 122:
        if (pocos) return sin_datos();
        v.Pon_Valor(Redondea_Entero(alt_ultima) - Redondea_Entero(alt_primera));
        Texto_Entero(v.Texto, v.Valor());
        break;
      case 123:
        v.Pon_Valor(alt_max - alt_min);
        Texto_Entero(v.Texto, v.Valor());
        break;
      case 124:
      case 186:
        v.Pon_Valor(Redondea_Entero(Acumulado_Altura(0, -1, id == 124)));
        Texto_Entero(v.Texto, v.Valor());
        break;
      case 125:
        if (pocos) return sin_datos();
        if (!Tiene_Altitud()) {
          v.Pon_Valor(0);
          v.Texto = "0";
          break;
        }
        v.Pon_Valor(Redondea_Entero(alt_max - alt_primera));
        break;
      case 126: v.Pon_Valor(Velocidad_Max); break;
      case 127: v.Pon_Valor(Velocidad_Media(true)); break;
      case 128: v.Texto = Tipo_Ala; break;
      case 129: v.Texto = Id_Ala; break;
      case 132: Texto_Entero(v.Texto, Numero_Vuelo_Aparato); break;
      case 133: v.Texto = Nombre_De(Fichero); break;
      case 135: Texto_Si_No(v.Texto, Tiene_Altitud()); break;
      case 136: Texto_Si_No(v.Texto, Se_Mueve); break;
      case 137:
      case 138:
        if (pocos) return sin_datos();
        if (!Tiene_Altitud()) {
          v.Pon_Valor(0);
          v.Texto = "0";
          break;
        }
        v.Pon_Valor(Redondea_Entero(id == 137 ? alt_primera : alt_ultima));
        break;
      case 139:
        Texto_Si_No(v.Texto, Tiene_Firma());
        if (Firma_Propia) v.Texto.Anade_Texto("     (Senderix)");
        break;
      case 140: v.Texto = Polar; break;
      case 141: v.Texto = Id_Competicion; break;
      case 142: v.Texto = Clase_Competicion; break;
      case 143: v.Pon_Valor(Ruta_Tarea ? Ruta_Tarea->Distancia_Total() : 0.0); break;
      case 145: v.Pon_Valor(Paso_Medio); break;
      case 147: fin.Texto_Fecha(v.Texto); break;
      case 149:
      {
        // Loaded on first use: most tracks are never shown with their icon.
        if (!Icono_Vuelo.Defecto_Volando && !Icono_Vuelo.Defecto_Caido && Icono_Vuelo.Esta_Vacia())
          Icono_Vuelo.Carga(Fichero_Icono.Texto());
        else
          Icono_Vuelo.Asigna_Fichero(Fichero_Icono.Texto());
        v.Texto = Fichero_Icono.Cadena;
        TDibIGyMask& icono = Icono_Vuelo.Icono();
        v.Data = icono.Esta_Vacia() ? nullptr : &icono;
        return true;
      }
      case 153: v.Pon_Valor(Distancia_3D); break;
      case 154:
        v.Pon_Valor(termicas.num);
        Texto_Entero(v.Texto, termicas.num);
        break;
      case 155: TDifTemps(termicas.tiempo).Texto(v.Texto); break;
      case 156:
        if (D > 1) v.Texto.Formatea("%d%%", Redondea_Entero(100 * termicas.tiempo / D));
        break;
      case 157: v.Texto = Sensor_Presion; break;
      case 158: v.Pon_Valor(Pendiente_Max); break;
      case 159: v.Pon_Valor(Pendiente_Min); break;
      case 160:
        v.Pon_Valor(Grosor);
        Texto_Entero(v.Texto, Grosor);
        break;
      case 161:
        v.Pon_Valor(Tiempo_Parado.Segundos());
        Tiempo_Parado.Texto(v.Texto);
        break;
      case 162:
        v.Pon_Valor(D - Tiempo_Parado.Segundos());
        TDifTemps(D - Tiempo_Parado.Segundos()).Texto(v.Texto);
        break;
      case 163:
        v.Pon_Valor(Tiempo_Ascenso.Segundos());
        Tiempo_Ascenso.Texto(v.Texto);
        break;
      case 164: v.Pon_Valor(std::fabs(Area())); break;
      case 165:
        if (pocos) return sin_datos();
        v.Pon_Valor(D > 0.1 ? recta() / D : 0.0);
        break;
      case 166: v.Pon_Valor(termicas.media_campo); break;
      case 167:
      case 168: {
        if (termicas.tiempo >= 1) {
          const double giro = id == 167 ? termicas.giro_negativo : termicas.giro_positivo;
          v.Pon_Valor(100 * giro / termicas.tiempo);
          v.Texto.Formatea("%d%%", Redondea_Entero(v.Valor()));
        } else {
          v.Pon_Valor(0);
          v.Texto = "0%";
        }
        break;
      }
      case 169: v.Pon_Valor(Color.valor); break;
      case 170: v.Texto = Fichero_Icono_3D.Cadena; return true;
      case 171: {
        DString nombre;
        for (int i = 0; i < Campos_Punto.Num_Elems(); ++i) {
          if (!Campos_Punto.Existe(i)) continue;
          Nombre_Campo(Campos_Punto.Elem_Const(i).Id, nombre);
          v.Texto.Anade(nombre).Anade_Texto(", ");
        }
        break;
      }
      case 172: v.Pon_Valor(Grosor_Metros); break;
      case 173: v.Texto = Aterrizaje; break;
      case 174: v.Pon_Valor(Energia_Guardada > 0 ? Energia_Guardada : Energia); break;
      case 175: {
        v.Pon_Valor(Estilo_Linea);
        Vector<DString> estilos;
        Lista_Estilos_Linea(estilos);
        if (Estilo_Linea >= 0 && Estilo_Linea < estilos.Num_Elems()) {
          v.Texto = estilos.Elem_Const(Estilo_Linea);
          return true;
        }
        break;
      }
      case 176: v.Pon_Valor(D > 1 ? (Energia_Guardada > 0 ? Energia_Guardada : Energia) / D : 0.0); break;
      case 177: v.Pon_Valor(Tiempo_Ascenso.Segundos() > 1 ? Energia_Ascenso / Tiempo_Ascenso.Segundos() : 0.0); break;
      case 178: v.Pon_Valor(Masa); break;
      case 179: v.Pon_Valor(K_Aire); break;
      case 180: v.Pon_Valor(RPM_Media); break;
      case 181: v.Pon_Valor(RPM_Max); break;
      case 182: v.Pon_Valor(Pulso_Medio); break;
      case 183: v.Pon_Valor(Pulso_Max); break;
      case 184: v.Texto = Titulo; break;
      case 200:
        if (pocos) return sin_datos();
        v.Pon_Valor(D > 1 ? (Redondea_Entero(alt_ultima) - Redondea_Entero(alt_primera)) / D : 0.0);
        break;
      case 201:
      case 202:
      case 203: {
        int izquierda, derecha;
        bool fino;
        Cuenta_Vueltas(0, n - 1, izquierda, derecha, fino);
        const int vueltas = id == 201 ? izquierda + derecha : id == 202 ? izquierda : derecha;
        v.Pon_Valor(vueltas);
        Texto_Entero(v.Texto, vueltas);
        if (!fino) v.Texto.Anade_Texto("  ").Anade_Texto(Idioma_Vuelos.Texto(119));
        // The count and its remark are the text.
        return true;
      }
      case 208:
      case 209:
      case 214: {
        if (pocos) return sin_datos();
        const double dif = double(Redondea_Entero(alt_primera) - Redondea_Entero(alt_ultima));
        if (id == 214) {
          v.Pon_Valor(std::fabs(Distancia_Total()) > 1 ? -dif / Distancia_Total() : 0.0);
        } else if (std::fabs(dif) > 1) {
          const double d = id == 208 ? Distancia_Total() : Punto(0).Coord.Distancia(Ultimo_Punto().Coord, 1);
          v.Pon_Valor(d / dif);
        }
        break;
      }
      case 213: v.Pon_Valor(Potencia_Ascenso(0, n - 1)); break;
      default: return false;
    }
    Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
    return true;
  } catch (...) {
    v.Texto = "Undef. error in TVolGPS::Retorna_Val_Campo_Global";
    return false;
  }
}

bool TVolGPS::Retorna_Val_Campo_Punto(int id, int i, TValCampo& v, bool mantiene_base, bool anade_unidad) {
  v.Texto.Vacia();
  v.Pon_Valor(0);
  const int n = Num_Puntos();
  if (n == 0) return false;
  i = std::clamp(i, 0, n - 1);
  switch (id) {
    case 1:
    case 34: {
      if (Sin_Horas) {
        v.Pon_Valor(0);
        v.Texto = Idioma_Vuelos.Texto(102);
        return true;
      }
      const TTemps t = id == 1 ? TTemps(Hora_UTC_Punto(i)) : TTemps(Hora_Local_Punto(i));
      v.Pon_Valor(t.Segundos());
      t.Texto_Fecha(v.Texto);
      return true;
    }
    case 2:
    case 35: {
      const TTemps t = id == 2 ? TTemps(Hora_UTC_Punto(i)) : TTemps(Hora_Local_Punto(i));
      v.Pon_Valor(t.Segundos());
      t.Texto_Hora(v.Texto);
      return true;
    }
    case 3: v.Pon_Valor(Velocidad_Punto(i)); break;
    case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 24: case 29: case 30: case 36: case 38:
    case 43: case 44: case 50: case 51: case 52: case 56: case 94: case 97: case 331: case 332:
      if (Existe_Punto(i) && Punto(i).Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad)) return true;
      break;
    case 8: v.Pon_Valor(Vel_Viento_Punto(i)); break;
    case 9: v.Pon_Valor(Dir_Viento_Punto(i) * std::numbers::pi / 180); break;
    case 10: v.Pon_Valor(Vario_Punto(i)); break;
    case 15:
      v.Pon_Valor(i);
      Texto_Entero(v.Texto, i);
      break;
    case 16: v.Pon_Valor(Rumbo_Punto(i)); break;
    case 26:
    case 28:
    case 40: {
      double radio, lateral, longitudinal;
      vector3D a;
      Aceleracion_Punto(i, radio, lateral, longitudinal, false, a);
      v.Pon_Valor(id == 26 ? radio : id == 28 ? longitudinal : lateral);
      break;
    }
    case 27: v.Pon_Valor(Potencia_Punto(i)); break;
    case 31: v.Pon_Valor(Planeo_Punto(i)); break;
    case 32: v.Pon_Valor(Vel_Aire_Polar(i)); break;
    case 33: {
      const float medida = Punto(i).Vel_Aire;
      const double r = Vel_Aire_Polar(i) - (medida > 0 ? medida : Velocidad_Punto(i));
      v.Pon_Valor(r);
      Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
      if (r > 1)
        v.Texto.Anade_Caracter(' ').Anade_Texto(Idioma_Vuelos.Texto(268));
      else if (r < 1)
        v.Texto.Anade_Caracter(' ').Anade_Texto(Idioma_Vuelos.Texto(269));
      return true;
    }
    case 60: v.Pon_Valor(Pendiente_Punto(i)); break;
    case 217: {
      const int k = Punto_Con_Datos_Anterior(i);
      if (Existe_Punto(k) && Punto(k).Datos_Tramo) v.Texto = Punto(k).Datos_Tramo->Nombre;
      break;
    }
    case 1301: {
      if (i == 0) break;
      int k = i - 1;
      while (k > 0 && !(Existe_Punto(k) && Punto(k).Adjuntos)) --k;
      v.Pon_Valor(Distancia_Punto(i) - Distancia_Punto(k));
      break;
    }
    default: {
      const int velcad = Id_Campo_Registrado("TrkPnt:velcad");
      if (velcad >= 0 && id == velcad) {
        // Distance per pedal turn.
        const double c = Punto(i).RPM(), s = Velocidad_Punto(i) * 3.6;
        v.Pon_Valor(s > 1 && c > 1 ? s / c : 0.0);
        v.Texto.Formatea("%.2f", v.Valor());
        return true;
      }
      return Retorna_Val_Campo_Global(id, v, mantiene_base, anade_unidad);
    }
  }
  Formatea_Valor_Campo(id, v, mantiene_base, anade_unidad);
  return true;
}

bool TVolGPS::Es_Campo_Editable(int id) {
  switch (id) {
    case 101: case 102: case 103: case 106: case 113: case 128: case 129: case 140: case 141: case 142:
    case 149: case 160: case 169: case 170: case 172: case 173: case 175: case 178: case 179: case 184:
      return true;
    case 109: return Solo_Resumen;
    case 104: case 105: case 107: case 108: case 110: case 119: case 121: case 137: case 138:
      return Solo_Resumen;
    default: return false;
  }
}

void TVolGPS::Asigna_Val_Campo_Texto(int id, const char* texto, double numero) {
  const char* t = texto ? texto : "";
  switch (id) {
    case 101: Nombre_Piloto = t; break;
    case 102: Despegue = t; break;
    case 106: Segundo_Tripulante = t; break;
    case 113: Comentarios = t; break;
    case 128: Tipo_Ala = t; break;
    case 129: Id_Ala = t; break;
    case 140: Polar = t; break;
    case 141: Id_Competicion = t; break;
    case 142: Clase_Competicion = t; break;
    case 170: Fichero_Icono_3D = TStringNomFitx(t); break;
    case 173: Aterrizaje = t; break;
    case 184: Titulo = t; break;
    case 103: {
      TDifTemps d;
      if (*t && d.Lee_Texto(t)) {
        Desfase_Horario = d;
        Tiene_Desfase_Horario = true;
      }
      break;
    }
    case 109:
      if (!*t && numero >= 0) {
        TTempsUTC f;
        f.Pon_Segundos(numero);
        Pon_Fecha(f);
        Descarta_IGC_Original();
      }
      break;
    case 149:
      Fichero_Icono = TStringNomFitx(t);
      Icono_Vuelo.Carga(t);
      break;
    case 160: Grosor = DString(t).Entero(); break;
    case 169: Color = TColorIG(uint32_t(DString(t).Entero())); break;
    case 172: Grosor_Metros = numero; break;
    case 178: Masa = numero; break;
    case 179: K_Aire = numero; break;
    case 175: Estilo_Linea = Redondea_Entero(numero); break;
    default: break;
  }
  if (Solo_Resumen && Num_Puntos() == 2) {
    double v = numero;
    if (std::fabs(v) < 0.0001 && *t) v = std::atof(t);
    const int magnitud = Tipo_Magnitud_Campo(id);
    try {
      v = Unidades.Convierte(v, magnitud, Unidades.Unidad_Usuario(magnitud), Unidades.Unidad_Base(magnitud));
    } catch (const char*) {
      // A kind without units keeps the number.
    }
    switch (id) {
      case 104: Ascenso_Max_Guardado = float(v); break;
      case 105: Descenso_Max_Guardado = float(v); break;
      case 107: Distancia_Guardada = v; break;
      case 119: Alt_Max_Guardada = Redondea_Entero(v); break;
      case 121: Alt_Min_Guardada = Redondea_Entero(v); break;
      case 137: Punto(0).Pon_Altitudes(float(v)); break;
      case 138: Punto(1).Pon_Altitudes(float(v)); break;
      case 108: {
        TDifTemps d;
        if (*t && d.Lee_Texto(t)) {
          Punto(1).Hora = Punto(0).Hora;
          Punto(1).Hora.Suma(d);
        }
        break;
      }
      case 110: {
        const TDifTemps duracion = Punto(1).Hora.Diferencia(Punto(0).Hora);
        TTempsLocal local = Hora_Local_Punto(0);
        if (*t && local.Lee_Hora(t)) {
          TTempsUTC utc;
          local.A_UTC(utc, Diferencia_Horaria());
          Punto(0).Hora = utc;
          Punto(1).Hora = utc;
          Punto(1).Hora.Suma(duracion);
        }
        break;
      }
      default: return;  // nothing of the summary: no mark, no recalculation
    }
  }
  Marca_Modificado();
  Recalculate(true);
}

bool TVolGPS::Rango_Campo(int id, double& minimo, double& maximo, bool mantiene_base, int a, int b) {
  if (id == 6 && a < 0 && b < 0) {
    minimo = Alt_Min;
    maximo = Alt_Max;
    if (!mantiene_base) {
      const int m = Tipo_Magnitud_Campo(6);
      minimo = Unidades.Convierte(minimo, m, Unidades.Unidad_Base(m), Unidad_Campo(6));
      maximo = Unidades.Convierte(maximo, m, Unidades.Unidad_Base(m), Unidad_Campo(6));
    }
    return true;
  }
  TThreadBlockElem bloqueo(this, false);
  const int n = Num_Puntos();
  if (a < 0) a = 0;
  if (b < 0) b = n - 1;
  bool alguno = false;
  for (int i = a; i <= b && i < n; ++i) {
    TValCampo v;
    Retorna_Val_Campo_Punto(id, i, v, mantiene_base, false);
    if (!alguno || v.Valor() < minimo) minimo = v.Valor();
    if (!alguno || v.Valor() > maximo) maximo = v.Valor();
    alguno = true;
  }
  return alguno;
}

void TVolGPS::Texto_Info(DString& texto, int i) {
  if (!Existe_Punto(i)) return;
  if (!texto.Es_Vacia()) texto.Anade_Texto("\r\n");
  TCampos campos;
  campos.Lee_Texto((config ? config->Campos_Hint_Track.Copia() : DString("34,35,6,15,")).Texto());
  bool primero = true;
  for (int k = 0; k < campos.Num_Elems(); ++k) {
    if (!campos.Existe(k)) continue;
    const int id = campos.Elem_Const(k).Id;
    DString nombre;
    Nombre_Campo(id, nombre);
    TValCampo v;
    Retorna_Val_Campo_Punto(id, i, v, false, true);
    if (!primero) texto.Anade_Texto("\r\n");
    primero = false;
    texto.Anade(nombre);
    const int l = nombre.Longitud();
    if (l == 0 || nombre.Caracter(l - 1) != ':') texto.Anade_Caracter(':');
    texto.Anade_Caracter(' ').Anade(v.Texto);
  }
}
