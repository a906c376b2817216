#pragma once
// The contest claim dialog: pilot and glider data on one page, route type,
// region and take-off on the other, the claim servers, and buttons that send
// the claim (the server's address with the escaped claim, opened in the web
// browser) or save it as a claim file beside the flight's IGC file.
#include <QDialog>

#include <functional>
#include <string>

#include "Dstring.h"
#include "Vectorq.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TDatosOLC;
class TElementoGPS;
class TRuta;
class TVecRutas;
class TVolGPS;

// What the contest dialogs and frame need of the map viewer.
struct TVisorOLC {
  TVecRutas* Rutas = nullptr;  // the viewer's route set
  std::function<bool(const TElementoGPS*)> Contiene;
  std::function<void()> Redibuja;
  // Fits the map to a shown element (the optimised course).
  std::function<void(TElementoGPS*)> Encuadra;
};

struct TServidorOLC {
  DString Nombre;
  DString URL;  // the escaped claim is appended to it
  int32_t Tipo = 0;
};

class TListaServidoresOLC : public VectorP<TServidorOLC> {
 public:
  TListaServidoresOLC() : VectorP<TServidorOLC>(100, 100, true) {}
  // Rule set 0: the built-in server alone. Others: the servers of
  // olcservers.dat, when it opens (else the list stays as it is).
  void Carga(const TDatosOLC& datos);
  // One line of olcservers.dat: false unless it gives name, address, kind.
  static bool Lee_Linea(const std::string& linea, TServidorOLC& s);
};

// The region items of an olcregions.dat text ("DE - Germany").
std::vector<std::string> Lee_Regiones_OLC(const std::string& texto);

class TForm_OLC : public QDialog {
 public:
  explicit TForm_OLC(QWidget* padre = nullptr);
  ~TForm_OLC() override;

  // Prepares and shows the dialog modally; with optimiza it fills a claim
  // of its own route from the track and optimises once shown.
  void Muestra(const TVisorOLC& visor, TVolGPS* track, TDatosOLC* datos, bool optimiza);
  // The steps of a show without the modal run (tests show it themselves).
  void Prepara(const TVisorOLC& visor, TVolGPS* track, TDatosOLC* datos, bool optimiza);
  void Optimiza_Al_Mostrar();
  void Carga_Regiones();
  bool Lee_Datos();
  void Refresca_Descripcion();
  bool Guarda_IGC_Nombre_Corto();
  void ComboBoxTipoRuraChange();
  void BotEnviarClick();
  void BotGuardarDiscoClick();
  void FormClose();

  QPushButton* BotEnviar;
  QComboBox* ComboBoxServerOLC;
  QPushButton* BotGuardarDisco;
  QPushButton* BotCerrar;
  QTabWidget* PageControlOLC;
  QWidget* TabSheetDatos;
  QWidget* TabSheetRuta;
  QLabel *LabelNombre, *LabelApellido, *LabelFechaNacimiento, *LabelGliderType, *LabelCompetitionID, *LabelClass,
      *LabelIndex;
  QLineEdit *EditNombre, *EditApellido, *EditGliderType, *EditCompetitionID, *EditIndex;
  QComboBox* ComboBoxClass;
  QDateEdit* DateTimePickerBirth;
  QCheckBox* CheckBoxPureGlider;
  QLabel *LabelFecha, *LabelTipoRuta, *LabelRegion, *LabelDespegue, *LabelDescripcionRuta;
  QComboBox* ComboBoxTipoRura;
  QComboBox* ComboBoxRegion;
  QLineEdit* EditDespegue;
  QWidget* PanelNomIGC;
  QLabel* LabelNomIGC;
  QRadioButton *RadioButtonModificarTrack, *RadioButtonCrearnuevoTrack;

  TListaServidoresOLC* Servidores = nullptr;  // owned
  TDatosOLC* Datos = nullptr;                 // not owned
  TVolGPS* Track = nullptr;                   // not owned
  TRuta* Ruta_Propia;                         // owned unless handed to the viewer
  TVisorOLC Visor;
  bool Optimiza_Al_Mostrar_Flag = false;

  // How the dialog is run modally (tests answer in place of the user).
  static int (*Ejecuta)(QDialog& dialogo);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void done(int r) override;

 private:
  void Activa();
  bool cerrado_ = false;
  bool ruta_anyadida_ = false;  // the dialog put the claim's route in the viewer
};
