#pragma once
// One flight of the logbook without its track: when and where it started,
// how long it lasted, its figures, free texts and up to twenty sample points
// that let the map draw it. Made from a track, written to and read from the
// logbook database's row, shown and edited through the element's fields.
#include <memory>

#include "Dstring.h"
#include "Elemento_gps.h"
#include "Punt_coords.h"
#include "Punt_vol.h"
#include "Temps.h"
#include "Vectorq.h"
#include "Vol_gps.h"

class IDC_Senderix;
class TBasedatosLogbook;
class TItemXML;
namespace fbk {
class TEscritor;
class TLector;
}  // namespace fbk
struct TPointIG;

class TCabeceraVol : public TElementoGPS {
 public:
  explicit TCabeceraVol(TElementoGPS* padre);
  ~TCabeceraVol() override;

  // Derives the header from a track; id -1 keeps the flight id, a null
  // mobile identifier or take-off keeps the header's.
  void Asigna_Track(TVolGPS& track, int id, const char* movil, const TTemps* despegue);
  // The track's file name "FBK:" + logbook + "|" + id.
  void Nombra_Track(TVolGPS& track, const char* libro);
  // The track's and the flight's spans overlap (touching counts).
  bool Coincide_Con_Track(TVolGPS& track);
  int Fin_Datos() const { return Offset_Datos + Longitud_Datos; }
  void Marca_Sin_Track() { Manual = true; }
  // The flight's row of the database (found by flight id, else appended),
  // posted. Raises TErrorLogbook on database failures.
  void Graba_En_Base(TBasedatosLogbook& db);
  // From the flights table's current row.
  void Lee_De_Base(TBasedatosLogbook& db);
  // The flight's record of a flight book's index (version 3), and read in
  // the given version; false when the bytes ran out.
  void Graba_Indice_FBK(fbk::TEscritor& e);
  bool Lee_Indice_FBK(fbk::TLector& l, int version);
  // The flight as a logbook GPX trk node, and back (sample points, key
  // values; the other figures become 0).
  void Graba_GPX(TItemXML& trk) const;
  bool Lee_GPX(const TItemXML& trk, DString& error);
  // The sample points (at most twenty) from the track.
  void Asigna_Muestras(TVolGPS& track);
  // The first sample-count points as IGC fix records, each ending in CR LF.
  void Texto_Puntos(DString& texto);
  void Lee_Texto_Puntos(const char* texto);
  using TElementoGPS::Texto_Campos;
  // Each field's value text (CR and LF as blanks) followed by the separator.
  void Texto_Campos(DString& texto, const TCampos& campos, const char* separador);
  using TElementoGPS::Pinta;
  void Pinta(IDC_Senderix& dc, bool resaltado);
  bool Cerca_De_Punto(IDC_Senderix& dc, int tolerancia, const TPointIG& p);

  // Element operations.
  void Nombre(DString& texto) override;
  bool Retorna_Val_Campo_Global(int id, TValCampo& valor, bool mantiene_base, bool anade_unidad) override;
  bool Anyade_Limites(TRectCoord& rect) override;
  void Icono(int& indice, DString& fichero) override;
  void Retorna_Lista_Campos(TCampos& campos) override;
  bool Es_Campo_Editable(int id) override;
  bool Asigna_Val_Campo(int id, const TValCampo& valor) override;
  int Admite_Arrastre() override { return 2; }
  int Comandas_Portapapeles() override { return Track ? PORTAPAPELES_COPIA : 0; }
  bool Crea_Menu_Contextual(TVectorComandas& comandas, int flags) override;

  // The flight's track while it is shown on the map; null until then.
  std::unique_ptr<TVolGPS> Track;
  int Id_Vuelo = 0;
  int Offset_Datos = 0;
  int Longitud_Datos = 0;
  bool Tiene_Url = false;
  int Numero_Vuelo = 0;
  TTempsLocal Despegue;
  TDifTemps Duracion;
  TDifTemps Tiempo_Acumulado;
  TDifTemps Tiempo_Parado;
  DString Sitio;
  DString Comentario;
  int Desnivel_Desp_Att = 0;
  int Desnivel_Max_Min = 0;
  int Ascension_Acumulada = 0;
  int Ganancia_Maxima = 0;
  int Altura_Maxima = 0;
  int Altura_Minima = 0;
  double Vario_Max = 0;
  double Vario_Min = 0;
  double Distancia_Lineal = 0;
  double Distancia_Optimizada = 0;
  double Distancia_Total = 0;
  double Velocidad_Maxima = 0;
  double Velocidad_Media = 0;
  TPuntoCoord Punto_Despegue;
  DString Pasajero;
  int Num_Muestras = 0;
  // Only the first Num_Muestras count; more may be held.
  VectorP<TPuntVol> Muestras{10, 10, true};
  DString Piloto;
  DString Tipo_Ala;
  DString Id_Ala;
  TTempsLocal Fecha_Entrada;
  double Puntos_OLC = 0;
  bool Necesita_Revision = false;
  DString Id_Movil;
  DString Url_Servidor;
  DString Nombre_Corto;
  int Categoria = 0;
  bool Manual = false;
  // Its flight-book entry pointed outside the data: no track can be read.
  bool Datos_Ilegibles = false;
  // A flight-book header whose samples are still to be taken from its track.
  bool Muestras_Pendientes = false;
  // Added to the list but its track not stored yet: left out of the index.
  bool Sin_Guardar = false;
};
