#pragma once
// The track editor: shows the edited track as one line in a polyline set of
// its own, lets the polyline editing tools work on that line and writes every
// change back into the track's points: moved vertices move their points,
// deleted vertices delete them, new vertices become new points whose times
// are spread by distance between their neighbours.
//
// Each vertex carries in its auxiliary value the number of the track point it
// came from (its entry in the editor's table plus one; 0 for a vertex the user
// added). Points are looked up by identity in the track, so a point deleted
// elsewhere is never written to. Points whose vertex goes are kept, whole,
// until the edit ends: when an undo brings the vertex back with its tag, the
// point itself goes back (time, segment break, instrument values), not a new
// one made from the vertex's coordinates.
//
// An edit drops the track's IGC original and signature, which no longer
// describe it; when undo steps bring every point back as it was, they come
// back too.
#include <cstdint>
#include <memory>
#include <vector>

#include "Cjto_polilineas.h"
#include "Elemento_gps.h"

class TPuntVol;
class TVolGPS;

class TEditTrack : public TElementoGPS {
 public:
  // Moves of this many metres or less leave the track as it was.
  static constexpr double Movimiento_Minimo = 4.0;
  // Vertex tags are exact up to this many points.
  static constexpr int Max_Puntos = 1 << 24;

  TEditTrack();
  ~TEditTrack() override;

  TCjtoPolilineasCoords Conjunto;
  TVolGPS* Track = nullptr;  // not owned

  // Builds the line of the track; the set to edit, or null when the track
  // has more points than tags can name.
  TCjtoPolilineasCoords* Edita_Track(TVolGPS* track);
  // Writes the line back; 0 without a track or a line.
  int Aplica_Cambios();
  void Termina_Edicion();
  // Ends the edit when the element is the edited track (it is being removed).
  bool Termina_Si_Es(const TElementoGPS* elemento);
  // Splits the track at the selected vertex: copies of the points from there
  // on go to the new track; editing goes on with the shortened one. The
  // line loses the vertices of the cut-off points, which are kept, so an
  // undo of an earlier step still gives them back whole; the cut's own undo
  // joins the new track back (Une_Track).
  TCjtoPolilineasCoords* Parte_Track(TVolGPS* nuevo);
  // Whether the last cut's first point continued the segment before it (the
  // cut-off track, alone, may forget it).
  uint8_t Continua_Corte = 1;
  // Writes the whole line back (writing only the selected range would drop
  // the points outside it).
  int Aplica_En_Seleccion();
  // Appends copies of the other track's points, whole, to the line and the
  // track (the undo of a cut: the cut-off part comes back with whatever was
  // done to it since); its first point continues the line's last one or
  // starts a segment as continua says. False without an edited track or
  // with itself.
  bool Une_Track(TVolGPS& otro, uint8_t continua);

  // Every change of the set arrives here: it is written into the track.
  void Marca_Modificado() override;

 private:
  // The points by tag, with their ids: an address freed and reused by a
  // new point never passes for the old one.
  struct TPuntoEditado {
    TPuntVol* Punto;
    uint64_t Id;
  };

  // The entry of a vertex tag, or null; its point may have been deleted.
  const TPuntoEditado* Punto_De_Etiqueta(float etiqueta) const;
  void Anota_Punto(TPuntVol& p);
  void Interpola_Tiempos(int a, int b);
  // The kept point of a vertex tag, taken out of the keeping; null when the
  // tag names none.
  TPuntVol* Recupera_Retirado(float etiqueta);
  bool Es_Retirado(float etiqueta) const;
  void Olvida_Retirados();

  // What the IGC signature was made over, as the edit found it.
  struct TValoresPunto {
    double Longitud, Latitud;
    float Altitud, Alt_GPS, Alt_Baro;
    double Segundos;
    uint8_t Continua;
  };
  static TValoresPunto Valores(const TPuntVol& p);
  void Guarda_Firma();
  // After a change: the IGC texts go, or come back when the points are the
  // ones the edit found.
  void Actualiza_Firma();

  std::vector<TPuntoEditado> puntos_;
  std::vector<TValoresPunto> originales_;
  bool con_firma_ = false;
  DString igc_original_, registro_g_, registro_a_;
  bool firmado_ = false, firma_propia_ = false;
  // Points taken out of the track during this edit (owned).
  std::vector<std::unique_ptr<TPuntVol>> retirados_;
  bool construyendo_ = false;
};
