#pragma once
// The communications page of the options dialog: one GPS link or several at
// once. With one, the link-settings frame edits link 0 and apply keeps that
// link alone; with several, a list of up to eight links with buttons to add,
// edit and remove one, each change written to gps.ini at once. The fast
// Garmin switch is kept although its panel never shows.
#include <QWidget>

#include <functional>
#include <memory>

#include "Unit_form_opciones.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TFrame_Propiedades_Comm;
class TImageListIconos;
class TListBoxIconos;

class TFrame_Opciones_Comm : public QWidget, public TPaginaOpciones {
 public:
  static constexpr int Max_Puertos = 8;

  explicit TFrame_Opciones_Comm(QWidget* owner = nullptr);
  ~TFrame_Opciones_Comm() override;
  static void Registra();

  void Carga() override;
  void Aplica() override;
  void Titulo(DString& titulo) override;
  void Ayuda() override;

  // Shows the list (true) or the settings of link 0.
  void Cambia_Modo(bool varios);
  void Rellena_Lista();
  void RadioButtonUnsoloGPSClick();
  void RadioButtonMultiplesClick();
  void BotonAnyadirCommClick();
  void BotonPropCommClick();
  void BotonEliminarPuertoClick();
  bool Varios() const { return varios_; }
  // The link index of a list row (-1 none).
  int Puerto_Fila(int fila) const;

  // The modal dialog of one link: true when closed with OK (the link is then
  // stored and written). Tests replace it.
  static std::function<bool(QWidget* padre, int indice)> Edita_Puerto;

  QWidget* Panel2;
  QRadioButton* RadioButtonUnsoloGPS;
  QRadioButton* RadioButtonMultiples;
  QWidget* PanelCom1;
  TFrame_Propiedades_Comm* Frame_Propiedades_Comm1;
  QWidget* PanelComMuchos;
  QListWidget* ListBoxComm;
  QPushButton* BotonAnyadirComm;
  QPushButton* BotonPropComm;
  QPushButton* BotonEliminarPuerto;
  QWidget* Panel1;
  QCheckBox* CheckBoxUseFastGarmin;

 private:
  bool varios_ = false;
  bool cargado_ = false;
  std::unique_ptr<TImageListIconos> imagenes_;
  std::unique_ptr<TListBoxIconos> iconos_;
};
