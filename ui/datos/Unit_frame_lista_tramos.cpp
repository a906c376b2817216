/*
 * Shows the segments of one track as rows of an element table and ties them to the viewer: a click
 * makes the segment the edited polyline, a zoom also sets the time interval, and the thermals can
 * go into the active waypoint list. Muestra takes the track, lays out the columns, then has
 * Rellena hand the segments to the inner table. Later actions go back from the current row to a
 * segment through Tramo_Actual, which first asks Track_Valido whether the viewer still holds the
 * track. The column choice is kept as text in config, and the table is rebuilt from that text.
 */
#include "Unit_frame_lista_tramos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "Balizas.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Rect_coord.h"
#include "Tramos_track.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_lista_elementos.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// A null text becomes an empty string; the bytes are read as UTF-8.
QString Texto_Qt_Tramos(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Field ids in column order, used when config gives no fields. The selectable ids below are these
// sixteen plus 202 and 203, so a default column the user removed can be picked again.
const int kCampos_Defecto_Tramos[] = {211, 210, 200, 201, 209, 108, 112, 127, 123, 212, 204, 205, 206, 207, 215, 216};
const int kCampos_Disponibles_Tramos[] = {211, 210, 200, 201, 202, 203, 209, 108, 112,
                                           127, 123, 212, 204, 205, 206, 207, 215, 216};

// Stores the fields as the text that Carga_Columnas reads back. Without config nothing is stored.
void Escribe_Campos_Tramos(const TCampos& campos) {
  if (!config) return;
  DString texto;
  campos.Escribe_Texto(texto);
  config->Campos_Lista_Tramos.Set_Valor(texto.Texto());
}

}  // namespace

TFrame_Lista_Tramos::TFrame_Lista_Tramos(QWidget* padre) : QWidget(padre) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  PanelNom = new QLabel(this);
  PanelNom->setAlignment(Qt::AlignCenter);
  PanelNom->setFrameShape(QFrame::Panel);
  l->addWidget(PanelNom);
  Frame_Lista_PropTramos = new TFrame_Lista_Elementos(this);
  l->addWidget(Frame_Lista_PropTramos, 1);
  PanelBotones = new QWidget(this);
  auto* b = new QHBoxLayout(PanelBotones);
  b->setContentsMargins(2, 2, 2, 2);
  BotZoomToIt = new QPushButton(PanelBotones);
  BotThermalsToWaypoints = new QPushButton(PanelBotones);
  ButtonSaveWeb = new QPushButton(PanelBotones);
  b->addWidget(BotZoomToIt);
  b->addWidget(BotThermalsToWaypoints);
  b->addWidget(ButtonSaveWeb);
  b->addStretch(1);
  l->addWidget(PanelBotones);
  PopupMenuTramos = new QMenu(this);
  PopupSeleccionarCampos = PopupMenuTramos->addAction(QString());
  PopupZoomToIt = PopupMenuTramos->addAction(QString());
  PopupSaveWEB = PopupMenuTramos->addAction(QString());
  PopupThermalsToWaypoints = PopupMenuTramos->addAction(QString());
  // Zoom, thermals and web page have both a button and a menu entry leading to one handler.
  // Muestra hides the button row when it shows the track's name, and the menu entries still work
  // then.
  connect(BotZoomToIt, &QPushButton::clicked, this, [this] { BotZoomToItClick(); });
  connect(PopupZoomToIt, &QAction::triggered, this, [this] { BotZoomToItClick(); });
  connect(BotThermalsToWaypoints, &QPushButton::clicked, this, [this] { BotThermalsToWaypointsClick(); });
  connect(PopupThermalsToWaypoints, &QAction::triggered, this, [this] { BotThermalsToWaypointsClick(); });
  connect(ButtonSaveWeb, &QPushButton::clicked, this, [this] { ButtonSaveWebClick(); });
  connect(PopupSaveWEB, &QAction::triggered, this, [this] { ButtonSaveWebClick(); });
  connect(PopupSeleccionarCampos, &QAction::triggered, this, [this] { PopupSeleccionarCamposClick(); });
  QTableView* grid = Frame_Lista_PropTramos->StringGrid;
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The table reports the position in viewport coordinates, so the viewport must map it; mapping
  // from the grid itself would shift the menu by the size of the headers.
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& p) { PopupMenuTramos->popup(grid->viewport()->mapToGlobal(p)); });
  Frame_Lista_PropTramos->OnClick = [this] { Frame_Lista_PropTramosStringGridClick(); };
  Frame_Lista_PropTramos->OnDblClick = [this] { BotZoomToItClick(); };
  // Columns moved or resized by the user are kept.
  Frame_Lista_PropTramos->OnColumnas = [this] { Escribe_Campos_Tramos(Frame_Lista_PropTramos->Campos); };
}

// Searches the viewer's tracks for the address, then compares the id of the track found there.
// track_ itself is not dereferenced, so the test also works after the track was closed. Without a
// viewer there is nothing to search, and a non-null track passes.
bool TFrame_Lista_Tramos::Track_Valido() const {
  if (!track_) return false;
  if (!visor_) return true;
  const TVecVuelos& v = visor_->Vuelos;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
    if (v.Existe_Track(i) && &v.Track(i) == track_ && v.Track(i).Id_Elemento() == id_track_) return true;
  return false;
}

void TFrame_Lista_Tramos::Muestra(TVolGPS* track, int punto_actual, TVisor_Senderix* visor, bool muestra_nombre) {
  visor_ = visor;
  track_ = track;
  id_track_ = track ? track->Id_Elemento() : 0;
  // The segments are calculated only when the track has none yet; a later showing uses the
  // existing ones.
  if (track_ && !track_->Tramos) track_->Calcula_Tramos();
  int indice = 0;
  if (track_ && track_->Tramos) {
    const TListaTtramosVol& tramos = *track_->Tramos;
    for (int i = tramos.Primer_Indice(); i < tramos.Primer_Indice() + tramos.Num_Elems(); ++i) {
      if (!tramos.Existe(i)) continue;
      const TTramoTrack& t = tramos.Elem_Const(i);
      // Both ends count as inside, and the break keeps the first match: with segments 0-40 and
      // 40-90, point 40 selects the first one.
      if (punto_actual >= t.Indice_Inicio && punto_actual <= t.Indice_Fin) {
        indice = i - tramos.Primer_Indice();
        break;
      }
    }
  }
  Carga_Columnas();
  Frame_Lista_PropTramos->StringGrid->verticalHeader()->setDefaultSectionSize(Alto_Fila);
  Frame_Lista_PropTramos->StringGrid->horizontalHeader()->setFixedHeight(Alto_Cabecera + 2);
  Rellena(indice);
  DString nombre;
  if (track_) track_->Nombre(nombre);
  PanelNom->setText(Texto_Qt_Tramos(nombre.Texto()));
  // The name and the button row exclude each other: showing one hides the other.
  PanelNom->setVisible(muestra_nombre);
  PanelBotones->setVisible(!muestra_nombre);
  // The captions are read at each showing, not in the constructor, and each menu entry copies its
  // button's text so the two stay equal.
  BotZoomToIt->setText(Texto_Qt_Tramos(Idioma_DorodEDE.Texto(78)));
  PopupZoomToIt->setText(BotZoomToIt->text());
  BotThermalsToWaypoints->setText(Texto_Qt_Tramos(Idioma_Vuelos.Texto(192)));
  PopupThermalsToWaypoints->setText(BotThermalsToWaypoints->text());
  ButtonSaveWeb->setText(Texto_Qt_Tramos(Idioma_Menu.Texto(51)));
  PopupSaveWEB->setText(ButtonSaveWeb->text());
  PopupSeleccionarCampos->setText(Texto_Qt_Tramos(Idioma_Vuelos.Texto(43)));
}

void TFrame_Lista_Tramos::Carga_Columnas() {
  TCampos& campos = Frame_Lista_PropTramos->Campos;
  // The inner table keeps this list between calls, so the old fields must go first; otherwise the
  // empty test below could not tell that config gave nothing.
  campos.Vacia();
  if (config) campos.Lee_Texto(config->Campos_Lista_Tramos.Copia().Texto());
  if (campos.Num_Elems() == 0) {
    for (int id : kCampos_Defecto_Tramos) campos.Anyade_Campo(id);
    Escribe_Campos_Tramos(campos);
  }
  Frame_Lista_PropTramos->Configura();
  Frame_Lista_PropTramos->Pon_Cabecera();
}

// Here indice is an offset from Primer_Indice, as Muestra computes it, and gaps count too: with
// Primer_Indice 1, indice 2 means element 3 even when element 2 is missing. If no segment has that
// offset, elegido stays null.
void TFrame_Lista_Tramos::Rellena(int indice) {
  VectorP<TElementoGPS>& elementos = Frame_Lista_PropTramos->Elementos;
  // Emptied before the track is tested, so a closed track leaves an empty table and no rows that
  // point at its segments.
  elementos.Vacia();
  TElementoGPS* elegido = nullptr;
  if (Track_Valido() && track_->Tramos) {
    TListaTtramosVol& tramos = *track_->Tramos;
    for (int i = tramos.Primer_Indice(); i < tramos.Primer_Indice() + tramos.Num_Elems(); ++i) {
      if (!tramos.Existe(i)) continue;
      if (i - tramos.Primer_Indice() == indice) elegido = &tramos.Elem(i);
      elementos.Inserta(&tramos.Elem(i));
    }
  }
  Frame_Lista_PropTramos->Rellena(elegido);
}

// The row's element is compared by address with the segments the track holds now. A pointer left
// from an earlier set of segments matches none and gives null without being read.
TTramoTrack* TFrame_Lista_Tramos::Tramo_Actual() const {
  if (Frame_Lista_PropTramos->Num_Seleccionados() >= 2 || !Track_Valido() || !track_->Tramos) return nullptr;
  TElementoGPS* e = Frame_Lista_PropTramos->Elemento_Actual();
  if (!e) return nullptr;
  const TListaTtramosVol& tramos = *track_->Tramos;
  for (int i = tramos.Primer_Indice(); i < tramos.Primer_Indice() + tramos.Num_Elems(); ++i)
    if (tramos.Existe(i) && &tramos.Elem_Const(i) == e) return const_cast<TTramoTrack*>(&tramos.Elem_Const(i));
  return nullptr;
}

void TFrame_Lista_Tramos::Pinta_Seleccion(IDC_Senderix& dc) {
  if (TTramoTrack* t = Tramo_Actual()) t->Pinta_Recuadro(dc);
}

void TFrame_Lista_Tramos::Selecciona_Elemento(TElementoGPS* elemento) {
  Frame_Lista_PropTramos->Selecciona_Elemento(elemento);
}

void TFrame_Lista_Tramos::Frame_Lista_PropTramosStringGridClick() {
  TTramoTrack* t = Tramo_Actual();
  if (!t || !visor_) return;
  visor_->Set_Polilinea_Editada(t);
  visor_->Repinta(nullptr);
}

void TFrame_Lista_Tramos::BotZoomToItClick() {
  TTramoTrack* t = Tramo_Actual();
  if (!t || !visor_) return;
  TRectCoord r;
  t->Anyade_Limites(r);
  // A segment without a valid rectangle ends here, before the viewer's interval is touched.
  if (!r.Valido) return;
  // The interval needs both end points in the track. When one is missing, the interval stays as it
  // was and the map still zooms.
  if (t->Indice_Inicio >= 0 && t->Indice_Fin >= 0 && track_->Existe_Punto(t->Indice_Inicio) &&
      track_->Existe_Punto(t->Indice_Fin)) {
    // Starting from a fresh interval drops whatever the earlier one held besides its start and
    // end.
    visor_->Intervalo = TIntervaloTracks{};
    visor_->Intervalo.Inicio = track_->Punto(t->Indice_Inicio).Hora.Segundos();
    visor_->Intervalo.Fin = track_->Punto(t->Indice_Fin).Hora.Segundos();
    visor_->Cambio_Intervalo();
  }
  visor_->Zoom_a_Zona(r, Margen_Zoom);
}

bool TFrame_Lista_Tramos::Termicas_a_Balizas(TVisor_Senderix* visor, TVolGPS* track) {
  if (!visor || !track) return false;
  if (!track->Tramos) track->Calcula_Tramos();
  TBalizas& lista = visor->Balizas_Activas();
  if (lista.Num_Balizas() > 0) {
    const DString nombre = lista.Fichero.Nombre();
    const DString pregunta = Formatea_Idioma(Idioma_Balizas.Texto(33), nombre);
    // Yes keeps the waypoints and adds the thermals to them, No empties the list first, Cancel
    // leaves it alone. No is refused with a message when the list has unsaved changes.
    const int r = plat::Message_Box(pregunta.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (r == plat::IDCANCEL) return false;
    if (r == plat::IDNO) {
      if (lista.Esta_Modificado()) {
        plat::Message_Box(Idioma_Balizas.Texto(34), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
        return false;
      }
      lista.Vacia();
    }
  }
  // Tested again because the No branch may just have emptied the list. An empty list takes the
  // thermals' file name and the new flag; a list that kept its waypoints also keeps its own name.
  if (lista.Num_Balizas() == 0) {
    lista.Fichero = TStringNomFitx(Fichero_Termicas);
    lista.Pon_Flag(FLAG_ELEM_NUEVO, true);
  }
  if (track->Tramos) track->Tramos->Crea_Balizas_Termicas(lista);
  visor->Repinta(nullptr);
  plat::Message_Box(Idioma_Vuelos.Texto(193), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}

void TFrame_Lista_Tramos::BotThermalsToWaypointsClick() {
  // The static function reads the track at once, so it is called only while the viewer still holds
  // it.
  if (Track_Valido()) Termicas_a_Balizas(visor_, track_);
}

void TFrame_Lista_Tramos::ButtonSaveWebClick() { Frame_Lista_PropTramos->Exporta_Web(); }

void TFrame_Lista_Tramos::PopupSeleccionarCamposClick() {
  TCampos elegidos;
  if (config) elegidos.Lee_Texto(config->Campos_Lista_Tramos.Copia().Texto());
  TCampos disponibles;
  for (int id : kCampos_Disponibles_Tramos) disponibles.Anyade_Campo(id);
  TForm_Seleccion_Campos* f = Form_Seleccion_Campos ? Form_Seleccion_Campos : Crea_Form_Seleccion_Campos();
  if (!f->Selecciona(elegidos, disponibles, true)) return;
  // The choice reaches the table through config: it must be written before Carga_Columnas reads
  // it. An empty choice therefore brings the default columns back. The first row becomes current
  // afterwards.
  Escribe_Campos_Tramos(elegidos);
  Carga_Columnas();
  Rellena(0);
}
