#pragma once
// The settings of one device link (a port slot of [Com]): the port the
// receiver hangs on, its protocol and baud rate, the datum of its NMEA
// positions, the geoid and altitude corrections and the auxiliary ports.
// The frame edits the slot between Carga and Aplica; only the added port
// ([Com] "Num_Puerto_Extra") and the switched-off position sending are
// written at once. TForm_Propiedades_Comm shows it with OK and Cancel.
#include <QDialog>
#include <QWidget>

#include "Dstring.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TConfigPuerto;

class TFrame_Propiedades_Comm : public QWidget {
 public:
  explicit TFrame_Propiedades_Comm(QWidget* parent = nullptr);

  void Carga(int puerto_slot);
  // False when the choice is incomplete (no port, the other-port entry, no protocol).
  bool Guarda(TConfigPuerto& config);
  // Guarda into the frame's slot and writes every slot to gps.ini.
  bool Aplica();
  // One blank entry in each of the port, protocol and baud lists.
  void Vacia();
  void Habilita(bool habilitado);
  void Rellena_Puertos(QComboBox* lista, bool rellena, int puerto, bool con_ninguno);
  int Lee_Puerto(QComboBox* lista) const;
  // The frame's caption (the options page shows it).
  QString Titulo() const { return titulo_; }

  QLabel* LabelNomPort;
  QLabel* LabelNomProt;
  QLabel* LabelVelocidad;
  QLabel* LabelComentario;
  QComboBox* ComboBoxCOM;
  QComboBox* ComboBoxProt;
  QComboBox* ComboBoxBauds;
  QWidget* PanelExtras;
  QLabel* LabelDatumGPS;
  QComboBox* ComboBoxDatumGPS;
  QCheckBox* CheckBoxElipsoidal;
  QLabel* LabelDatumVertical;
  QLineEdit* EditDatumVertical;
  QWidget* PanelExtras2;
  QLabel* LabelPuertoInAux;
  QComboBox* ComboBoxComInAux;
  QLabel* LabelPuertoOutAux;
  QComboBox* ComboBoxComOutAux;

  void ComboBoxCOMChange();
  void ComboBoxProtChange();
  void ComboBoxDatumGPSChange();

 private:
  void Refresca_Baudios(bool cambio_protocolo);
  void Selecciona_Baudios(bool cambio_protocolo, int defecto);
  void Muestra_Opciones();
  class TProtocolo* Protocolo_Elegido() const;

  int puerto_slot_ = 0;
  DString texto_otro_puerto_;
  QString titulo_;
  bool en_cambio_com_ = false;
};

class TForm_Propiedades_Comm : public QDialog {
 public:
  explicit TForm_Propiedades_Comm(QWidget* parent = nullptr);
  // Shows the dialog for one slot; true when it closed with OK.
  bool Ejecuta(int puerto_slot);

  TFrame_Propiedades_Comm* Frame_Propiedades_Comm1;
  QPushButton* BotOk;
  QPushButton* BotCancel;

  void FormActivate();
  void BotOkClick();

 private:
  int puerto_slot_ = 0;
};
