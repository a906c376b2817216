#pragma once
// The dialog that edits one track point: position and altitude, UTC date and
// time, the course-point icon and comment, and the attached files.
#include <QDialog>

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TFrame_Contenedor;
class TFrame_Coordenadas;
class TPuntVol;
class TRelievesAltitud;
class TVolGPS;
class TVisor_Senderix;

class TForm_Edit_PuntTrack : public QDialog {
 public:
  // An altitude typed this close to the shown one is the same altitude
  // (the entry shows rounded values).
  static constexpr double Umbral_Altitud = 0.5;

  explicit TForm_Edit_PuntTrack(QWidget* padre = nullptr);

  // Modal; relieves (may be null) answer the altitude button. True when the
  // point changed.
  bool Edita(TPuntVol& punto, const TRelievesAltitud* relieves);

  void PickerFechaChange();
  void PickerHoraChange();
  void ComboBoxIconChange();
  void Rellena_Icono();
  // The typed position becomes the point's; false (the dialog stays) when it
  // cannot be read.
  bool FormClose();
  void done(int r) override;

  QTabWidget* PageControlTrackPoint;
  QWidget* TabSheetCoords;
  TFrame_Coordenadas* Frame_Coordenadas_Punt;
  QLabel* LabelTiempo;
  QDateEdit* PickerFecha;
  QTimeEdit* PickerHora;
  QLabel* LabelIcon;
  QComboBox* ComboBoxIcon;
  QLabel* LabelComment;
  QLineEdit* EditComment;
  QWidget* TabSheetContenedor;
  TFrame_Contenedor* Frame_Contenedor = nullptr;  // made on the first Edita
  QPushButton* BotCerrar;

 private:
  TPuntVol* punto_ = nullptr;
  bool cambiado_ = false;
  bool posicion_cambiada_ = false;
  bool rellenando_ = false;
  double altitud_inicial_ = 0;
  QString carpeta_iconos_;
};

// The point of the track in the dialog, from the 3D view or a table: asks
// about the signature first; the track is marked modified when the point
// changed.
bool Edita_Punto_Track(QWidget* padre, TVolGPS& track, int punto, TVisor_Senderix* visor);
