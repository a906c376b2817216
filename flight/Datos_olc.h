#pragma once
// An online-contest claim of one flight: pilot, glider and site texts, the
// times of take-off, start, finish and landing, the optimised route with the
// track point behind each waypoint, and its score under a rule set. It fills
// itself from a track, optimises, scores, writes the report, the claim form
// (a URL query) and the claim file (the form line, then the IGC file), and
// reads claim files back into a route.
//
// Rule sets: 0 "DHV, HG/PG OLC", 1 "Gliders OLC", 2 "French CFD".
#include <cstdint>

#include "Dstring.h"
#include "Nom_fitx.h"
#include "Temps.h"
#include "Vectorq.h"

class TElementoGPS;
class TMonitorProc;
class TRuta;
class TVolGPS;

class TDatosOLC {
 public:
  TDatosOLC();
  ~TDatosOLC();
  TDatosOLC(const TDatosOLC&) = delete;
  TDatosOLC& operator=(const TDatosOLC&) = delete;

  // Fills the claim from a track; the field source (null: the track) may
  // override the pilot names (fields 502, 503) and birth date (518). The
  // route is emptied, or takes the optimisation saved with the track.
  void Inicializa(TVolGPS* track, TRuta* ruta, TElementoGPS* fuente_campos);
  // Optimises for one route type, names the waypoints and scores.
  void Optimiza(int tipo, TMonitorProc* monitor);
  // Optimises for a rule set: set 0 tries types 0, 1, 2 and keeps the best
  // (ties go to type 2), the others type 3.
  void Optimiza_Reglas(int reglas, TMonitorProc* monitor);
  void Calcula_Puntos();
  // False when only the error text (or the void-track text) was given.
  bool Texto_Informe(DString& out);
  // The escaped claim form: one line.
  bool Texto_Formulario(DString& out);
  // The route and the claim's texts into the track (marked modified).
  void Guarda_En_Track(TVolGPS& track);
  // Reads a claim file's waypoints into Ruta_OLC; false with Texto_Error.
  bool Lee_OLC(const char* fichero, DString& error);
  // The rule set's name of the route type for progress displays.
  DString Nombre_Tipo_Ruta() const;
  // A course counts as not closed: under the French rules a gap over 3000 m,
  // otherwise a gap over [Tracks] Guilty_Triangle_Percent of the course.
  static bool Es_No_Cerrado(int reglas, double cierre, double ratio);
  // The class number of a class text (0 when neither table holds it).
  static int Numero_Clase(const char* texto);
  // Every byte but letters, digits, '=' and '&' as %XX; CR and LF dropped.
  static DString Codifica_URL(const char* texto);
  // The eight form pairs of waypoint n at a position in the configured datum.
  void Anyade_Baliza_Formulario(DString& out, int n, double longitud, double latitud) const;
  // Degrees, whole minutes and thousandths of |angle|, rounded once to the
  // thousandth of a minute.
  static void Divide_Angulo(double angulo, int& grados, int& minutos, int& milesimas);
  // The pilot name split into first names and surname.
  static void Divide_Nombre_Piloto(const char* nombre, DString& nombres, DString& apellido);

  DString Nombre_Piloto;
  DString Apellido_Piloto;
  TTemps Fecha_Nacimiento;
  DString Tipo_Ala;
  int32_t Dia_Vuelo = 0;
  DString Id_Competicion;
  int32_t Indice_Ala = 0;
  int32_t Planeador_Puro = 0;
  DString Clase_Competicion;
  TStringNomFitx Fichero_IGC;
  TTempsUTC Hora_Despegue;
  TTempsUTC Hora_Salida;
  TTempsUTC Hora_Llegada;
  TTempsUTC Hora_Aterrizaje;
  DString Despegue_OLC;
  DString Region_OLC;
  int32_t Tipo_Ruta = 0;
  int32_t Reglas = 0;
  int32_t Indices_Puntos[10];
  TRuta* Ruta_OLC = nullptr;     // not owned
  TVolGPS* Track_OLC = nullptr;  // not owned
  DString Texto_Error;
  double Distancia_Libre = 0;
  double Distancia_Puntuable = 0;
  double Puntos_OLC = 0;
  double Distancia_Cerrada = 0;
  double Distancia_Cierre = 0;
  double Ratio_Cierre = 0;
  Vector<double> Tramos_OLC{10, 10};
  bool No_Cerrado = false;
};

// Writes a claim file: the form line, then (with a track) CR LF and the
// track's IGC file, its kept bytes when it has them. False with a text.
bool Obten_String_OLC(TDatosOLC& datos, const char* fichero, DString& error);

namespace olc {
// The class tables: each row is the class number, a blank and the text.
extern const char* const Clases_Planeador[8];
extern const char* const Clases_Ala_Delta[6];
// The rule sets' names.
extern const char* const Nombres_Reglas[3];
// The built-in claim server of rule set 0.
inline constexpr const char* Nombre_Servidor_Defecto = "HG/PG International Flightclaim";
inline constexpr const char* Ruta_Servidor_Defecto = "/olc-cgi/2006/holc-i/olc?";
inline constexpr const char* Ruta_CFD = "/Competition/Parapente/Cfd_PP/cfd/cfd.php";
// The claim endpoint hosts ([OLC] Server_Url, CFD_Url of gps.ini); empty when
// not configured.
DString Servidor_OLC();
DString Servidor_CFD();
// The route reader of ".olc" files.
bool Lee_Ruta_OLC(TRuta& ruta, const DString& fichero, DString& error);
// The contest optimisation the user stored with a track: owned for the
// track, deleted when the track is; null when none.
TRuta* Ruta_Guardada(const TVolGPS& track);
// Gives the track a stored route (owned from now on; null drops the stored one).
void Pon_Ruta_Guardada(TVolGPS& track, TRuta* ruta);
}  // namespace olc
