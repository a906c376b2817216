#pragma once
// Statistics of track pieces side by side: modeless over the pieces of the
// loaded tracks inside the viewer's selection interval (recomputed when the
// interval changes), or modal over tracks handed in; both export a web page.
#include <QDialog>

#include "Campos.h"
#include "Vectorq.h"

class QPushButton;
class TElementoGPS;
class TFrame_Lista_Propiedades;
class TVisor_Senderix;
class TVolGPS;

class TForm_Propiedades_Subtrack : public QDialog {
 public:
  explicit TForm_Propiedades_Subtrack(QWidget* padre = nullptr);
  ~TForm_Propiedades_Subtrack() override;

  // The one modeless window (null when there is none).
  static TForm_Propiedades_Subtrack* Instancia;

  void Muestra_Seleccion(TVisor_Senderix* visor);
  // Nothing without a viewer or while hidden.
  void Recalcula();
  // Modal; the tracks stay the caller's.
  void Muestra_Tracks(const VectorP<TVolGPS>& tracks);
  // The statistic rows of the table for these tracks.
  void Rellena(const VectorP<TVolGPS>& tracks);

  void BotImprimirClick();
  void BotExportarClick();

  const TCampos& Campos() const { return campos_; }
  const VectorP<TVolGPS>& Piezas() const { return piezas_; }

  TFrame_Lista_Propiedades* Frame_Lista_Propiedades1;
  QWidget* Panel1;
  QPushButton* BotCerrar;
  QPushButton* BotImprimir;
  QPushButton* BotExportar;

 private:
  void Pon_Textos();
  // The save dialog with that title; the export written, opened as asked.
  void Exporta(const char* titulo, bool abre_siempre);

  TCampos campos_;
  TVisor_Senderix* visor_ = nullptr;
  VectorP<TVolGPS> piezas_{20, 20, true};
  // Rellena keeps the tracks it was given for the table and the export.
  VectorP<TElementoGPS> mostrados_{20, 20, false};
};

// The part of the track inside the interval as a new track; null when the
// interval lies outside the track (or is empty).
TVolGPS* Pieza_Intervalo(TVolGPS& track, const struct TIntervaloTrack& intervalo);
