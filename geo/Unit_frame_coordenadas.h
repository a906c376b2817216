#pragma once
// The panel in which the user reads and types one position: two coordinate
// fields, the zone with its hemisphere, the altitude, the datum in which the
// position is shown and the coordinate system with, for degrees, the angle
// format. Positions go in and out in the caller's datum.
#include <QWidget>

#include <functional>

#include "Dstring.h"
#include "Punt_coords.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrame_Coordenada_Angular;
class TRelievesAltitud;

class TFrame_Coordenadas : public QWidget {
 public:
  // Option flags.
  static constexpr int Compacto = 1;          // no altitude and no datum; 115 pixels high
  static constexpr int Valores_Planos = 2;    // bare numbers: no conversion and no zone

  explicit TFrame_Coordenadas(QWidget* padre = nullptr);

  TFrame_Coordenada_Angular* Frame_Coordenada_X_o_lat;
  TFrame_Coordenada_Angular* Frame_Coordenada_Y_o_lon;
  QLabel* LabelAltura;
  QLineEdit* EditAltura;
  QLabel* LabelMetrosZ;
  QPushButton* ButtonAlts;
  QLabel* StZona;
  QLineEdit* EditZona;
  QComboBox* ComboBoxNS_UTM;
  QLabel* LabelDatum;
  QComboBox* ComboBoxDatums;
  QLabel* LabelSistema;
  QComboBox* ComboBoxSistema;
  QComboBox* ComboBoxGGMMSS;

  std::function<void()> OnCambioSistema;  // after the user changed the system
  std::function<void()> OnCambio;         // after the user changed a field

  // sistema -1: the configured system; datum -1: the configured datum. Default
  // letters ('N'/'S', 'E'/'W' or 0) preset the hemispheres of an empty position.
  void Inicializa(const TPuntoCoordProy& punto, int sistema, bool foco_altura, int datum, int opciones,
                  const char* zona_defecto, char letra_latitud, char letra_longitud);
  // Fills every control; the position is in the caller's datum.
  void Muestra_Punto(const TPuntoCoordProy& punto, int sistema, int datum_mostrado);
  // The typed position in the caller's datum; unchanged on false. Problems are
  // shown only when asked.
  bool Lee_Punto(TPuntoCoordProy& punto, bool errores);
  // The same as a geographic coordinate.
  bool Lee_Coord(TPuntoCoord& coord, bool errores);
  void Asigna_Relieves(const TRelievesAltitud* relieves);
  int Sistema() const { return sistema_; }
  int Datum_Mostrado() const { return datum_mostrado_; }
  int Datum_Llamador() const { return datum_llamador_; }
  // Metres; -1000 or below shows an empty field.
  void Muestra_Altura(double metros);
  bool Actualizando() const { return actualizando_; }
  // The controls stand at fixed places: a layout gives the frame the size
  // they were placed in, never less.
  QSize sizeHint() const override { return natural_; }
  QSize minimumSizeHint() const override { return natural_; }

  void EditZonaChange();
  void ComboBoxNS_UTMChange();
  void ButtonAltsClick();
  void ComboBoxSistemaChange();
  void ComboBoxGGMMSSChange();
  void ComboBoxDatumsChange();

 private:
  void Muestra_Zona();
  void Llena_Datums(int indice);
  // The typed position, or an empty one when it cannot be read.
  TPuntoCoordProy Punto_Actual();
  void Coloca_Controles();
  void Fija_Tamanyo();

  TPuntoCoordProy punto_;
  int datum_llamador_ = -1;
  int opciones_ = 0;
  bool foco_altura_ = false;
  DString zona_defecto_;
  char letra_latitud_ = 0;
  char letra_longitud_ = 0;
  int sistema_ = 1;
  int datum_mostrado_ = 0;
  const TRelievesAltitud* relieves_ = nullptr;
  bool usa_zona_ = false;
  bool con_hemisferio_ = false;
  bool actualizando_ = true;
  QSize natural_;
};
