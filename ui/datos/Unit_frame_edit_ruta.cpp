/*
 * Builds the side frame for editing one route and carries out its buttons. Activa binds route and
 * viewer; from then on the handlers fetch the route through Ruta(), which reads the viewer's
 * Ruta_Editada, so they do nothing once the viewer holds none. Waypoint edits share one path: take
 * the table's current row, change the route, mark it modified, refill the table, repaint the
 * viewer and set the row again. Since the table's row also drives the viewer's active point,
 * Rellenando and g_seleccionando keep programmed row changes from being taken for the user's.
 * FrameResize turns the layout with the frame's proportions.
 */
#include "Unit_frame_edit_ruta.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <charconv>
#include <memory>
#include <string>

#include "Alternativas_ruta.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Deshacer.h"
#include "Elemento_io.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Ruta.h"
#include "Unit_form_fuente.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_form_seleccion_baliza.h"
#include "Unit_form_textos.h"
#include "Unit_frame_boton_color.h"
#include "Unit_frame_tabla_rutas.h"
#include "Visor_senderix.h"

using ui_textos::Q;

namespace {

// Process-wide re-entry guards of the activation and of the row selection.
bool g_activando = false;
bool g_seleccionando = false;

// Raises a flag for the length of a scope, exceptions included. The destructor clears the flag
// instead of restoring its old value, so the caller must test it first and build the guard only
// when it is down; a nested guard on the same flag would lower it too early.
class Guarda {
 public:
  explicit Guarda(bool& b) : b_(b) { b_ = true; }
  ~Guarda() { b_ = false; }

 private:
  bool& b_;
};

// The whole text as a decimal integer; 0 for anything else.
int Entero_Texto(const char* t) {
  const std::string s(t ? t : "");
  int v = 0;
  const char* fin = s.data() + s.size();
  // from_chars takes no leading blank or plus sign, and the test on the end refuses a tail: "12"
  // gives 12, while "12a", " 12", an empty text and a number too large for int give 0.
  auto r = std::from_chars(s.data(), fin, v);
  return (r.ec == std::errc() && r.ptr == fin) ? v : 0;
}

}  // namespace

TFrame_Edit_Ruta::TFrame_Edit_Ruta(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Edit_Ruta");
  // Starts horizontal to agree with vertical_ being false, so FrameResize changes nothing until
  // the frame is taller than wide.
  disposicion_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  disposicion_->setContentsMargins(0, 0, 0, 0);
  disposicion_->setSpacing(0);

  PanelIzquierda = new QSplitter(Qt::Horizontal, this);
  PanelIzquierda->setObjectName("PanelIzquierda");
  Frame_Tabla_Rutas1 = new TFrame_Tabla_Rutas(PanelIzquierda);
  Frame_Tabla_Rutas1->resize(Ancho_Tabla, Frame_Tabla_Rutas1->height());
  PanelGraficas = new QWidget(PanelIzquierda);
  PanelGraficas->setObjectName("PanelGraficas");
  PanelIzquierda->addWidget(Frame_Tabla_Rutas1);
  PanelIzquierda->addWidget(PanelGraficas);
  PanelIzquierda->setSizes({Ancho_Tabla, 100});

  PanelDerecho = new QWidget(this);
  PanelDerecho->setObjectName("PanelDerecho");
  PanelDerecho->setFixedWidth(Ancho_Panel_Derecho);
  auto* botones = new QVBoxLayout(PanelDerecho);
  botones->setContentsMargins(4, 4, 4, 4);
  auto boton = [this, botones](const char* nombre) {
    auto* b = new QPushButton(PanelDerecho);
    b->setObjectName(nombre);
    botones->addWidget(b);
    return b;
  };
  BotonBalizaLista = boton("BotonBalizaLista");
  BotonBalizaNueva = boton("BotonBalizaNueva");
  BotonModificar = boton("BotonModificar");
  BotonSacarBaliza = boton("BotonSacarBaliza");
  BotGuardar = boton("BotGuardar");
  BotGuardarComo = boton("BotGuardarComo");
  Frame_Boton_Color1 = new TFrame_Boton_Color(PanelDerecho);
  Frame_Boton_Color1->setObjectName("Frame_Boton_Color1");
  botones->addWidget(Frame_Boton_Color1);
  BotEspesor = boton("BotEspesor");
  botones->addStretch(1);

  disposicion_->addWidget(PanelIzquierda, 1);
  disposicion_->addWidget(PanelDerecho);

  connect(BotonBalizaLista, &QPushButton::clicked, this, [this] { BotonBalizaListaClick(); });
  connect(BotonBalizaNueva, &QPushButton::clicked, this, [this] { BotonBalizaNuevaClick(); });
  connect(BotonModificar, &QPushButton::clicked, this, [this] { BotonModificarClick(); });
  connect(BotonSacarBaliza, &QPushButton::clicked, this, [this] { BotonSacarBalizaClick(); });
  connect(BotGuardar, &QPushButton::clicked, this, [this] { BotGuardarClick(); });
  connect(BotGuardarComo, &QPushButton::clicked, this, [this] { BotGuardarComoClick(); });
  // After the button's own click (its colour menu), connected before this one.
  connect(Frame_Boton_Color1->BotColor, &QPushButton::clicked, this, [this] { Frame_Boton_Color1BotColorClick(); });
  connect(BotEspesor, &QPushButton::clicked, this, [this] { BotEspesorClick(); });
  connect(Frame_Tabla_Rutas1->StringGridRuta, &QAbstractItemView::doubleClicked, this,
          [this] { BotonModificarClick(); });
  // The model counts rows from 0 and the handler from 1, hence the + 1. The connection belongs to
  // the selection model the table has now; a later setModel on the table would bring another one
  // without it.
  connect(Frame_Tabla_Rutas1->StringGridRuta->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& actual) { Frame_Tabla_Rutas1StringGridRutaSelectCell(actual.row() + 1); });
  Frame_Tabla_Rutas1->Fuente_Ruta = [this] { return Ruta(); };
  // The arrows: the table's own move, then this frame's repaint.
  Frame_Tabla_Rutas1->OnMovido = [this](bool subir) {
    if (subir)
      Frame_Tabla_Rutas1BotSubirClick();
    else
      Frame_Tabla_Rutas1BotBajarClick();
  };
  Aplica_Fuente_Form(this, nullptr, 0);
}

TFrame_Edit_Ruta::~TFrame_Edit_Ruta() = default;

// Read from the viewer at each call and not cached, so a handler can ask again after a modal
// window and get null if the route has gone.
TRuta* TFrame_Edit_Ruta::Ruta() const { return visor_ ? visor_->Ruta_Editada : nullptr; }

void TFrame_Edit_Ruta::Activa(TRuta* ruta, TVisor_Senderix* visor, int indice) {
  // The flag is shared by the whole process, so an activation that arrives while another is still
  // running is dropped, whichever frame it is for.
  if (g_activando) return;
  Guarda guarda(g_activando);
  try {
    visor_ = visor;
    // Ruta() reads this field, so it is set before the table and the layout are refreshed. Without
    // a viewer Ruta() stays null even when a route was passed.
    if (visor_) visor_->Ruta_Editada = ruta;
    id_ruta_ = ruta ? ruta->Id_Elemento() : 0;
    // While this is set the select handler returns at once, so filling the table and placing its
    // row cannot move the viewer's active point.
    Frame_Tabla_Rutas1->Rellenando = true;
    Frame_Tabla_Rutas1->Muestra(ruta);
    Frame_Tabla_Rutas1->Pon_Fila(indice);
    BotonBalizaLista->setText(Q(Idioma_Rutas.Texto(6)));
    BotonBalizaNueva->setText(Q(Idioma_Competicion.Texto(20)));
    BotonSacarBaliza->setText(Q(Idioma_Rutas.Texto(11)));
    BotonModificar->setText(Q(Idioma_Rutas.Texto(12)));
    BotGuardar->setText(Q(Idioma_DorodEDE.Texto(9)));
    BotGuardarComo->setText(Q(Idioma_DorodEDE.Texto(10)));
    BotEspesor->setText(Q(Idioma_DorodEDE.Texto(108)));
    Frame_Boton_Color1->Inicializa(ruta ? ruta->Color.valor : 0, false, Idioma_Vuelos.Texto(22), false);
    Frame_Boton_Color1->OnCambio = [this](TFrame_Boton_Color*) { Cambio_Color(); };
    FrameResize();
    Frame_Tabla_Rutas1->Rellenando = false;
    Refresca_Perfil();
  } catch (...) {
    // An exception jumps over the normal reset; left set, the flag would make the frame ignore row
    // selection from then on.
    Frame_Tabla_Rutas1->Rellenando = false;
    plat::Message_Box(Idioma_Windows.Texto(66), Idioma_DorodEDE.Texto(1),
                      plat::MB_OK | plat::MB_ICONERROR);
  }
}

void TFrame_Edit_Ruta::Refresca(int indice) {
  TRuta* ruta = Ruta();
  if (!ruta) return;
  ruta->Marca_Modificado();
  Frame_Tabla_Rutas1->Rellena();
  if (visor_) visor_->Repinta(nullptr);
  // Comes after the refill, so that the index is looked up among the new rows.
  Frame_Tabla_Rutas1->Pon_Fila(indice);
}

void TFrame_Edit_Ruta::Refresca_Perfil() {
  // The profile graph of older graphs is not part of this frame yet: the
  // panel stays empty and nothing is computed for it.
}

// With 5 waypoints and no current row the answer is 5; without a route it is 0.
int TFrame_Edit_Ruta::Posicion_Insercion() const {
  const int i = Frame_Tabla_Rutas1->Indice_Actual();
  TRuta* ruta = Ruta();
  return i >= 0 ? i : (ruta ? ruta->Num_Balizas() : 0);
}

void TFrame_Edit_Ruta::BotonBalizaListaClick() {
  TRuta* ruta = Ruta();
  if (!ruta || !visor_) return;
  TBalizas& activas = visor_->Balizas_Activas();
  if (activas.Num_Balizas() == 0) {
    plat::Message_Box(Idioma_Balizas.Texto(9), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
    return;
  }
  // Taken before the chooser opens, so the place is that of the row current at the click.
  int p = Posicion_Insercion();
  TBalizas elegidas(nullptr);
  if (!Form_Seleccion_Baliza().Selecciona_Varias(&elegidas, &activas, false)) return;
  // The route may have gone while the chooser was open.
  ruta = Ruta();
  if (!ruta) return;
  for (int i = 0; i < elegidas.Num_Balizas(); ++i) {
    if (!elegidas.Existe_Baliza(i)) continue;
    // The route is given a copy of its own, because elegidas is local and ends with this click.
    auto* b = new TBaliza(nullptr);
    b->Copia(elegidas.Baliza(i));
    ruta->Inserta_Baliza(b, p, true);
    Refresca(p + 1);
    // Advances just for waypoints really inserted, which keeps their order and closes gaps: from p
    // = 2, with slots 0 and 2 filled and slot 1 missing, the copies go to 2 and 3.
    ++p;
  }
}

void TFrame_Edit_Ruta::BotonBalizaNuevaClick() {
  TRuta* ruta = Ruta();
  if (!ruta) return;
  const int p = Posicion_Insercion();
  // The pointer owns the waypoint while the window is open, so a cancel or a vanished route frees
  // it; release() hands it over at the insertion.
  auto nueva = std::make_unique<TBaliza>(nullptr);
  if (!OnPropiedadesModal || !OnPropiedadesModal(nueva.get(), Idioma_Balizas.Texto(4))) return;
  ruta = Ruta();
  if (!ruta) return;
  ruta->Inserta_Baliza(nueva.release(), p, true);
  Refresca(p);
}

void TFrame_Edit_Ruta::BotonModificarClick() {
  TRuta* ruta = Ruta();
  const int i = Frame_Tabla_Rutas1->Indice_Actual();
  if (!ruta || i < 0 || !ruta->Existe_Baliza(i)) return;
  // The window works on the route's own waypoint, not on a copy, so nothing has to be written back
  // after it is confirmed.
  if (!OnPropiedadesModal || !OnPropiedadesModal(&ruta->Elem(i), Idioma_Balizas.Texto(7))) return;
  Refresca_Perfil();
  Refresca(i);
}

void TFrame_Edit_Ruta::BotonSacarBalizaClick() {
  TRuta* ruta = Ruta();
  const int i = Frame_Tabla_Rutas1->Indice_Actual();
  if (!ruta || !visor_ || i < 0 || !ruta->Existe_Baliza(i)) return;
  // Noted while the route still has the waypoint; after the removal there would be nothing left to
  // record it from.
  visor_->Undo_Elementos.Anota_Edicion(ruta, UNDO_CAMBIADO);
  ruta->Borra_Baliza(i);
  // The waypoint before the removed one becomes active: removing 3 gives 2, removing 0 gives -1,
  // none. Set before the repaint so that the view is drawn with it.
  visor_->Punto_Activo = i - 1;
  if (!ruta->Existe_Baliza(i - 1) && visor_->Alternativas) {
    visor_->Alternativas->Borra_Todas();
    visor_->Muestra_Alternativas();
  }
  visor_->Repinta(nullptr);
  ruta->Marca_Modificado();
  Frame_Tabla_Rutas1->Rellena();
  Frame_Tabla_Rutas1->Pon_Fila(i - 1);
  // Set again because refilling the table and moving its row can run the select handler, which
  // writes this same field.
  visor_->Punto_Activo = i - 1;
  Refresca_Perfil();
}

void TFrame_Edit_Ruta::BotGuardarClick() {
  if (TRuta* ruta = Ruta()) TElementoIO::Global().Guarda(*ruta);
}

void TFrame_Edit_Ruta::BotGuardarComoClick() {
  if (TRuta* ruta = Ruta()) TElementoIO::Global().Guarda_Como(*ruta);
}

void TFrame_Edit_Ruta::Frame_Boton_Color1BotColorClick() {
  TRuta* ruta = Ruta();
  if (!ruta) return;
  // Qt runs slots in the order they were connected, so the colour is read after the button's own
  // click handler has returned.
  ruta->Color = TColorIG(Frame_Boton_Color1->Color());
  ruta->Marca_Modificado();
  if (visor_) visor_->Repinta(nullptr);
}

void TFrame_Edit_Ruta::Cambio_Color() {
  TRuta* ruta = Ruta();
  if (!ruta) return;
  ruta->Asigna_Color(TColorIG(Frame_Boton_Color1->Color()));
  ruta->Marca_Modificado();
  if (visor_) visor_->Repinta(nullptr);
  Refresca_Perfil();
}

void TFrame_Edit_Ruta::BotEspesorClick() {
  TRuta* ruta = Ruta();
  if (!ruta) return;
  DString texto(std::to_string(ruta->Ancho).c_str());
  if (!Pregunta_Texto(Idioma_DorodEDE.Texto(108), Idioma_DorodEDE.Texto(1), texto, this)) return;
  int ancho = Entero_Texto(texto.Texto());
  // The width stays within 1 to 10: "25" becomes 10, and text that is no number reads as 0 and
  // becomes 1.
  if (ancho < 1) ancho = 1;
  if (ancho > 10) ancho = 10;
  ruta->Ancho = ancho;
  if (visor_) visor_->Repinta(nullptr);
}

void TFrame_Edit_Ruta::Frame_Tabla_Rutas1StringGridRutaSelectCell(int fila) {
  if (Frame_Tabla_Rutas1->Rellenando || g_seleccionando) return;
  Guarda guarda(g_seleccionando);
  TRuta* ruta = Ruta();
  const int i = fila - 1;
  if (!ruta || !visor_ || i < 0 || i >= ruta->Num_Balizas()) return;
  // The viewer is touched just when this route is its active element and the point differs, which
  // spares a repaint when the row merely follows the viewer.
  if (visor_->Activo() == ruta && visor_->Punto_Activo != i) {
    visor_->Punto_Activo = i;
    visor_->Repinta(nullptr);
  }
}

void TFrame_Edit_Ruta::Frame_Tabla_Rutas1BotSubirClick() {
  if (visor_) visor_->Repinta(nullptr);
}

void TFrame_Edit_Ruta::Frame_Tabla_Rutas1BotBajarClick() {
  if (visor_) visor_->Repinta(nullptr);
}

bool TFrame_Edit_Ruta::Ejecuta_Comando(int id) {
  if (id != 1701) return false;
  BotonSacarBalizaClick();
  // True even when there was no waypoint to remove: the answer says that the command belongs here,
  // not that something changed.
  return true;
}

bool TFrame_Edit_Ruta::Tecla(int tecla) {
  if (tecla != 8) return false;
  BotonSacarBalizaClick();
  return true;
}

// A frame of 300 by 400 is vertical, with the buttons above the table; 300 by 150, or a square
// one, is horizontal, with the buttons at the right.
void TFrame_Edit_Ruta::FrameResize() {
  const bool vertical = width() < height();
  if (vertical == vertical_) return;
  // Stored before the panels move, so that a resize event set off by the changes below finds the
  // same orientation and returns.
  vertical_ = vertical;
  ++cambios_disposicion_;
  PanelDerecho->hide();
  PanelIzquierda->hide();
  // The box layout places widgets in the order they are added, so both are taken out and added
  // again; removeWidget leaves the widgets themselves alive.
  disposicion_->removeWidget(PanelDerecho);
  disposicion_->removeWidget(PanelIzquierda);
  if (vertical) {
    disposicion_->setDirection(QBoxLayout::TopToBottom);
    // setFixedWidth had set both the minimum and the maximum; unless both are lifted the panel
    // would keep its side width when it lies on top.
    PanelDerecho->setMinimumWidth(0);
    PanelDerecho->setMaximumWidth(QWIDGETSIZE_MAX);
    PanelDerecho->setFixedHeight(Alto_Panel_Derecho);
    disposicion_->addWidget(PanelDerecho);
    disposicion_->addWidget(PanelIzquierda, 1);
  } else {
    disposicion_->setDirection(QBoxLayout::LeftToRight);
    PanelDerecho->setFixedWidth(Ancho_Panel_Derecho);
    PanelDerecho->setMinimumHeight(0);
    PanelDerecho->setMaximumHeight(QWIDGETSIZE_MAX);
    disposicion_->addWidget(PanelIzquierda, 1);
    disposicion_->addWidget(PanelDerecho);
  }
  PanelDerecho->show();
  PanelIzquierda->show();
}

void TFrame_Edit_Ruta::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}
