/*
 * Offers four ways to align a second recording with a track before merging its data. Prepara must
 * come first: it stores both tracks and the mode, and tests whether synchronising is possible.
 * Each join button then makes a fresh copy of the second recording, aligns it where needed and
 * passes it to Une, which may ask about heights, merges and closes the dialog.
 */
#include "Unit_form_unir_tracks.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Plat_dialogs.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Vol_gps.h"
#include "Vol_gps_union.h"

using ui_textos::Q;

TForm_Unir_Tracks::TForm_Unir_Tracks(QWidget* padre) : QDialog(padre) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);
  LabelDescripcion = new QLabel(this);
  LabelDescripcion->setWordWrap(true);
  LabelDescripcion->setMinimumWidth(320);
  v->addWidget(LabelDescripcion);
  BotonUnirSincronizado = new QPushButton(this);
  BotonUnirInicio = new QPushButton(this);
  BotonUnirFinal = new QPushButton(this);
  BotonUnirTalCual = new QPushButton(this);
  BotCancel = new QPushButton(this);
  for (QPushButton* b : {BotonUnirSincronizado, BotonUnirInicio, BotonUnirFinal, BotonUnirTalCual}) {
    // Leaves Cancel as the only button Enter can trigger by default, so a join is not started by
    // accident.
    b->setAutoDefault(false);
    v->addWidget(b);
  }
  v->addSpacing(8);
  v->addWidget(BotCancel);
  connect(BotonUnirSincronizado, &QPushButton::clicked, this, [this] { BotonUnirSincronizadoClick(); });
  connect(BotonUnirInicio, &QPushButton::clicked, this, [this] { BotonUnirInicioClick(); });
  connect(BotonUnirFinal, &QPushButton::clicked, this, [this] { BotonUnirFinalClick(); });
  connect(BotonUnirTalCual, &QPushButton::clicked, this, [this] { BotonUnirTalCualClick(); });
  connect(BotCancel, &QPushButton::clicked, this, &QDialog::reject);
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Keeps pointers to both tracks without owning them, so they must outlive any click on the join
// buttons.
void TForm_Unir_Tracks::Prepara(TVolGPS& a, TVolGPS& b, int modo) {
  a_ = &a;
  b_ = &b;
  modo_ = modo;
  // Only tested: the other recording keeps its times.
  TVolGPS prueba(nullptr);
  Copia_Completa(b, prueba);
  const bool sincronizable = a.Sincroniza_Con(prueba, false);
  LabelDescripcion->setText(Q(Idioma_Vuelos.Texto(sincronizable ? 181 : 112)));
  BotonUnirSincronizado->setEnabled(sincronizable);
  BotonUnirSincronizado->setText(Q(Idioma_Vuelos.Texto(177)));
  BotonUnirInicio->setText(Q(Idioma_Vuelos.Texto(178)));
  BotonUnirFinal->setText(Q(Idioma_Vuelos.Texto(179)));
  BotonUnirTalCual->setText(Q(Idioma_Vuelos.Texto(180)));
  BotCancel->setText(ui_textos::Estandar(Idioma_Windows.Cancelar, "Cancel"));
  setWindowTitle(Q(Idioma_Vuelos.Texto(modo == Modo_Track ? 109 : 198)));
  adjustSize();
}

void TForm_Unir_Tracks::Une_Tracks(TVolGPS& a, TVolGPS& b, int modo) {
  Prepara(a, b, modo);
  exec();
}

void TForm_Unir_Tracks::Copia_Completa(TVolGPS& origen, TVolGPS& copia) { copia.Copia(origen, 0, 0xFFFFFF); }

void TForm_Unir_Tracks::BotonUnirSincronizadoClick() {
  if (!a_ || !b_) return;
  TVolGPS b(nullptr);
  Copia_Completa(*b_, b);
  // When synchronising fails nothing is merged and the dialog stays open for another choice.
  if (!a_->Sincroniza_Con(b, true)) return;
  Une(b);
}

void TForm_Unir_Tracks::BotonUnirInicioClick() { Une_Alineado(false); }

void TForm_Unir_Tracks::BotonUnirFinalClick() { Une_Alineado(true); }

void TForm_Unir_Tracks::Une_Alineado(bool al_final) {
  if (!a_ || !b_) return;
  // Aligned on the airborne parts: the ground before take-off and after
  // landing does not count.
  TVolGPS a_suelo(nullptr), b_suelo(nullptr), b(nullptr);
  Copia_Completa(*a_, a_suelo);
  Copia_Completa(*b_, b_suelo);
  Recorta_Suelo(a_suelo);
  Recorta_Suelo(b_suelo);
  // The trimmed copies only serve to measure the shift; this full copy, ground points included, is
  // what gets moved and merged.
  Copia_Completa(*b_, b);
  Desplaza_Tiempos(b, al_final ? a_suelo.Hora_Fin_UTC().Diferencia(b_suelo.Hora_Fin_UTC())
                               : a_suelo.Hora_Inicio_UTC().Diferencia(b_suelo.Hora_Inicio_UTC()));
  Une(b);
}

void TForm_Unir_Tracks::BotonUnirTalCualClick() {
  if (!a_ || !b_) return;
  TVolGPS b(nullptr);
  Copia_Completa(*b_, b);
  Une(b);
}

// Expects the copy already aligned. For a track, the heights flag is true without asking if the
// receiving one has none; otherwise Yes gives false and No gives true. A heart-rate file always
// gives false and no question.
void TForm_Unir_Tracks::Une(TVolGPS& b) {
  bool alturas = false;
  if (modo_ == Modo_Track) {
    alturas = true;
    if (Tiene_Alturas(*a_)) {
      const int r = plat::Message_Box(Idioma_Vuelos.Texto(118), Idioma_DorodEDE.Texto(1),
                                      plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
      // Leaves before the merge with the dialog still open, so another alignment can be tried.
      if (r == plat::IDCANCEL) return;
      alturas = r == plat::IDNO;
    }
  }
  Mezcla_Datos(*a_, b, alturas);
  plat::Message_Box(Idioma_Vuelos.Texto(94), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  accept();
}
