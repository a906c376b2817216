#pragma once
// What the calibration wizard asks of the map viewer. The viewer lies above
// the maps, so the wizard reaches it through this interface: the program's
// viewer answers it (the main window installs it with the wizard), tests
// answer it with a viewer of their own over a drawing context.
class IDC_Senderix;
class TCjtoPolilineasCoords;
class TMapa;
struct TPuntoCoord;

class TVisorCalibracion {
 public:
  virtual ~TVisorCalibracion() = default;
  // The view's drawing context (device rectangle, scale, plain-coordinates flag).
  virtual IDC_Senderix& Vista() = 0;
  // The viewer takes the maps' new transforms into its data (reference map, extents).
  virtual void Refresca_Datos_Mapas() = 0;
  // Redraws the view now; Refresca asks for a repaint and a refresh of the commands.
  virtual void Redibuja() = 0;
  virtual void Refresca() = 0;
  // The viewer's calibration mode (1: the view shows the calibration marks).
  virtual void Pon_Modo_Calibracion(int modo) = 0;
  // Polyline editing of the border: started on the set (a closed red line),
  // ended, and whether it runs.
  virtual void Edita_Borde(TCjtoPolilineasCoords* cjto) = 0;
  virtual void Termina_Edicion_Borde() = 0;
  virtual bool Editando_Borde() = 0;
  // The view centred on the device point, redrawn.
  virtual void Centra_En(double x, double y) = 0;
  // A waypoint picked by the user from the active list (configured datum);
  // false when cancelled or there is none.
  virtual bool Elige_Baliza(TPuntoCoord& c) = 0;
  // The map's save-as dialog for a map definition; false when cancelled or failed.
  virtual bool Guarda_Mapa_Como(TMapa& mapa) = 0;
  // The file goes into the map index.
  virtual void Anyade_Indice_Mapas(const char* fichero) = 0;
  // A refused click.
  virtual void Pitido() {}
};
