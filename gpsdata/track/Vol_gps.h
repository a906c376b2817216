#pragma once
// The track: an ordered vector of points with the header texts of flight
// files, its drawing style, the kept IGC texts and signature state, and the
// statistics that recalculation derives from the points.
#include <cstdint>
#include <functional>
#include <vector>

#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Objetos_idc.h"
#include "Proyeccion.h"
#include "Punt_vol.h"
#include "Puntos_track.h"
#include "Rect_coord.h"
#include "Temps.h"
#include "Vectores.h"
#include "Vectorq.h"

class IDCcoord;
class TBalizas;
class TListaTtramosVol;
class TTramoTrackTerra;
class TVectorComandas;
class TVolGPS;

// The picture that stands for a flight on the map: the track's own icon
// file, else one of two pictures shared by every track, the flying one and
// the fallen one shown when an animated track has ended. Files are read
// through the picture readers that start-up installs (Pon_Lectores_Imagen).
class TIconDefecto : public TDibIGyMask {
 public:
  TIconDefecto() = default;
  virtual ~TIconDefecto();
  // The configured file (used as it is), and the file name looked for in the
  // program folder and then in the icons folder.
  virtual DString Nombre_Configurado() const = 0;
  virtual const char* Nombre_Interno() const = 0;
  // Loads the picture while it is empty; a picture that does not load stays
  // empty (drawing nothing) and is tried again at the next use.
  void Carga();
  // Forgets the picture: the next use reads the files again.
  void Reinicia();
};

// [Iconos] Nom_Icono_Volando, else "parapente.ico".
class TIconDefectoVolando : public TIconDefecto {
 public:
  DString Nombre_Configurado() const override;
  const char* Nombre_Interno() const override { return "parapente.ico"; }
};

// [Iconos] Nom_Icono_Parado, else "caido.ico".
class TIconDefectoCaido : public TIconDefecto {
 public:
  DString Nombre_Configurado() const override;
  const char* Nombre_Interno() const override { return "caido.ico"; }
};

// The two shared defaults (not loaded until used).
TIconDefecto& Icono_Defecto_Volando();
TIconDefecto& Icono_Defecto_Caido();
// Both defaults read their files again at the next use (new icon files chosen).
void Reinicia_Iconos_Defecto();
// [Directorios] IconsPlay.
DString Carpeta_Iconos_Vuelo();

class TIconVuelo : public TDibIGyMask {
 public:
  TIconVuelo() = default;
  virtual ~TIconVuelo();

  // Reads the file: a name without a folder from the icons folder; a file
  // that does not read is looked for by its name in the icons folder; an
  // empty name or a file found nowhere selects the default flying icon.
  void Carga(const char* fichero);
  // Loads only when the name differs from the kept one (ignoring case).
  void Asigna_Fichero(const char* fichero);
  void Usa_Defecto_Volando();
  void Usa_Defecto_Caido();
  // What is drawn: a default when one is selected (loaded on demand), else
  // this picture.
  TDibIGyMask& Icono();
  using TDibIGyMask::Pinta;
  // At its own size with its top-left corner at the point.
  void Pinta(IDC& dc, const TPointIG& p);

  TStringNomFitx Fichero;
  bool Defecto_Volando = false;
  bool Defecto_Caido = false;
};

// Services of higher layers that the track calls through hooks installed at
// start-up (a lower layer never includes a higher one). Each hook may be
// empty; the track then does without it as described at the call.
namespace vol_gps {
// The IGC signature check of a G record text (IGC security records).
using TVerificaFirma = std::function<bool(const TVolGPS& track, const DString& registro_g)>;
void Pon_Verificador_Firma(TVerificaFirma f);
// Stores a track that is a flight-logbook entry again (flag 1 and the title).
using TActualizaLibro = std::function<bool(TVolGPS& track, int flags, const DString& titulo)>;
void Pon_Actualizador_Libro(TActualizaLibro f);
// Estimates the wind of a track into its points' Vel_Viento and Dir_Viento.
using TCalculaViento = std::function<bool(TVolGPS& track)>;
void Pon_Calculador_Viento(TCalculaViento f);
// Opens a polar element from its file (null: the default polar number 1);
// null when it does not read.
using TCargaPolar = std::function<TElementoGPS*(const char* fichero)>;
// The polar's airspeed (m/s) for a sink rate (m/s), a heading and the wind.
using TVelocidadPolar = std::function<double(TElementoGPS& polar, double hundimiento, double rumbo,
                                             double vel_viento, double dir_viento)>;
void Pon_Polares(TCargaPolar carga, TVelocidadPolar velocidad);
// The take-off site nearest to a position: its name and distance in metres;
// false when the database has none.
using TBuscaDespegue = std::function<bool(const TPuntoCoord& posicion, DString& nombre, double& distancia)>;
void Pon_Buscador_Despegues(TBuscaDespegue f);
}  // namespace vol_gps

// IGC texts read from a file that no member takes.
struct TDatosExtra_IGC {
  DString Registro_A;
  DString Otros_H;  // each with its CR LF
  DString Texto_1, Texto_2, Texto_3;
  DString Registro_I;
  DString Registros_C;  // the task's C records, kept as read
  bool B_Misma_Longitud = false;
};

// The selection interval of a track: by times or by distances along it.
struct TIntervaloTrack {
  TTemps Desde;
  TTemps Hasta;
  bool Por_Distancia = false;
  double Distancia_Desde = 0;
  double Distancia_Hasta = 0;
  bool Vacio() const {
    return Por_Distancia ? (Distancia_Desde < 0 || Distancia_Desde >= Distancia_Hasta) : !Desde.Es_Valido();
  }
};

// A by-distance interval gets its ends in order; a time interval stays.
void Normaliza_Intervalo(TIntervaloTrack& intervalo);
inline bool Intervalo_Vacio(const TIntervaloTrack& intervalo) { return intervalo.Vacio(); }

// Bits of TEstadoTrack::Peticion.
enum : int32_t {
  ESTADO_POSICION = 0x0001,
  ESTADO_RUMBO = 0x0002,
  ESTADO_VEL_AIRE = 0x0004,
  ESTADO_ALT_SUELO = 0x0008,
  ESTADO_ALT_GPS = 0x0010,
  ESTADO_ALT_BARO = 0x0020,
  ESTADO_INCLINACION = 0x0040,
  ESTADO_VARIO = 0x0100,
  ESTADO_VELOCIDAD = 0x0200,
  ESTADO_PULSO = 0x0400,
  ESTADO_ADJUNTOS = 0x0800,
  ESTADO_CAMPO = 0x1000,
};

// The state of a track at one instant (Interpola_Tiempo).
struct TEstadoTrack {
  int32_t Peticion = 0;
  int32_t Campo = 0;
  bool Despues_Fin = false;
  bool Valido = false;
  TPuntoCoord Posicion;
  double Rumbo = 0;  // radians counter-clockwise from grid east
  double Vel_Aire = 0;
  double Alt_Suelo = 0;
  double Alt_GPS = 0;
  double Alt_Baro = 0;
  double Inclinacion = 0;
  double Vario = 0;
  double Velocidad = 0;
  double Pulso = 0;
  double Valor_Campo = 0;
  TContenedor* Adjuntos = nullptr;
  TDifTemps Tiempo_Desde_Adjuntos;
};

class TVolGPS : public TTrackRutaBase {
 public:
  explicit TVolGPS(TElementoGPS* padre);
  ~TVolGPS() override;

  // Header texts of the "_Default" configuration, for tracks made by a device
  // or a recording.
  void Valores_Defecto();

  // ---- points ----
  // The point questions come in pairs: a plain one for the track's own code
  // and the final override of the element interface that forwards to it.
  int Num_Puntos() const { return Puntos.Num_Elems(); }
  int Num_Puntos() final { return Puntos.Num_Elems(); }
  bool Existe_Punto(int i) const { return Puntos.Existe(i); }
  bool Existe_Punto(int i) final { return Puntos.Existe(i); }
  TPuntVol& Punto(int i) { return Puntos.Elem(i); }
  const TPuntVol& Punto(int i) const { return Puntos.Elem_Const(i); }
  // Point i's cached drawing positions (defaults until drawn).
  TPosicionesPunto& Posiciones_Punto(int i) { return Puntos.Posiciones(i); }
  const TPosicionesPunto& Posiciones_Punto(int i) const { return Puntos.Posiciones(i); }

  double Velocidad_Punto(int i) const;
  double Velocidad_Calculada(int i, int n) const;
  double Vario_Punto(int i) const;
  double Vario_Calculado(int i, int n) const;
  double Vel_Viento_Punto(int i) const;
  double Dir_Viento_Punto(int i) const;
  // From the cached projected positions (metres per second).
  vector3D Vector_Velocidad(int i) const;
  // Azimuth (radians from north) from point i to the next; the last point
  // takes the one before it; 0 for point 0.
  double Rumbo_Calculado(int i) const;
  // The mean acceleration over a window of 3 points (4 with ancho) each side:
  // the turn radius, the lateral and longitudinal parts and the vector.
  void Aceleracion_Punto(int i, double& radio, double& lateral, double& longitudinal, bool ancho,
                         vector3D& vector) const;

  // ---- header and signature ----
  static bool Es_Libro_Vuelo(const char* nombre);
  bool Es_de_Libro_Vuelo() const { return Es_Libro_Vuelo(Fichero.Texto()); }
  // Stores a logbook track again through the logbook; false when the track
  // is no logbook entry or no logbook is there.
  bool Actualiza_Libro_Vuelo();
  // The G record checked by the IGC signature checker; false without one.
  bool Firma_Valida() const;
  // A G record, or a kept IGC text that was signed.
  bool Tiene_Firma() const { return !Registro_G.Es_Vacia() || (!IGC_Original.Es_Vacia() && Firmado); }
  void Anula_IGC_Original();
  void Anula_IGC_Original_Edicion() { Anula_IGC_Original(); }
  void Descarta_IGC_Original();
  void Marca_Para_Firmar_IGC();
  virtual const DString& Nombre_Track() const { return Nombre_Piloto; }

  // ---- recalculation ----
  // Derives distances, totals, extremes, flags and bounds from the points
  // while Recalculo_Pendiente is set. Runs under the writer lock: it writes
  // per-point values that drawing and lookups read.
  void Recalculate(bool completa);
  double Pendiente_Punto(int i) const;
  void Calcula_Limites();
  // Watts at point i of the power model (Masa, K_Aire); 0 when negative or
  // when the point's cadence is (nearly) 0.
  double Potencia_Punto(int i) const;
  // The wind of the points through the installed estimator (flight edition);
  // then, unless some point carries a measured airspeed, every point's
  // airspeed from its ground velocity and the wind.
  bool Calcula_Viento();
  // Rebuilds the section list (hook: sections are rebuilt here once their
  // detection exists).
  void Calcula_Tramos();
  void Marca_Modificado() override;

  // ---- lookups ----
  int Indice_Punto_Tiempo(const TTemps& t, bool fuera) const;
  int Indice_Punto_Tiempo(const TTemps& t, bool fuera) final { return std::as_const(*this).Indice_Punto_Tiempo(t, fuera); }
  int Indice_Punto_Distancia(double d) const;
  int Indice_Punto_Distancia(double d) final { return std::as_const(*this).Indice_Punto_Distancia(d); }
  double Distancia_Punto(int i) const { return i < 0 ? 0.0 : Puntos.Elem_Const(i).Distancia; }
  double Distancia_Punto(int i) final { return std::as_const(*this).Distancia_Punto(i); }
  double Distancia_Total() const { return Distancia_2D; }
  double Distancia_Total() final { return Distancia_2D; }
  TTempsUTC Hora_UTC_Punto(int i) const;
  TTempsUTC Hora_UTC_Punto(int i) final { return std::as_const(*this).Hora_UTC_Punto(i); }
  TTempsLocal Hora_Local_Punto(int i) const;
  TTempsLocal Hora_Local_Punto(int i) final { return std::as_const(*this).Hora_Local_Punto(i); }
  // More than half of the points are dated after 1990.
  bool Tiene_Tiempos() override { return !Sin_Horas; }
  bool Tiene_Nombres_Puntos() override { return Hay_Nombres_Punto; }
  // The name of the section that starts at the point, or null.
  const char* Nombre_Punto(int i) override;
  virtual TDifTemps Diferencia_Horaria() const;
  TTempsUTC Hora_Inicio_UTC() const;
  TTempsUTC Hora_Fin_UTC() const;
  TTempsLocal Hora_Inicio_Local() const;
  TTempsLocal Hora_Fin_Local() const;
  TDifTemps Duracion() const;
  bool Indices_Intervalo(const TIntervaloTrack& intervalo, int& a, int& b) const;
  bool Interpola_Tiempo(const TTemps& t, TEstadoTrack& estado);
  int Punto_Mas_Cercano(int desde, const TPuntoCoord& p, double distancia_max) const;
  int Punto_Con_Datos_Anterior(int i) const;
  int Fin_Tramo(int i) const;
  TPuntVol& Ultimo_Punto() { return Puntos.Elem(Num_Puntos() - 1); }

  // ---- files (the format is chosen by the extension) ----
  // opciones bit 0: read only what the bounds need, where the format allows.
  bool Abre(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Abre_Ex(const char* nombre, DString& error, TMonitorProc* monitor, int opciones) override;
  bool Gravate_Como(const char* nombre, DString& error, TMonitorProc* monitor) override;
  bool Guarda_IGC_Seguro(DString& error, bool completo, TMonitorProc* monitor);
  bool Lee_IGC_IGZ(const char* nombre, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Lee_Log_Instrumento(const char* nombre, DString& error);
  // The program's own text (TRK, PLE). Writers report any failed write.
  bool Abre_TRK(const char* nombre, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Lee_TRK(TFicheroQOR& f, DString& error, TMonitorProc* monitor, bool solo_limites);
  bool Lee_TRK_Fichero(TFicheroQOR& f, DString& error, TMonitorProc* monitor);
  bool Graba_TRK(TFicheroQOR& f, TMonitorProc* monitor);
  bool Guarda_TRK_Fichero(DString& error, TMonitorProc* monitor);
  // OziExplorer track files: read in versions 1.0 and 2.0, written as 2.1
  // under the track's name with the extension PLT.
  bool Lee_PLT(const char* nombre, DString& error, TMonitorProc* monitor);
  bool Graba_PLT(DString& error, TMonitorProc* monitor);

  // ---- element operations ----
  bool Anyade_Limites(TRectCoord& rect) override;
  bool Anyade_Limites_Rango(TRectCoord& rect, int desde, int hasta);
  int Indice_Subelemento(const TElementoGPS* sub) override;
  bool Esta_Vacio() override { return Num_Puntos() == 0; }
  // 0 unsigned, 1 signed by the program, 2 a foreign signature.
  int Estado_Firma() override;
  // Kind 1 drops the signature the way edits do, kind 2 discards the kept IGC.
  bool Anula_Firma(int tipo) override;

  // ---- drawing (Vol_gps_dibujo.cpp) ----
  // Flags 0x01 selected, 0x02 a black dot at point k, 0x04 draw the line.
  // Tracks of 10000 points or more are left to the line painters.
  void Pinta(IDC_Senderix& dc, int flags, int k) override;
  // Points b..c (-1: all) with `extra` pixels more than the track's width;
  // color null: the track's own; modo 1 selected, 2 outlined; rapido thins
  // on screen (always above 2000 points).
  void Pinta_Track(int extra, IDCcoord& dc, int b, int c, const TColorIG* color, bool guarda, int modo,
                   bool rapido);
  void Pinta_Linea_Track(int ancho, IDCcoord& dc, bool marcas, int c, int d, const TColorIG* color, bool guarda,
                         bool extras, bool por_campo, int modo, bool rapido);
  // Pos_Proyectada of every point in that projection, unless done already.
  void Proyecta_Puntos(const TProyeccion* p);
  void Pinta_Intervalo(int extra, IDCcoord& dc, const TIntervaloTrack& intervalo, const TColorIG* color);
  void Pinta_Extremos_Intervalo(IDCcoord& dc, const TIntervaloTrack& intervalo);
  // The moving map's own track: from point b to the end of the section that
  // starts at a; the index after it, or -1 when it runs to the end.
  int Pinta_Tramo_Incremental(int a, int b, int ancho, IDCcoord& dc, const TColorIG* color, bool guarda);
  void Pinta_Adjuntos(IDCcoord& dc, int c, int d);
  // Every point off screen (Pos_Pantalla x = -10000).
  void Olvida_Pos_Pantalla();

  // Filled 7x7 squares at the pixels whose mask byte is not 0 (all without a
  // mask), in the given colours or black. Returns the count.
  static int Pinta_Marcas(IDC& dc, const TPointIG* puntos, int n, const uint8_t* mascara,
                          const TColorIG* colores);

  // ---- field values (whole track and per point) ----
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Retorna_Val_Campo_Punto(int id, int punto, TValCampo& valor, bool mantiene_base,
                               bool anade_unidad) override;
  bool Es_Campo_Editable(int id) override;
  // Header fields, and the stored totals of a summary track; then marks and
  // recalculates.
  void Asigna_Val_Campo_Texto(int id, const char* texto, double valor) override;
  bool Rango_Campo(int id, double& minimo, double& maximo, bool mantiene_base, int primero, int ultimo) override;
  void Texto_Info(DString& texto, int indice) override;
  void Nombre(DString& texto) override;
  void Icono(int& indice, DString& fichero) override;
  bool Tiene_Altitud();
  double Velocidad_Media(bool incluye_paradas) const;
  double Ascenso_Max() const;
  double Descenso_Max() const;
  void Alt_Max_Min(int& maxima, int& minima) const;
  // Accumulated climb (or descent) between two points, in runs above the
  // configured minimum.
  double Acumulado_Altura(int a, int b, bool subida) const;
  // Full turns left and right; fino false when points lie over 6 s apart.
  void Cuenta_Vueltas(int a, int b, int& izquierda, int& derecha, bool& fino) const;
  // Signed turn at a point in radians, counter-clockwise positive.
  double Angulo_Giro(int i) const;
  // Degrees clockwise from north: the recorded course, else the computed one.
  double Rumbo_Punto(int i) const;
  double Planeo_Punto(int i) const;
  double Planeo_Calculado(int i, int n) const;
  // The polar of the track (its file, else the default one); null without a loader.
  TElementoGPS* Polar_Track();
  double Vel_Aire_Polar(int i);
  double Variacion_Campo_30(int i);
  // The area enclosed by the points (m²), 0 with fewer than 3; negative when
  // they go round counter-clockwise.
  double Area() const;
  double Potencia_Ascenso(int a, int b) const;

  // ---- editing ----
  // Takes the point over; k < 0 appends. No recalculation.
  int Inserta_Punto(TPuntVol* p, int k, bool marcar);
  bool Anyade_Punto(TPuntVol* p, bool, bool recalcular);
  int Inserta_Punto_Coord(int k, const TPuntoCoord& c, bool marcar);
  // A live fix; -1, the point not taken, for a duplicate of an existing one.
  int Anyade_Punto_Tiempo_Real(TPuntVol* p, double hueco);
  bool Fusiona_Ultimo_Punto(const TPuntVol& p);
  // True when the last point has the point's time: it then takes the speed,
  // course, altitudes and satellites that it lacks from the point. The
  // caller holds the writer lock.
  bool Funde_Punto_Mismo_Tiempo(const TPuntVol& p);
  void Borra_Punto(int k, bool recalcular);
  void Borra_Primeros(int n);
  void Borra_Desde(int k);
  void Borra_Intervalo(const TIntervaloTrack& intervalo);
  int Inserta_Corte_Segmento(int n);
  // This track becomes a copy of the other's header and points a..b.
  void Copia(TVolGPS& src, int a, int b);
  void Inserta_Track(TVolGPS& src, int a, int b, bool al_final, bool invertida);
  bool Copia_Datos_de_Track(TVolGPS& src, bool con_altitudes);
  void Desplaza(double dx, double dy, double dz1, double dz2, const TDifTemps& dt);
  void Pon_Fecha(const TTemps& fecha);
  void Pon_Desfase_Horario(const TDifTemps& s);
  void Pon_Datos_Registrador(const char* nombre, const char* version, const char* serie, const char* piloto,
                             const char* codigo);
  // One recorder's firmware stamps its points 13 s late.
  void Resta_13_Segundos();
  void Crea_Resumen(const TTempsUTC& t0, const TDifTemps& d);
  void Cambia_Datum(int datum_origen, int datum_destino) override;
  void Vacia() override;
  TStringNomFitx Nombre_Fichero_Grabar() override;
  void Pasa_Estilo_a_Punto0();
  void Recoge_Estilo_de_Punto0();
  // Reverses the points; the start time stays and the steps follow reversed.
  void Invierte();
  int Num_Tramos() const;
  // For the section rebuild: the last outdoor section of the old list that
  // starts at `desde`, recomputed for the new range and number and taken out
  // of the list (the caller owns it), else a new one of this track.
  TTramoTrackTerra* Tramo_Terra_Para(TListaTtramosVol* antiguos, int desde, int hasta, int numero);

  TPuntosTrack Puntos;
  DString Titulo;
  DString Nombre_Piloto;
  DString Texto_J;
  TStringNomFitx Fichero_Icono;
  TStringNomFitx Fichero_Icono_3D;
  DString Texto_Extra;
  // Color: the line colour (of TTrackRutaBase), the next of the colour sequence.
  TDifTemps Desfase_Horario;
  bool Tiene_Desfase_Horario = false;
  DString Despegue;
  DString Aterrizaje;
  DString Segundo_Tripulante;
  DString Comentarios;
  DString Id_Registrador;
  DString Codigo_Aparato;
  DString Id_Registrador_2;
  DString Sensor_Presion;
  bool Firmado = false;
  bool Firma_Propia = false;
  bool Es_Curso = false;
  DString Tipo_Ala;
  DString Id_Ala;
  DString Id_Competicion;
  DString Clase_Competicion;
  double Masa = 0;
  double K_Aire = 0;
  bool Sin_Horas = false;
  bool Duracion_Nula = false;
  bool Marca_Hora = true;
  bool Solo_Resumen = false;
  TTempsUTC Hora_Guardada;
  TTempsUTC Hora_Primer_Anexado;
  TDifTemps Duracion_Guardada;
  DString IGC_Original;
  TDatosExtra_IGC Datos_IGC;
  // The polar element loaded from Polar on first use; owned.
  TElementoGPS* Polar_Cargada = nullptr;
  DString Polar;
  // The task route read from the IGC C records (a route element); owned.
  TTrackRutaBase* Ruta_Tarea = nullptr;
  DString Email;
  DString Id_Usuario;
  TCamposPuntVol Campos_Punto;
  // The track's sections; owned.
  TListaTtramosVol* Tramos = nullptr;
  DString Registro_G;
  int32_t Grosor = 2;
  double Grosor_Metros = -1.0;
  float Ascenso_Max_Guardado = 0;
  float Descenso_Max_Guardado = 0;
  int32_t Alt_Min_Guardada = 0;
  int32_t Alt_Max_Guardada = 0;
  double Distancia_Guardada = 0;
  int32_t Valor_Guardado_V4 = 0;
  float Energia_Guardada = -1.f;
  bool Distancias_Fijas = false;
  int32_t Numero_Vuelo_Aparato = 0;
  int32_t Estilo_Linea = 0;
  bool Fin_Leido = false;
  int32_t Indice_Garmin = -1;
  DString Nombre_Curso;
  // The projection of the points' cached projected positions; recalculation
  // empties it so that the next drawing projects them again.
  TProyeccion Proyeccion;
  int32_t Puntos_Proyectados = 0;  // points whose Pos_Proyectada is in Proyeccion
  TRectCoord Limites;

  // Statistics (Recalculate).
  double Intervalo_Medio = 0;
  double Paso_Medio = 0;
  double Distancia_2D = 0;
  double Distancia_3D = 0;
  double Velocidad_Max = 0;
  bool Hay_Alt_Baro = false;
  bool Hay_Alt_GPS = false;
  bool Se_Mueve = false;
  bool Hay_Alt_Suelo = false;
  float Alt_Min = 0;
  float Alt_Max = 0;
  double Vario_Max = 0;
  double Vario_Min = 0;
  bool Hay_Nombres_Punto = false;
  double Pendiente_Max = 0;
  double Pendiente_Min = 0;
  TDifTemps Tiempo_Parado;
  double Energia = 0;
  double Energia_Ascenso = 0;
  TDifTemps Tiempo_Ascenso;
  float RPM_Media = 0;
  float RPM_Max = 0;
  float Pulso_Medio = 0;
  float Pulso_Max = 0;

  bool Recalculo_Pendiente = true;
  int32_t Ozi_Tipo_Track = -1;
  int32_t Ozi_Estilo_Relleno = -1;
  uint32_t Ozi_Color_Relleno = 0xFFFFFF;
  bool Es_Track_Movil = false;
  TElementoGPS* Movil = nullptr;  // the mobile element this live track follows; not owned
  int32_t Ultimo_Pintado_Movil = -1;
  bool En_Descarga = false;
  TTempsUTC Hora_Ultimo_Anexado;
  int32_t Puntos_Descartados = 0;
  TIconVuelo Icono_Vuelo;
  void (*Al_Destruir)(void* datos) = nullptr;
  void* Datos_Al_Destruir = nullptr;

  // The next colour of the sequence of new tracks (never white).
  static TColorIG Asigna_Color_Nuevo();

  // ---- whole-track utilities (Vol_gps_utiles.cpp) ----
  // t becomes the part of this track inside the interval, named after it.
  bool Crea_Subtrack(TVolGPS& t, const TIntervaloTrack& intervalo);
  // A segment start after a pause of more than 10 minutes (not among the last two points).
  bool Tiene_Cortes() const;
  // Appends one new track per stretch between cuts; this track is not changed.
  void Divide_en_Cortes(VectorP<TVolGPS>& lista);
  bool Tiene_Extremos_Parados() { return Recorta_Extremos_Parados(true); }
  bool Recorta_Extremos_Parados(bool solo_comprobar);
  // The indices of points that cannot be right (ascending, no repeats).
  void Busca_Puntos_Erroneos(std::vector<int>& lista) const;
  void Borra_Puntos_Erroneos();
  // Aligns the other recording of the same trip in time; false when they do not match.
  bool Sincroniza_Con(TVolGPS& otro, bool aplicar);
  // The file name of a track downloaded from a device; sufijo may be null.
  void Asigna_Nombre_Automatico(int numero, const char* sufijo);

  // ---- sections (Vol_gps_tramos.cpp) ----
  // Flight edition: thermals and the glides between them over points a..b
  // (-1: the whole track).
  void Detecta_Termicas(int a, int b);
  // Deletes the points of the section that holds point i.
  void Borra_Tramo(int i);

  // ---- editing operations (Vol_gps_operaciones.cpp) ----
  // otro takes this track's header and points from indice on, which leave this one.
  bool Parte_en_Punto(int indice, TVolGPS& otro);
  // One segment; with mantiene_huecos a section start 100 m or more from the
  // point before it stays.
  void Une_Tramos(bool mantiene_huecos);
  void Asigna_Tiempos_Velocidad(const TTemps& inicio, double velocidad);
  // Fills missing positions and altitudes from their neighbours; the number of points.
  int Interpola_Huecos();
  bool Vincula_Video_a_Track(const char* video, const TTemps& inicio, const TDifTemps& duracion, DString& error);
  // Kilometres at point i counted from the nearest kilometre mark before it.
  double PK_Punto(int i);
  void Pon_PK(int i, double km);
  void Busca_Despegue();
  bool Primer_Punto_Valido(TPuntoCoord& coord) const;
  void Crea_Waypoints_Termicas(TBalizas& lista);
  // Takes the point over in time order; false, the point not taken, when the
  // track has no times or the point's time is not valid.
  bool Inserta_Punto_Tiempo(TPuntVol* p);

  // ---- element behaviour (Vol_gps_elemento.cpp) ----
  int Graba_Stream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  int LeeStream(TFicheroQOR& fichero, const char* formato, DString& error) override;
  bool Copia_En(int tipo, TElementoGPS* destino) override;
  void Lista_Hijos(VectorP<TElementoGPS>& lista) override;
  void Lista_Subelementos(VectorP<TElementoGPS>& lista) override;
  int Num_Hijos() override;
  bool Se_Puede_Grabar() override;
  bool Es_Formato_Exportacion(const char* nombre) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  int Opciones_Campo(int id, VectorP<TValCampo>& opciones) override;
  bool Tiene_Casilla_Visible() override { return true; }
  bool Contiene_Elemento(const TElementoGPS* elem) override;
  void Desmarca_Modificado_Subelementos() override;
  int Admite_Arrastre() override { return 2; }
  bool Acepta_Elemento(TElementoGPS* elem, bool soltando) override;
  // Takes over what it accepts (a dropped waypoint is deleted once it marks a point).
  int Anyade_Elemento(TElementoGPS* elem, int opciones) override;
  int Comandas_Portapapeles() override { return 15; }
  // flags bit 0: in a list of several, bit 1: the element alone.
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;
  bool Crea_Menu_Contextual_Punto(TVectorComandas& comandas, int flags, int punto);
  // Point marks in the view (screen positions of the last drawing).
  int Marca_Puntos_Pantalla(int n, const int* indices, IDC& dc);
  bool Selecciona_Puntos_Rectangulo(const TRectIG& rect, IDC& dc);
  void Invalida_Puntos_Pantalla();

 private:
  void Pinta_Ruta_Tarea(IDCcoord& dc);
  void Recalcula_Trabajo(bool completa);
  // Sets Recalculo_Pendiente and recalculates fully.
  void Recalcula_Ahora();
  // The tail of the deletions: mark, signature, recalculation.
  void Fin_Borrado();
  // Slope at i over the window from b to c.
  double Pendiente_Entre(int b, int i, int c) const;
};
