/*
 * Shows the statistics of several tracks, or of the pieces cut from them, in one table and exports
 * that table as a web page. In the modeless use Muestra_Seleccion stores the viewer and calls
 * Recalcula, which cuts every loaded track with Pieza_Intervalo and passes the pieces to Rellena.
 * In the modal use Muestra_Tracks passes the caller's tracks straight to Rellena. Either way the
 * table works on mostrados_ and campos_, which hold what Rellena last put there.
 */
#include "Unit_form_propiedades_subtrack.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Idioma_gps.h"
#include "Plat_shell.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_lista_propiedades.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

TForm_Propiedades_Subtrack* TForm_Propiedades_Subtrack::Instancia = nullptr;

namespace {

// Menu texts mark their shortcut letter with an ampersand, which has no use in a window title:
// "&Data" gives "Data". Later ampersands stay, and null gives an empty string.
QString Sin_Primer_Ampersand(const char* t) {
  QString s = QString::fromUtf8(t ? t : "");
  const int i = s.indexOf('&');
  if (i >= 0) s.remove(i, 1);
  return s;
}

}  // namespace

TVolGPS* Pieza_Intervalo(TVolGPS& track, const TIntervaloTrack& intervalo) {
  const int n = track.Num_Puntos();
  if (n == 0 || intervalo.Vacio()) return nullptr;
  if (intervalo.Por_Distancia) {
    // Only the start is compared: with a last point at distance 10, an interval from 12 on has
    // nothing to cut.
    if (intervalo.Distancia_Desde > track.Ultimo_Punto().Distancia) return nullptr;
  } else {
    // The track's index search clamps to its ends: a track wholly before or
    // after the interval would give one of its end points.
    if (intervalo.Hasta.Menor(track.Punto(0).Hora) || intervalo.Desde.Mayor(track.Ultimo_Punto().Hora)) return nullptr;
  }
  auto* pieza = new TVolGPS(nullptr);
  // A cut can succeed and still hold no points; that counts as no piece as well. A piece that is
  // returned belongs to the caller.
  if (!track.Crea_Subtrack(*pieza, intervalo) || pieza->Num_Puntos() == 0) {
    delete pieza;
    return nullptr;
  }
  return pieza;
}

TForm_Propiedades_Subtrack::TForm_Propiedades_Subtrack(QWidget* padre) : QDialog(padre) {
  auto* l = new QVBoxLayout(this);
  Frame_Lista_Propiedades1 = new TFrame_Lista_Propiedades(this);
  l->addWidget(Frame_Lista_Propiedades1, 1);
  Panel1 = new QWidget(this);
  auto* b = new QHBoxLayout(Panel1);
  b->setContentsMargins(0, 0, 0, 0);
  BotCerrar = new QPushButton(Panel1);
  BotImprimir = new QPushButton(Panel1);
  BotExportar = new QPushButton("Export", Panel1);
  b->addWidget(BotCerrar);
  b->addStretch(1);
  b->addWidget(BotImprimir);
  b->addWidget(BotExportar);
  l->addWidget(Panel1);
  connect(BotCerrar, &QPushButton::clicked, this, &QDialog::close);
  connect(BotImprimir, &QPushButton::clicked, this, [this] { BotImprimirClick(); });
  connect(BotExportar, &QPushButton::clicked, this, [this] { BotExportarClick(); });
  resize(560, 520);
  Aplica_Fuente_Form(this, nullptr, 0);
}

TForm_Propiedades_Subtrack::~TForm_Propiedades_Subtrack() {
  // Another window of this class, such as a modal one, must not clear the pointer to the modeless
  // one when it goes.
  if (Instancia == this) Instancia = nullptr;
}

void TForm_Propiedades_Subtrack::Pon_Textos() {
  setWindowTitle(Sin_Primer_Ampersand(Idioma_Menu.Texto(88)));
  BotCerrar->setText(ui_textos::Estandar(Idioma_Windows.Cerrar, "&Cerrar"));
  BotImprimir->setText(QString::fromUtf8(Idioma_Printer.Texto(6)));
  BotExportar->setText(QString::fromUtf8(Idioma_Menu.Texto(51)));
}

void TForm_Propiedades_Subtrack::Rellena(const VectorP<TVolGPS>& tracks) {
  campos_.Vacia();
  // This row appears only when there are several tracks to compare.
  if (tracks.Num_Elems() > 1) campos_.Anyade_Campo(133);
  for (int id : {109, 108, 104, 105, 200, 123, 201, 202, 203, 110, 111, 107, 112, 153, 119, 121, 122, 124, 186, 125,
                 126, 127})
    campos_.Anyade_Campo(id);
  // Without a configuration the edition counts as 0. Values other than 0 and 1 add no further
  // rows.
  const int edicion = config ? config->TipoPrograma.Valor() : 0;
  if (edicion == 0)
    for (int id : {209, 208}) campos_.Anyade_Campo(id);
  else if (edicion == 1)
    for (int id : {214, 158, 159, 213, 164}) campos_.Anyade_Campo(id);
  mostrados_.Vacia();
  // The list need not start at 0: with first index 1 and three elements, i runs over 1, 2 and 3.
  for (int i = tracks.Primer_Indice(); i < tracks.Primer_Indice() + tracks.Num_Elems(); ++i)
    if (tracks.Existe(i)) mostrados_.Inserta(const_cast<TVolGPS*>(&tracks.Elem_Const(i)));
  Frame_Lista_Propiedades1->Pon_Datos(&mostrados_, &campos_);
  Frame_Lista_Propiedades1->Rellena();
}

void TForm_Propiedades_Subtrack::Muestra_Seleccion(TVisor_Senderix* visor) {
  visor_ = visor;
  Pon_Textos();
  setModal(false);
  // Changing a window flag hides a window that is already visible, so this comes before show.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  // Recalcula does nothing while the window is hidden, so it has to follow show.
  Recalcula();
}

void TForm_Propiedades_Subtrack::Recalcula() {
  if (!visor_ || !isVisible()) return;
  // Until Rellena runs below, mostrados_ still lists the previous pieces, so nothing may use the
  // table in between.
  piezas_.Vacia();
  const TIntervaloTrack intervalo = visor_->Intervalo_Track();
  TVecVuelos& vuelos = visor_->Vuelos;
  for (int i = vuelos.Primer_Indice(); i < vuelos.Primer_Indice() + vuelos.Num_Tracks(); ++i) {
    if (!vuelos.Existe_Track(i)) continue;
    if (TVolGPS* pieza = Pieza_Intervalo(vuelos.Track(i), intervalo)) piezas_.Inserta(pieza);
  }
  Rellena(piezas_);
}

void TForm_Propiedades_Subtrack::Muestra_Tracks(const VectorP<TVolGPS>& tracks) {
  Pon_Textos();
  Rellena(tracks);
  exec();
}

void TForm_Propiedades_Subtrack::Exporta(const char* titulo, bool abre_siempre) {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR, titulo)) return;
  // With abre_siempre the file is opened even when the export reports failure; otherwise only a
  // written one is opened.
  const bool escrito = Frame_Lista_Propiedades1->Exporta_Web(nombre.Texto());
  if (escrito || abre_siempre) plat::Shell_Open(nombre.Texto());
}

void TForm_Propiedades_Subtrack::BotImprimirClick() { Exporta(Idioma_Menu.Texto(51), true); }

void TForm_Propiedades_Subtrack::BotExportarClick() { Exporta("Export to file...", false); }
