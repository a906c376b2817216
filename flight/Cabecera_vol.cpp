/*
 * Summarises one flight of a logbook: figures, texts and a thinned set of sample points are taken
 * from its track, kept in a database row and shown as numbered fields. Asigna_Track fills the
 * header from the track, Graba_En_Base and Lee_De_Base carry it to and from the row, and the
 * samples travel in that row as lines of IGC text. While a track is attached, field reads ask it
 * first, and edits, menu and field list are left to it entirely. An accepted edit is written out
 * before it is reported as done, and the old values come back if writing fails. Num_Muestras, not
 * the size of Muestras, says how many samples are valid.
 */
#include "Cabecera_vol.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "Basedatos_logbook.h"
#include "Campos.h"
#include "Color_ig.h"
#include "Datos_olc.h"
#include "Error_campo.h"
#include "Geometria.h"
#include "Idc_senderix.h"
#include "Libro_de_vuelo.h"
#include "Reductor_puntos_tracks.h"
#include "Registra.h"
#include "Ruta.h"
#include "Valor_campo.h"
#include "Vector_comandas.h"

namespace {
// Target given to the reducer when a track is thinned. Lee_Texto_Puntos does not apply it, so a
// stored text with more lines yields more samples.
constexpr int kMax_Muestras = 20;
// A sample text shorter than this holds no real line: the flight has no track.
constexpr int kLongitud_Manual = 40;

// A field the track does not supply reads as 0, so callers cannot tell it from a measured zero.
// The two flags ask for the base value without a unit.
double Valor_Track(TVolGPS& t, int id) {
  TValCampo v;
  return t.Retorna_Val_Campo_Global(id, v, true, false) ? v.Valor() : 0.0;
}
// Same request as Valor_Track, with an empty text standing for a field the track does not supply.
DString Texto_Track(TVolGPS& t, int id) {
  TValCampo v;
  if (!t.Retorna_Val_Campo_Global(id, v, true, false)) return DString();
  return v.Texto;
}
int Entero(double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? int(v) : 0; }
// [-]h:m:s as the duration parser reads it; that parser takes anything, so
// a text of other characters is refused here.
bool Es_Texto_Duracion(const char* t) {
  // At least one digit is required, so an empty text or a lone ":" is refused although its
  // characters are allowed. "1:30" passes, "1h30" does not.
  bool digito = false;
  for (const char* p = t ? t : ""; *p; ++p) {
    if (*p >= '0' && *p <= '9') digito = true;
    else if (*p != ':' && *p != ' ' && *p != '-' && *p != '\t') return false;
  }
  return digito;
}
}  // namespace

// Ten blank points are held from the start while Num_Muestras stays 0, so none of them counts as a
// sample yet.
TCabeceraVol::TCabeceraVol(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CABECERA_VUELO, padre) {
  for (int i = 0; i < 10; ++i) Muestras.Inserta(new TPuntVol(nullptr));
}

TCabeceraVol::~TCabeceraVol() = default;

// Field values are asked of the track by number and copied, so the header does not depend on the
// track afterwards. Without a given take-off, a track with no points leaves the header's take-off
// time as it was.
void TCabeceraVol::Asigna_Track(TVolGPS& track, int id, const char* movil, const TTemps* despegue) {
  if (id >= 0) Id_Vuelo = id;
  if (despegue) {
    Despegue.Anyo = despegue->Anyo;
    Despegue.Mes = despegue->Mes;
    Despegue.Dia = despegue->Dia;
    Despegue.Hora = despegue->Hora;
    Despegue.Minuto = despegue->Minuto;
    Despegue.Segundo = despegue->Segundo;
  } else if (track.Num_Puntos() > 0) {
    Despegue = track.Hora_Inicio_Local();
  }
  Duracion = track.Duracion();
  Sitio = Texto_Track(track, 102);
  Comentario = Texto_Track(track, 113);
  if (track.Num_Puntos() > 0) Punto_Despegue = track.Punto(0).Coord;
  Distancia_Lineal = Valor_Track(track, 107);
  Distancia_Total = Valor_Track(track, 112);
  Ascension_Acumulada = Entero(Valor_Track(track, 124));
  Vario_Max = Valor_Track(track, 104);
  Vario_Min = Valor_Track(track, 105);
  Velocidad_Maxima = Valor_Track(track, 126);
  Velocidad_Media = Valor_Track(track, 127);
  Altura_Maxima = Entero(Valor_Track(track, 119));
  Altura_Minima = Entero(Valor_Track(track, 121));
  Desnivel_Desp_Att = Entero(Valor_Track(track, 122));
  Desnivel_Max_Min = Entero(Valor_Track(track, 123));
  Ganancia_Maxima = Entero(Valor_Track(track, 125));
  Pasajero = Texto_Track(track, 106);
  Nombre_Corto = Texto_Track(track, 184);
  Tiempo_Parado = track.Tiempo_Parado;
  // Cleared first so that a track of fewer than two points ends with no valid samples, whatever
  // the header held before.
  Num_Muestras = 0;
  Muestras_Pendientes = false;
  if (track.Num_Puntos() >= 2) {
    {
      // The optimiser and its scratch route live only inside this block; the scored distance and
      // the points are copied out before both are destroyed.
      TDatosOLC olc;
      TRuta ruta(nullptr);
      olc.Inicializa(&track, &ruta, nullptr);
      olc.Optimiza(2, nullptr);
      Distancia_Optimizada = olc.Distancia_Puntuable;
      Puntos_OLC = olc.Puntos_OLC;
    }
    Asigna_Muestras(track);
  }
  Piloto = track.Nombre_Piloto;
  Tipo_Ala = track.Tipo_Ala;
  Id_Ala = track.Id_Ala;
  if (movil) Id_Movil.Asigna_Texto(movil);
}

// Thins a copy, because the reducer removes points and the caller's track must keep all its fixes.
// The pending mark is cleared even when the track is too short, and in that case the samples
// already held stay untouched.
void TCabeceraVol::Asigna_Muestras(TVolGPS& track) {
  Muestras_Pendientes = false;
  if (track.Num_Puntos() < 2) return;
  TVolGPS copia(nullptr);
  copia.Copia(track, 0, track.Num_Puntos() - 1);
  TOrigenPuntos origen(&copia);
  TReductorPuntosTrack(&origen).Reduce(kMax_Muestras);
  Muestras.Vacia();
  for (int i = 0; i < copia.Num_Puntos(); ++i) Muestras.Inserta(new TPuntVol(copia.Punto(i)));
  // Set from the reduced copy, so the count and the number of held points agree again after the
  // refill.
  Num_Muestras = copia.Num_Puntos();
}

// Uses the current Id_Vuelo, so the id must be settled before the call. Book "club.fbk" and flight
// 12 give "FBK:club.fbk|12".
void TCabeceraVol::Nombra_Track(TVolGPS& track, const char* libro) {
  DString n("FBK:");
  n.Anade_Texto(libro);
  n.Anade_Texto("|");
  n.Anade_Entero(Id_Vuelo);
  track.Fichero.Asigna(n.Texto());
}

// Two spans overlap unless one ends before the other begins, which is what the negated test says.
// A flight from 10:00 to 11:00 matches a track starting at 11:00 the same day, but not one
// starting at 11:01.
bool TCabeceraVol::Coincide_Con_Track(TVolGPS& track) {
  const TTempsLocal ti = track.Hora_Inicio_Local();
  const TTemps tf = TTemps::TTemps_Suma(ti, track.Duracion());
  const TTemps vf = TTemps::TTemps_Suma(Despegue, Duracion);
  return !(vf.Menor(ti) || tf.Menor(Despegue));
}

// The database lock is held from the search to the post, so the current row cannot be moved by
// another holder of that lock in between. Columns tested with Existe() may be absent from a
// database and are then skipped, here as in Lee_De_Base.
void TCabeceraVol::Graba_En_Base(TBasedatosLogbook& db) {
  std::lock_guard l(db.Cerrojo());
  if (!db.Tabla_Vuelos) throw TErrorLogbook("Logbook database is not opened");
  // Written as a negated comparison so that NaN is replaced too; a plain "< 0" would let it
  // through to the column.
  if (!(Distancia_Optimizada >= 0)) Distancia_Optimizada = 0;
  TTablaVuelos& t = *db.Tabla_Vuelos;
  if (db.Busca_Vuelo(Id_Vuelo)) t.Edita();
  else t.Anyade();
  try {
    t.IdVuelo.Set_Entero(Id_Vuelo);
    t.lenf.Set_Entero(Longitud_Datos);
    t.HoraDespegue.Set_Fecha(Despegue);
    // Stored as a number of seconds, which Lee_De_Base turns back into a TDifTemps. The stopped
    // time is handled the same way.
    t.Duracion.Set_Real(Duracion.Segundos());
    t.NombreSitio.Set_Texto(Sitio.Texto());
    t.Comentario.Set_Texto(Comentario.Texto());
    t.desnivel_desp_att.Set_Entero(Desnivel_Desp_Att);
    t.desnivel_max_min.Set_Entero(Desnivel_Max_Min);
    t.ascension_acumulada.Set_Entero(Ascension_Acumulada);
    t.ganancia_maxima.Set_Entero(Ganancia_Maxima);
    t.altura_maxima.Set_Entero(Altura_Maxima);
    t.altura_minima.Set_Entero(Altura_Minima);
    t.max_vario.Set_Real(Vario_Max);
    t.min_vario.Set_Real(Vario_Min);
    t.distancia_lineal.Set_Real(Distancia_Lineal);
    t.distancia_total.Set_Real(Distancia_Total);
    t.velocidad_maxima.Set_Real(Velocidad_Maxima);
    t.velocidad_media.Set_Real(Velocidad_Media);
    t.pasajero.Set_Texto(Pasajero.Texto());
    DString puntos;
    Texto_Puntos(puntos);
    // The version picks the column for the sample text: IGCReducido below 5, IGCReducido2 from 5
    // on. The reader has to follow the same rule.
    if (db.Version < 5) t.IGCReducido.Set_Texto(puntos.Texto());
    else if (t.IGCReducido2.Existe()) t.IGCReducido2.Set_Texto(puntos.Texto());
    t.PilotName.Set_Texto(Piloto.Texto());
    t.GliderType.Set_Texto(Tipo_Ala.Texto());
    t.GliderId.Set_Texto(Id_Ala.Texto());
    if (t.IntroDate.Existe()) t.IntroDate.Set_Fecha(Fecha_Entrada);
    if (t.distancia_optimizada.Existe()) t.distancia_optimizada.Set_Real(Distancia_Optimizada);
    if (t.puntos_olc.Existe()) t.puntos_olc.Set_Real(Puntos_OLC);
    if (t.NecesitaRevision.Existe()) t.NecesitaRevision.Set_Bool(Necesita_Revision);
    if (t.MobileID.Existe()) t.MobileID.Set_Texto(Id_Movil.Texto());
    if (t.TiempoParado.Existe()) t.TiempoParado.Set_Real(Tiempo_Parado.Segundos());
    if (t.ShortName.Existe()) t.ShortName.Set_Texto(Nombre_Corto.Texto());
    if (t.Category.Existe()) t.Category.Set_Entero(Categoria);
    t.Graba();
  } catch (...) {
    // Drops the half-filled row so the table does not stay in the edit opened above, then passes
    // the error on. Asigna_Val_Campo relies on that exception to restore the old values.
    t.Cancela();
    throw;
  }
}

// The caller must already have placed the table on the wanted row, since no search is made here.
// Optional columns that do not exist leave their members unchanged.
void TCabeceraVol::Lee_De_Base(TBasedatosLogbook& db) {
  std::lock_guard l(db.Cerrojo());
  if (!db.Tabla_Vuelos) throw TErrorLogbook("Logbook database is not opened");
  TTablaVuelos& t = *db.Tabla_Vuelos;
  Id_Vuelo = t.IdVuelo.Entero();
  Longitud_Datos = t.lenf.Entero();
  Despegue = t.HoraDespegue.Fecha();
  Duracion = TDifTemps(t.Duracion.Real());
  Sitio = t.NombreSitio.Texto();
  Comentario = t.Comentario.Texto();
  Desnivel_Desp_Att = t.desnivel_desp_att.Entero();
  Desnivel_Max_Min = t.desnivel_max_min.Entero();
  Ascension_Acumulada = t.ascension_acumulada.Entero();
  Ganancia_Maxima = t.ganancia_maxima.Entero();
  Altura_Maxima = t.altura_maxima.Entero();
  Altura_Minima = t.altura_minima.Entero();
  Vario_Max = t.max_vario.Real();
  Vario_Min = t.min_vario.Real();
  Distancia_Lineal = t.distancia_lineal.Real();
  Distancia_Total = t.distancia_total.Real();
  Velocidad_Maxima = t.velocidad_maxima.Real();
  Velocidad_Media = t.velocidad_media.Real();
  Pasajero = t.pasajero.Texto();
  Url_Servidor = t.UrlServer.Texto();
  Tiene_Url = !Url_Servidor.Es_Vacia();
  DString puntos;
  // The newer column is tried first. An empty result falls back to IGCReducido, so a row whose
  // samples were only ever written there still shows them.
  if (db.Version >= 5 && t.IGCReducido2.Existe()) puntos = t.IGCReducido2.Texto();
  if (puntos.Es_Vacia()) puntos = t.IGCReducido.Texto();
  // The order matters on both sides: the take-off must already be read, because it gives the date
  // for the fix lines, and the optimised distance must be read later, because this call overwrites
  // it with the sum of the sample legs.
  Lee_Texto_Puntos(puntos.Texto());
  Piloto = t.PilotName.Texto();
  Tipo_Ala = t.GliderType.Texto();
  Id_Ala = t.GliderId.Texto();
  if (t.IntroDate.Existe()) Fecha_Entrada = t.IntroDate.Fecha();
  if (t.distancia_optimizada.Existe()) Distancia_Optimizada = t.distancia_optimizada.Real();
  if (t.puntos_olc.Existe()) Puntos_OLC = t.puntos_olc.Real();
  if (t.NecesitaRevision.Existe()) Necesita_Revision = t.NecesitaRevision.Bool();
  if (t.MobileID.Existe()) Id_Movil = t.MobileID.Texto();
  if (t.TiempoParado.Existe()) Tiempo_Parado = TDifTemps(t.TiempoParado.Real());
  if (t.ShortName.Existe()) Nombre_Corto = t.ShortName.Texto();
  if (t.Category.Existe()) Categoria = t.Category.Entero();
  // The text's length decides, not the number of points parsed. Manual in turn opens most fields
  // to editing in Es_Campo_Editable and takes command 1250 out of the menu.
  if (puntos.Longitud() < kLongitud_Manual) Manual = true;
}

// A point that cannot be written as a record is left out, so the text may hold fewer lines than
// Num_Muestras.
void TCabeceraVol::Texto_Puntos(DString& texto) {
  texto.Vacia();
  TCamposPuntVol campos;
  for (int i = 0; i < Num_Muestras && i < Muestras.Num_Elems(); ++i) {
    TTempsUTC fecha;
    DString linea, error;
    if (!Muestras.Elem(i).Guarda_IGC(linea, campos, fecha, error)) continue;
    texto.Anade(linea);
    texto.Anade_Texto("\r\n");
  }
}

// Cuts the text at every CR or LF and ignores empty pieces, so CR LF, a lone LF and blank lines
// all work. A null text is read as an empty one and leaves no samples.
void TCabeceraVol::Lee_Texto_Puntos(const char* texto) {
  Muestras.Vacia();
  Num_Muestras = 0;
  TTempsUTC fecha;
  if (!Despegue.Es_Nulo()) fecha = TTempsUTC::TTempsUTC_Fecha(Despegue.Anyo, Despegue.Mes, Despegue.Dia);
  TCamposPuntVol campos;
  const char* p = texto ? texto : "";
  while (*p) {
    const char* fin = p;
    while (*fin && *fin != '\r' && *fin != '\n') ++fin;
    if (fin > p) {
      DString pieza;
      pieza.Asigna_N(p, int(fin - p));
      // A slot is added only when none is free at the current count. A line that fails to parse
      // does not advance the count, so the next line reuses its slot: good, bad, good fills slots
      // 0 and 1 and gives 2 samples. A bad last line leaves a spare element behind the count.
      if (Muestras.Num_Elems() <= Num_Muestras) Muestras.Inserta(new TPuntVol(nullptr));
      if (Muestras.Elem(Num_Muestras).Lee_IGC(pieza.Texto(), fecha, campos)) ++Num_Muestras;
    }
    // Steps over one separator, but stays on the terminating zero so that the loop ends there
    // instead of reading beyond the text.
    p = *fin ? fin + 1 : fin;
  }
  // Sum of the legs between neighbouring samples, 0 with fewer than two. It serves as the value
  // when the database has no column for the optimised distance.
  Distancia_Optimizada = 0;
  for (int i = 1; i < Num_Muestras; ++i)
    Distancia_Optimizada += Muestras.Elem(i - 1).Coord.Distancia(Muestras.Elem(i).Coord, 1);
}

// A field marked as not existing adds an empty text but still its separator, so the columns of
// different flights stay aligned.
void TCabeceraVol::Texto_Campos(DString& texto, const TCampos& campos, const char* separador) {
  texto.Vacia();
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    TValCampo v;
    if (campos.Existe(i)) Retorna_Val_Campo_Global(campos.Elem_Const(i).Id, v, false, false);
    DString t(v.Texto);
    t.Sustituye("\r", " ");
    t.Sustituye("\n", " ");
    texto.Anade(t);
    texto.Anade_Texto(separador);
  }
}

void TCabeceraVol::Nombre(DString& texto) { Despegue.Texto_Fecha_ISO(texto); }

// Ids 1002 to 1010 are first mapped to the ordinary field numbers, so 1002 is answered as 119, the
// maximum height. The attached track is asked next, and the header's own members answer whatever
// it declines.
bool TCabeceraVol::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) {
  switch (id) {
    case 1002: id = 119; break;
    case 1003: id = 104; break;
    case 1004: id = 105; break;
    case 1005:
    case 1006: id = 108; break;
    case 1007: id = 126; break;
    case 1008: id = 112; break;
    case 1009: id = 127; break;
    case 1010: id = 124; break;
    default: break;
  }
  if (Track && Track->Retorna_Val_Campo_Global(id, valor, mantiene_base, anade_unidad)) return true;
  // Starts from zero and empty text, since a declined request to the track may have left something
  // in the value and several cases below set only the text.
  valor.valor = 0;
  valor.Texto.Vacia();
  bool formatea = true;
  auto numero = [&](double x) { valor.Pon_Valor(x); };
  switch (id) {
    case 100: case 103: case 114: case 115: case 116: case 117: case 118: case 133: case 145: case 157:
      valor.Texto.Asigna_Texto("--");
      break;
    case 101: valor.Texto = Piloto; break;
    // Free text is returned directly, without passing through Formatea_Valor_Campo; 106 and 131 do
    // the same.
    case 102: valor.Texto = Sitio; return true;
    case 104: numero(Vario_Max); break;
    case 105: numero(Vario_Min); break;
    case 107: numero(Distancia_Lineal); break;
    case 112: numero(Distancia_Total); break;
    case 126: numero(Velocidad_Maxima); break;
    case 127: numero(Velocidad_Media); break;
    case 143: numero(Distancia_Optimizada); break;
    case 106: valor.Texto = Pasajero; return true;
    case 108: Duracion.Texto(valor.Texto); break;
    case 109:
      // Gives both the seconds and the text: the cell shows the date, while Asigna_Val_Campo takes
      // the number back when the date is edited.
      numero(Despegue.Segundos());
      Despegue.Texto_Fecha(valor.Texto);
      break;
    case 110: Despegue.Texto_Hora(valor.Texto); break;
    case 111: TTemps::TTemps_Suma(Despegue, Duracion).Texto_Hora(valor.Texto); break;
    case 113: valor.Texto = Comentario; break;
    case 119: numero(Altura_Maxima); break;
    case 121: numero(Altura_Minima); break;
    case 122: numero(Desnivel_Desp_Att); break;
    case 123: numero(Desnivel_Max_Min); break;
    case 124: numero(Ascension_Acumulada); break;
    case 125: numero(Ganancia_Maxima); break;
    case 128: valor.Texto = Tipo_Ala; break;
    case 129: valor.Texto = Id_Ala; break;
    case 130:
      numero(Numero_Vuelo);
      valor.Texto.Formatea("%d", Numero_Vuelo);
      break;
    case 131: Tiempo_Acumulado.Texto(valor.Texto); return true;
    case 146: Fecha_Entrada.Texto_Fecha(valor.Texto); break;
    case 148:
      numero(Puntos_OLC);
      valor.Texto.Formatea("%.1f", Puntos_OLC);
      break;
    case 161:
      numero(Tiempo_Parado.Segundos());
      Tiempo_Parado.Texto(valor.Texto);
      break;
    case 184: valor.Texto = Nombre_Corto; break;
    case 185: valor.Texto.Formatea("%d", Categoria); break;
    case 605: valor.Texto = Id_Movil; break;
    default: return false;
  }
  if (formatea) Formatea_Valor_Campo(id, valor, mantiene_base, anade_unidad);
  return true;
}

// Answers true even with no samples, in which case the rectangle is unchanged.
bool TCabeceraVol::Anyade_Limites(TRectCoord& rect) {
  for (int i = 0; i < Num_Muestras && i < Muestras.Num_Elems(); ++i) rect.Anyade_Punto(Muestras.Elem(i).Coord, 0);
  return true;
}

void TCabeceraVol::Icono(int& indice, DString& fichero) {
  indice = Track ? 3 : 16;
  fichero.Vacia();
}

void TCabeceraVol::Retorna_Lista_Campos(TCampos& campos) {
  if (Track) {
    Track->Retorna_Lista_Campos(campos);
    return;
  }
  for (int id : {130, 102, 109, 110, 111, 108, 131, 113, 101, 106, 112, 107, 143, 119, 121, 122, 123, 124, 125, 126,
                 127, 104, 105, 128, 146, 153, 148, 161, 184, 185})
    campos.Anyade_Campo(id);
}

// The listed ids stay closed even for a manual flight; 111, for example, is worked out from
// take-off and duration and has no member of its own.
bool TCabeceraVol::Es_Campo_Editable(int id) {
  if (Track) return Track->Es_Campo_Editable(id);
  switch (id) {
    case 111: case 122: case 123: case 125: case 130: case 131: case 146: return false;
    default: return Manual;
  }
}

namespace {
// What a field edit may change, to be put back when the edit is not stored.
auto Editables(TCabeceraVol& c) {
  // A tuple of references, so one list serves both to copy the members and to write them back. A
  // member newly changed by the switch in Asigna_Val_Campo must be added here, or a failed save
  // would leave its new value in memory.
  return std::tie(c.Piloto, c.Sitio, c.Pasajero, c.Comentario, c.Tipo_Ala, c.Id_Ala, c.Nombre_Corto, c.Vario_Max,
                  c.Vario_Min, c.Distancia_Lineal, c.Distancia_Total, c.Velocidad_Maxima, c.Velocidad_Media,
                  c.Distancia_Optimizada, c.Puntos_OLC, c.Altura_Maxima, c.Altura_Minima, c.Ascension_Acumulada,
                  c.Duracion, c.Despegue);
}
}  // namespace

bool TCabeceraVol::Asigna_Val_Campo(int id, const TValCampo& valor) {
  if (Track) return Track->Asigna_Val_Campo(id, valor);
  // The parent may be something other than a logbook. The edit then changes memory only and is
  // marked as modified.
  auto* libro = dynamic_cast<TLibro_de_Vuelos*>(Padre());
  DString error;
  if (libro && libro->Solo_Lectura(error)) {
    Pon_Error_Campo(error.Texto());
    return false;
  }
  // make_tuple copies the values, whereas the tuple of references would follow the edit and have
  // nothing old to restore. It must therefore be taken before the switch.
  const auto antes = std::apply([](auto&... m) { return std::make_tuple(m...); }, Editables(*this));
  switch (id) {
    case 101: Piloto = valor.Texto; break;
    case 102: Sitio = valor.Texto; break;
    case 106: Pasajero = valor.Texto; break;
    case 113: Comentario = valor.Texto; break;
    case 128: Tipo_Ala = valor.Texto; break;
    case 129: Id_Ala = valor.Texto; break;
    case 184: Nombre_Corto = valor.Texto; break;
    case 104: Vario_Max = valor.Valor(); break;
    case 105: Vario_Min = valor.Valor(); break;
    case 107: Distancia_Lineal = valor.Valor(); break;
    case 112: Distancia_Total = valor.Valor(); break;
    case 126: Velocidad_Maxima = valor.Valor(); break;
    case 127: Velocidad_Media = valor.Valor(); break;
    case 143: Distancia_Optimizada = valor.Valor(); break;
    case 148: Puntos_OLC = valor.Valor(); break;
    case 119: Altura_Maxima = valor.Valor_Entero(); break;
    case 121: Altura_Minima = valor.Valor_Entero(); break;
    case 124: Ascension_Acumulada = valor.Valor_Entero(); break;
    case 108: {
      TDifTemps d;
      // A refused text leaves the duration as it was, but the edit still goes on to be stored and
      // reported as accepted.
      if (Es_Texto_Duracion(valor.Texto.Texto()) && d.Lee_Texto(valor.Texto.Texto())) Duracion = d;
      break;
    }
    case 109:
      // Only the date is taken and the time of day stays: a 14:30 take-off moved to 3 May remains
      // at 14:30. Negative values are ignored. Case 110 does the reverse and keeps the date.
      if (valor.Valor() >= 0) {
        TTemps f;
        f.Pon_Segundos(valor.Valor());
        Despegue.Dia = f.Dia;
        Despegue.Mes = f.Mes;
        Despegue.Anyo = f.Anyo;
      }
      break;
    case 110: {
      TTemps h;
      if (h.Lee_Hora(valor.Texto.Texto())) {
        Despegue.Hora = h.Hora;
        Despegue.Minuto = h.Minuto;
        Despegue.Segundo = h.Segundo;
      }
      break;
    }
    case 111: break;
    // Leaves before anything is written; no member has changed at this point, so nothing needs
    // restoring.
    default: return false;
  }
  // Stored at once: a flight book's index as well as a database's row, so
  // that no edit waits in memory for a save that nothing would ask for.
  bool escrito = true;
  // An open database takes precedence over the flight book's index. With neither, nothing is
  // written and the edit counts as successful.
  if (libro && libro->Basedatos && libro->Basedatos->Abierta()) {
    try {
      Graba_En_Base(*libro->Basedatos);
    } catch (const std::exception& e) {
      error = libro->Texto_Error_Vuelo(Id_Vuelo, e.what());
      escrito = false;
    }
  } else if (libro && libro->Es_Libro_FBK()) {
    escrito = libro->Graba_Indice(error);
  }
  if (!escrito) {
    // The cell shows what the file holds, and the editor shows why.
    Editables(*this) = antes;
    Traza((std::string("Logbook: ") + error.Texto()).c_str());
    error.Anade_Texto("\nThe change has not been saved.");
    Pon_Error_Campo(error.Texto());
    return false;
  }
  // Reached only once the writing, if there was any to do, has succeeded.
  Marca_Modificado();
  return true;
}

bool TCabeceraVol::Crea_Menu_Contextual(TVectorComandas& comandas, int flags) {
  if (Track) return Track->Crea_Menu_Contextual(comandas, flags);
  if (!Manual) comandas.Anyade_Comanda(1250, true);
  comandas.Anyade_Comanda(1251);
  comandas.Anyade_Comanda(1252);
  return true;
}

// Draws the samples as a line, and nothing at all while a track is attached or with fewer than two
// samples, since a line needs both ends.
void TCabeceraVol::Pinta(IDC_Senderix& dc, bool resaltado) {
  if (Num_Muestras < 2 || Track) return;
  dc.Set_Pluma(TColorIG::Rojo(), resaltado ? 3 : 1);
  TPointIG p;
  dc.Coord_a_Pixel(Muestras.Elem(0).Coord, p);
  // Kept apart because p is overwritten along the line. After the loop p is the last sample's
  // pixel, so the start gets the black disc and the end the white one.
  const TPointIG primero = p;
  dc.Mueve_a(p);
  for (int i = 1; i < Num_Muestras; ++i) {
    dc.Coord_a_Pixel(Muestras.Elem(i).Coord, p);
    dc.Linea_a(p);
  }
  dc.Set_Pluma(TColorIG::Rojo(), 2);
  dc.Set_Brocha(TColorIG(0x000000));
  dc.Pinta_Circulo(primero, 4);
  dc.Set_Brocha(TColorIG(0xFFFFFF));
  dc.Pinta_Circulo(p, 4);
}

// Hit test in pixels, first against each sample and then against the segment leading to it. With
// tolerance 5, a click 3 across and 4 down from a sample hits, because 7 is below 10.
bool TCabeceraVol::Cerca_De_Punto(IDC_Senderix& dc, int tolerancia, const TPointIG& p) {
  TPointIG anterior;
  for (int i = 0; i < Num_Muestras && i < Muestras.Num_Elems(); ++i) {
    TPointIG q;
    dc.Coord_a_Pixel(Muestras.Elem(i).Coord, q);
    if (std::abs(q.x - p.x) + std::abs(q.y - p.y) < 2 * tolerancia) return true;
    if (i > 0) {
      const vector2D a(anterior.x, anterior.y), b(q.x, q.y), c(p.x, p.y);
      const vector2D ab = b - a;
      const double l2 = ab.x * ab.x + ab.y * ab.y;
      // Position of the click's projection along the segment, 0 at its start and 1 at its end.
      // From (0,0) to (10,0), a click at (4,3) gives 40/100 = 0.4 and lies 3 away. Two samples on
      // the same pixel give -1, which avoids dividing by zero and skips the segment; clicks beyond
      // an end are left to the sample test.
      const double u = l2 > 0 ? ((c.x - a.x) * ab.x + (c.y - a.y) * ab.y) / l2 : -1;
      if (u >= 0 && u <= 1 && Distancia_Punto_Segmento(c, a, b, nullptr) < tolerancia) return true;
    }
    // Updated after the tests, so the next round sees this sample as the segment's start.
    anterior = q;
  }
  return false;
}
