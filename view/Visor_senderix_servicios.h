#pragma once
// What the viewer's further services (sub-maps and sub-DEMs, maps for the
// pocket device, batch map conversion, road recording, device sending,
// e-mail, polygons taken from indexed shapefiles) ask of subsystems that
// live above the viewer or do not exist on every build: the vector maps,
// the two-choice question of the interface, the system mail and the
// live-position sender of the internet services. Each is a hook the owning
// subsystem installs at start-up; without it the service answers a clear
// message (or, for the shapefile polygon, finds nothing). The e-mail has a
// default: xdg-email with the file attached.
//
// The operations themselves are members of the document (TDatos_Senderix)
// and of the common core (TVisor_Senderix_Comun), declared in their headers;
// they are built in Visor_senderix_submapas.cpp, Visor_senderix_conversion.cpp
// and Visor_senderix_servicios.cpp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dstring.h"
#include "Rect_coord.h"
#include "Vectores.h"
#include "Vectorq.h"

class TCjtoPolilineasCoords;
class TElementoGPS;
class TMapa;
class TMapaVectorialInterfaz;
class TMonitorProc;
class TPolilineaCoords;
class TProyeccion;
class TVolGPS;

namespace visor_senderix {

// The text a service shows when the vector maps are missing.
inline constexpr char kSin_Mapas_Vectoriales[] = "Vector maps are not available in this version";
// The subject of the files sent by e-mail.
inline constexpr char kAsunto_Email[] = "Senderix Files";

// What the services need of the vector maps. Every member may be empty.
struct TServiciosVectoriales {
  // Reads the shapes of a shapefile that the filter keeps ("inpoint=x,y;")
  // into the set, in file order, in that projection and datum; each keeps
  // its table row (record numbers from 1). False with a text.
  std::function<bool(const char* fichero, const TProyeccion& proyeccion, int datum, const char* filtro,
                     TCjtoPolilineasCoords& destino, DString& error, TMonitorProc* monitor)>
      Lee_Shapefile;
  // The polylines of a vector map, in order (not owned).
  std::function<void(TMapaVectorialInterfaz& mapa, std::vector<TPolilineaCoords*>& lista)> Polilineas;
  // A new layer in the target for every layer of the source, attributes copied.
  std::function<void(TMapaVectorialInterfaz& origen, TMapaVectorialInterfaz& destino)> Copia_Capas;
  // Takes the polyline (owned when the answer is true); false with a text.
  std::function<bool(TMapaVectorialInterfaz& mapa, TPolilineaCoords* polilinea, DString& error)> Anyade_Polilinea;
  // The projection and the finishing operations after a copy.
  std::function<void(TMapaVectorialInterfaz& mapa, const TProyeccion& proyeccion)> Finaliza;
};
void Pon_Servicios_Vectoriales(TServiciosVectoriales servicios);
const TServiciosVectoriales& Servicios_Vectoriales();

// The question with one choice per item (radio buttons): the chosen index,
// -1 when cancelled. Installed by the program; without it a Yes/No/Cancel
// box stands in (Yes the first item, No the second).
using TPreguntaOpciones = std::function<int(const std::vector<std::string>& opciones, const char* pregunta,
                                            const char* titulo)>;
void Pon_Pregunta_Opciones(TPreguntaOpciones pregunta);
int Pregunta_Opciones(const std::vector<std::string>& opciones, const char* pregunta, const char* titulo);

// The save-all question over the modified elements (one row each, in order):
// the rows left unchecked leave the vector; false when cancelled. Installed
// by the program; without it each element is asked on its own.
using TPreguntaGuardarTodo = std::function<bool(VectorP<TElementoGPS>& elementos)>;
void Pon_Pregunta_Guardar_Todo(TPreguntaGuardarTodo pregunta);
TPreguntaGuardarTodo Pregunta_Guardar_Todo_Instalada();

// The displacement question: X and Y in metres and, shown on demand, an
// altitude, a barometric altitude and a time in seconds (prefija: the
// current values shown first). False when cancelled, or when the program
// installed none.
using TPreguntaDesplazamiento =
    std::function<bool(vector2D& xy, double& altura, double& altura_baro, double& tiempo, const char* titulo,
                       bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija)>;
void Pon_Pregunta_Desplazamiento(TPreguntaDesplazamiento pregunta);
bool Pregunta_Desplazamiento(vector2D& xy, double& altura, double& altura_baro, double& tiempo, const char* titulo,
                             bool ver_altura, bool ver_baro, bool ver_tiempo, bool prefija);

// The join-tracks dialog over track a with the other recording b (kind 1:
// another track, 2: a heart-rate file); it makes the join itself. False when
// the program installed none.
using TDialogoUnirTracks = std::function<void(TVolGPS& a, TVolGPS& b, int tipo)>;
void Pon_Dialogo_Unir_Tracks(TDialogoUnirTracks dialogo);
bool Dialogo_Unir_Tracks(TVolGPS& a, TVolGPS& b, int tipo);

// The track-times dialog: true when the track got new times; false when
// cancelled or when the program installed none.
using TDialogoTiemposTrack = std::function<bool(TVolGPS& track)>;
void Pon_Dialogo_Tiempos_Track(TDialogoTiemposTrack dialogo);
bool Dialogo_Tiempos_Track(TVolGPS& track);

// The moving map's ring dialogs: the fixed ring (fijo) or the variable
// rings; true when ended with OK (the dialog then stored the settings and
// switched the rings on). False when the program installed none.
using TDialogoAnillos = std::function<bool(bool fijo)>;
void Pon_Dialogo_Anillos(TDialogoAnillos dialogo);
bool Dialogo_Anillos(bool fijo);

// A message through the system mail: sender, recipient (empty: the mail
// program asks), subject, text and one attachment; false with a text.
using TEnviaEmail = std::function<bool(const char* remitente, const char* destinatario, const char* asunto,
                                       const char* texto, const char* adjunto, DString& error)>;
// Installs a sender (an empty one restores the default, xdg-email).
void Pon_Envia_Email(TEnviaEmail envia);
bool Envia_Email_MAPI(const char* remitente, const char* destinatario, const char* asunto, const char* texto,
                      const char* adjunto, DString& error);

// The process-wide live-position sender of the internet services, as the
// viewer sees it.
class TEnviadorPosicionesMLP {
 public:
  virtual ~TEnviadorPosicionesMLP() = default;
  virtual bool En_Marcha() = 0;
  // It stopped by itself (a failure).
  virtual bool Parado() = 0;
  virtual DString Texto_Error() = 0;
  virtual DString Texto_Estado() = 0;
};
// The sender while one exists (null otherwise), and how it is deleted and
// forgotten; the internet services install both.
struct TGestorEnvioMLP {
  std::function<TEnviadorPosicionesMLP*()> Enviador;
  std::function<void()> Borra;
};
void Pon_Gestor_Envio_MLP(TGestorEnvioMLP gestor);
const TGestorEnvioMLP& Gestor_Envio_MLP();

// A mobile's track from the logbook's flight of that file name; false when
// the logbook has none. The flight subsystem installs it.
using TLectorLibroVuelos = std::function<bool(const char* fichero, TVolGPS& track)>;
void Pon_Lector_Libro_Vuelos(TLectorLibroVuelos lector);

// The kilometre-point flag of road recording: set by command 267, cleared
// when a road has been handed to the vector map.
bool Modo_Puntos_Kilometricos();
void Pon_Modo_Puntos_Kilometricos(bool activo);

// The pieces of a polyline inside the rectangle (plain coordinates,
// longitude and latitude): the stretches between its crossings of the
// border, each with the crossing points; empty when no vertex or segment
// lies inside. The rings of an area are cut as lines.
void Recorta_Polilinea(const TPolilineaCoords& polilinea, const TRectCoord& rect,
                       std::vector<std::unique_ptr<TPolilineaCoords>>& piezas);

// The file goes in place of the target only when written whole: the writer
// gets a name in the target's folder with the target's extension, and the
// target is replaced when the writer answered true. False (the old file
// untouched) otherwise, with the writer's text, or the rename's.
bool Graba_Reemplazando(const char* destino, const std::function<bool(const char* temporal)>& escritor,
                        DString& error);

}  // namespace visor_senderix
