/*
 * Guides the calibration of a picture as a map: page 0 holds the projection and datum, page 1 the
 * border, and from primera_punto_ on there is one page for each calibration point. Leaving a page
 * runs Guarda_Pagina, which stores it in the map and calls Recalcula_Pinta_Mapa to try the fit
 * again; the viewer then shows real coordinates if it succeeds and plain picture pixels if not.
 * pagina_ is the page the wizard works on, and cambiando_ mutes the tab signals while code changes
 * the tabs itself. Page primera_punto_ + i, element i of puntos_ and point i of the map must keep
 * matching.
 */
#include "Unit_frame_calibrar_inferior.h"

#include <QComboBox>
#include <QFont>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Avisos.h"
#include "Cjto_polilineas.h"
#include "Datums.h"
#include "Punt_utm.h"
#include "Fichero_idioma.h"
#include "Idc_senderix.h"
#include "Idc_canvas.h"
#include "Idioma_gps.h"
#include "Objetos_idc.h"
#include "Plat_dialogs.h"
#include "Unit_frame_calibrar_marcos.h"
#include "Unit_frame_controles.h"
#include "Unit_frame_coordenadas.h"
#include "Unit_frame_proyecciones.h"
#include "Visor_calibracion.h"

namespace {

QString Texto_Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

QString Texto_Linea(TIdiomaLinea* l, const char* defecto) {
  if (l && !l->Texto.Es_Vacia()) return Texto_Q(l->Texto.Texto());
  return QString::fromUtf8(defecto);
}

// The language text without its accelerator mark.
QString Sin_Ampersand(const char* t) { return Texto_Q(t).remove('&'); }

// The automatic projection (UTM in each point's own zone): its points are
// typed in degrees.
constexpr int Proyeccion_Automatica = 19;

// Answers every box with its default button and shows none: saving a page
// without reports must not ask.
class TSinCajas : public plat::Dialog_Handler {
 public:
  int Message_Box(const std::string&, const std::string&, unsigned flags) override {
    return plat::Default_Answer(flags);
  }
  void Busy_Cursor(bool) override {}
  void Wait_Show(const std::string&, bool) override {}
  void Wait_Update(int, const std::string&) override {}
  void Wait_Hide() override {}
  bool Wait_Cancelled() override { return false; }
};

// Replaces the dialog handler for the length of a scope when asked to, and puts the former one
// back in the destructor, also when the scope is left by an exception. activo_, not the stored
// pointer, decides whether there is anything to restore.
class TCajasCalladas {
 public:
  explicit TCajasCalladas(bool callar) {
    if (callar) anterior_ = plat::Set_Dialog_Handler(std::make_shared<TSinCajas>());
    activo_ = callar;
  }
  ~TCajasCalladas() {
    if (activo_) plat::Set_Dialog_Handler(anterior_);
  }

 private:
  std::shared_ptr<plat::Dialog_Handler> anterior_;
  bool activo_ = false;
};

// The tabs drawn by the wizard: green when the page is complete, red
// otherwise, the active one in Arial 14 bold.
class TTabsCalibrar : public QTabBar {
 public:
  TTabsCalibrar(TFrame_Calibrar_Inferior* asistente, QWidget* padre) : QTabBar(padre), asistente_(asistente) {
    setDrawBase(false);
    setMouseTracking(true);  // hot tracking
  }

 protected:
  // The colour is asked from the wizard at each painting and not stored here, so a change in a
  // page's state needs nothing more than an update of the tab bar.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Plain glyphs, so that the page state reads from the colour itself.
    QFont plana = font();
    plana.setStyleStrategy(QFont::NoAntialias);
    p.setFont(plana);
    const QColor q = palette().color(QPalette::Button);
    const TColorIG cara = TColorIG::TColorIG_RGB(q.red(), q.green(), q.blue());
    TCanvasPintor canvas(&p);
    IDCdir_Canvas dc(&canvas);
    const TLogFontIG normal = dc.Fuente_Log();
    TLogFontIG activa;
    std::strcpy(activa.nombre, "Arial");
    activa.alto = -14;
    activa.peso = FW_BOLD;
    activa.calidad = NONANTIALIASED_QUALITY;
    dc.Set_Modo_Fondo(TRANSPARENT);
    for (int i = 0; i < count(); ++i) {
      const QRect r = tabRect(i);
      const int izquierda = r.left(), arriba = r.top(), derecha = r.left() + r.width(), abajo = r.top() + r.height();
      // Pen and brush in the button colour wipe the tab's whole rectangle before the text is
      // written.
      dc.Set_Pluma(cara, 1);
      dc.Set_Brocha(cara);
      dc.Pinta_Rectangulo(TRectIG(izquierda, arriba, derecha, abajo));
      dc.Set_Fuente_Log(i == currentIndex() ? activa : normal);
      const uint32_t c = asistente_->Color_Pestanya(i);  // 0xRRGGBB
      // The bytes are taken apart from the top: 0xFF0000 gives red 255, green 0 and blue 0.
      dc.Set_Color_Texto(TColorIG::TColorIG_RGB((c >> 16) & 255, (c >> 8) & 255, c & 255));
      TRectIG texto(izquierda + 3, arriba + 3, derecha, abajo);
      const QByteArray t = tabText(i).toUtf8();
      dc.Escribe_Texto_Rect(t.constData(), texto, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  // Measures every tab in the bold 14 pixel font of the active one, so the widths need not change
  // when another tab becomes active and its text grows.
  QSize tabSizeHint(int i) const override {
    QSize s = QTabBar::tabSizeHint(i);
    QFont f("Arial");
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    const int ancho = QFontMetrics(f).horizontalAdvance(tabText(i)) + 12;
    return QSize(std::max(s.width(), ancho), std::max(s.height(), 22));
  }

 private:
  TFrame_Calibrar_Inferior* asistente_;
};

// QTabWidget keeps setTabBar protected; this class opens it so that the wizard can put in its own
// bar.
class TPageControl : public QTabWidget {
 public:
  using QTabWidget::QTabWidget;
  void Pon_Tabs(QTabBar* tabs) { setTabBar(tabs); }
};

}  // namespace

TFrame_Calibrar_Inferior::TFrame_Calibrar_Inferior(QWidget* padre) : QWidget(padre) {
  resize(749, 293);
  auto* pc = new TPageControl(this);
  pc->setObjectName("PageControl_Calibrar");
  // Qt requires the tab bar to be replaced before the first page is added.
  pc->Pon_Tabs(new TTabsCalibrar(this, pc));
  PageControl_Calibrar = pc;
  TabSheet_Proyeccion = new QWidget;
  TabSheet_Proyeccion->setObjectName("TabSheet_Proyeccion");
  Frame_Proyecciones = new TFrame_Proyecciones(TabSheet_Proyeccion);
  Frame_Proyecciones->setObjectName("Frame_Proyecciones");
  PageControl_Calibrar->addTab(TabSheet_Proyeccion, QString());
  Panel_Inferior = Crea_Control<QWidget>(this, "Panel_Inferior", 0, 268, 749, 25);
  BotCancelar = Crea_Control<QPushButton>(Panel_Inferior, "BotCancelar", 8, 2, 80, 22);
  BotAtras = Crea_Control<QPushButton>(Panel_Inferior, "BotAtras", 96, 2, 150, 22);
  BotSiguiente = Crea_Control<QPushButton>(Panel_Inferior, "BotSiguiente", 256, 2, 150, 22);
  BotOk = Crea_Control<QPushButton>(Panel_Inferior, "BotOk", 416, 2, 80, 22);
  BotOk->setDefault(true);
  borde_ = std::make_unique<TCjtoPolilineasCoords>(nullptr);
  connect(BotSiguiente, &QPushButton::clicked, this, [this] { BotSiguienteClick(); });
  connect(BotAtras, &QPushButton::clicked, this, [this] { BotAtrasClick(); });
  connect(BotOk, &QPushButton::clicked, this, [this] { BotOkClick(); });
  connect(BotCancelar, &QPushButton::clicked, this, [this] { BotCancelarClick(); });
  // The page control's own switch (a tab clicked): the page left is saved
  // before the switch shows, as the class library's OnChanging did.
  connect(PageControl_Calibrar->tabBar(), &QTabBar::tabBarClicked, this, [this](int i) {
    if (!cambiando_ && i != pagina_) PageControl_CalibrarChanging();
  });
  // Adding and removing tabs can also change the current page. cambiando_ keeps those changes from
  // being taken for a choice of the user.
  connect(PageControl_Calibrar, &QTabWidget::currentChanged, this, [this](int i) {
    if (!cambiando_) PageControl_CalibrarChange(i);
  });
  // activated fires for a choice made by the user and not when code sets the index, so filling the
  // lists in Inicializa does not start a save.
  connect(Frame_Proyecciones->ComboBoxProyecciones, QOverload<int>::of(&QComboBox::activated), this,
          [this](int) { Frame_ProyeccionesComboBoxProyeccionesChange(); });
  connect(Frame_Proyecciones->ComboBoxDatums, QOverload<int>::of(&QComboBox::activated), this,
          [this](int) { Frame_ProyeccionesComboBoxDatumsChange(); });
}

TFrame_Calibrar_Inferior::~TFrame_Calibrar_Inferior() {
  // The viewer may be gone already (the main window closing): whoever closes
  // the wizard ends the border editing first (Termina).
  puntos_.Vacia();
}

// Ends the border editing without copying the border to the map, unlike Termina_Marcos. It may be
// called at any time, since it does nothing without a viewer or an edit in progress.
void TFrame_Calibrar_Inferior::Termina() {
  if (visor_ && visor_->Editando_Borde()) visor_->Termina_Edicion_Borde();
}

int TFrame_Calibrar_Inferior::Num_Paginas() const { return PageControl_Calibrar->count(); }

// Takes a point number counted from 0 and adds the vector's own first index. Out of range it gives
// null, which callers use as the test for a missing page.
TFrame_Calibrar_Punto* TFrame_Calibrar_Inferior::Pagina_Punto(int i) const {
  auto& lista = const_cast<VectorP<TFrame_Calibrar_Punto>&>(puntos_);
  const int k = lista.Primer_Indice() + i;
  return i >= 0 && lista.Existe(k) ? &lista.Elem(k) : nullptr;
}

// ---------------------------------------------------------------- start

void TFrame_Calibrar_Inferior::Inicia(TMapa* mapa, TVisorCalibracion* visor) {
  mapa_ = mapa;
  visor_ = visor;
  Frame_Proyecciones->Inicializa(&mapa_->Proyeccion_Mapa, mapa_->Datum < 0 ? -1 : mapa_->Datum, false);
  proyeccion_valida_ = true;
  // The tabs are built with the signals muted, since the handlers would otherwise save or switch
  // pages before the wizard is complete.
  cambiando_ = true;
  PageControl_Calibrar->setTabText(0, Sin_Ampersand(Idioma_Mapas.Texto(20)));
  // The border page.
  marcos_ = new TFrame_Calibrar_Marcos;
  marcos_->setObjectName("Frame_Calibrar_Marcos_x");
  marcos_->OnStart = [this] { Inicia_Marcos(); };
  PageControl_Calibrar->addTab(marcos_, Texto_Q(Idioma_Mapas.Texto(79)));
  // Pages 0 and 1 are the projection and the border, so point i is on page i + 2.
  primera_punto_ = 2;
  for (int i = 0; i < mapa_->Puntos.Num(); ++i)
    if (mapa_->Puntos.Hay(i)) Anyade_Pagina_Punto(&mapa_->Puntos.Punto(i), i);
  pagina_ = 0;
  PageControl_Calibrar->setCurrentIndex(0);
  cambiando_ = false;
  Pon_Captions();
  Actualiza_Botones();
  // Forces Coloca to run again even if the orientation has not changed, so that the new point
  // pages are arranged too.
  colocado_ = false;
  FrameResize();
  // Comes last, when map, viewer and pages are in place; true asks for the starting view.
  Recalcula_Pinta_Mapa(true);
}

// Makes the page for point i of the map. The page gets the map's own point, not a copy, and all
// point pages share entrada_, so one call to Ajusta_Entrada changes how all of them read and write
// coordinates.
void TFrame_Calibrar_Inferior::Anyade_Pagina_Punto(TPuntoUnion* punto, int i) {
  auto* pagina = new TFrame_Calibrar_Punto;
  pagina->setObjectName(QString("Frame_Calibrar_Inferior_x%1").arg(i + 1));
  pagina->Inicia(punto, mapa_, visor_, this, &entrada_);
  pagina->Pon_Vertical(vertical_);
  puntos_.Inserta(pagina);
  // The former value is put back instead of false, because Inicia calls this with the signals
  // already muted and still needs them so for the following points.
  const bool antes = cambiando_;
  cambiando_ = true;
  PageControl_Calibrar->addTab(pagina, QString("%1 %2").arg(Texto_Q(Idioma_DorodEDE.Texto(6))).arg(i + 1));
  cambiando_ = antes;
}

void TFrame_Calibrar_Inferior::Pon_Captions() {
  BotOk->setText(Texto_Linea(Idioma_Windows.Aceptar, "OK"));
  BotAtras->setText(Texto_Linea(Idioma_Windows.Atras, "&Back"));
  BotCancelar->setText(Texto_Linea(Idioma_Windows.Cancelar, "Cancel"));
}

void TFrame_Calibrar_Inferior::Actualiza_Botones() {
  // On the last page the Next button carries another caption, because it will add a point. With 2
  // points the last page is 3: 2 + 2 equals 3 + 1. Without points it is the border page: 0 + 2
  // equals 1 + 1.
  const bool ultima = mapa_ && mapa_->Puntos.Num() + primera_punto_ == pagina_ + 1;
  BotSiguiente->setText(ultima ? Texto_Q(Idioma_Mapas.Texto(40)) : Texto_Linea(Idioma_Windows.Siguiente, "&Next"));
  BotOk->setEnabled(true);
  BotAtras->setEnabled(pagina_ > 0);
  PageControl_Calibrar->tabBar()->update();
}

// ---------------------------------------------------------------- pages

bool TFrame_Calibrar_Inferior::En_Pagina_Punto() const {
  return mapa_ && pagina_ >= primera_punto_ && pagina_ - primera_punto_ < puntos_.Num_Elems();
}

// Decides the tab's colour: the projection counts as complete after a valid save or a successful
// fit, the border without any condition, and a point when its data are valid.
bool TFrame_Calibrar_Inferior::Pagina_Completa(int pagina) const {
  if (pagina == 0) return proyeccion_valida_;
  if (pagina < primera_punto_) return true;
  TFrame_Calibrar_Punto* p = Pagina_Punto(pagina - primera_punto_);
  return p && p->Punto() && p->Punto()->Es_Valido();
}

uint32_t TFrame_Calibrar_Inferior::Color_Pestanya(int pagina) const {
  return Pagina_Completa(pagina) ? Color_Pagina_Completa : 0xFF0000;
}

// Makes a page current without saving the one left; callers that need a save do it before. It
// serves the buttons and the tab signal alike: in the second case the tab has already changed and
// setting it again has no effect. A negative page is ignored.
void TFrame_Calibrar_Inferior::Ir_A_Pagina(int pagina) {
  if (pagina < 0 || !mapa_) return;
  pagina_ = pagina;
  cambiando_ = true;
  PageControl_Calibrar->setCurrentIndex(pagina);
  cambiando_ = false;
  Actualiza_Botones();
  if (pagina == 0) {
    // The lists are loaded again from the map, so they show what was really stored and not what
    // was last typed.
    Frame_Proyecciones->Inicializa(&mapa_->Proyeccion_Mapa, mapa_->Datum < 0 ? -1 : mapa_->Datum, false);
  } else if (pagina > primera_punto_ && En_Pagina_Punto()) {
    Pagina_Punto(pagina - primera_punto_)->Muestra_Coordenada();
  }
  // The value is negative on the first two pages, -2 and -1, where no point is selected.
  mapa_->Punto_Seleccionado = pagina - primera_punto_;
  if (OnCambioPagina) OnCambioPagina();
}

// Stores the projection and datum from their page. With informa false the boxes that Aplica may
// raise are answered silently, so changing tabs asks nothing.
bool TFrame_Calibrar_Inferior::Guarda_Proyeccion(bool informa) {
  int datum = mapa_->Datum < 0 ? Datum_Configurado_Mapas() : mapa_->Datum;
  bool ok;
  {
    TCajasCalladas callar(!informa);
    ok = Frame_Proyecciones->Aplica(datum);
  }
  proyeccion_valida_ = ok;
  if (!ok && informa)
    plat::Message_Box(Idioma_Mapas.Texto(45), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  // The datum of the list counts even when the parameters did not read.
  TComboQt combo(Frame_Proyecciones->ComboBoxDatums);
  // A negative result means that the list has no usable choice, and the datum worked out above is
  // stored instead.
  const int elegido = Lista_Datums.Lee_Combo(combo);
  mapa_->Datum = elegido >= 0 ? elegido : datum;
  return ok;
}

// Stores the current page in the map and refreshes whatever depends on it. Even when the page is
// not valid, the entry format, the other points and the fit are renewed, because part of the data
// may have changed. Only the Next button uses the result to stay where it is; the other callers go
// on.
bool TFrame_Calibrar_Inferior::Guarda_Pagina(bool informa) {
  if (!mapa_) return false;
  bool resultado = true;
  if (pagina_ == 0) {
    resultado = Guarda_Proyeccion(informa);
  } else if (pagina_ < primera_punto_) {
    // The border does not decide whether the page may be left, so this branch returns true and
    // needs no new entry format.
    Termina_Marcos();
    Recalcula_Pinta_Mapa(false);
    return true;
  } else if (En_Pagina_Punto()) {
    resultado = Pagina_Punto(pagina_ - primera_punto_)->Guarda(informa);
  }
  // The entry format has to be set before the points are written again, or they would still appear
  // in the former projection's system.
  Ajusta_Entrada();
  Muestra_Coordenadas_Puntos();
  Recalcula_Pinta_Mapa(false);
  return resultado;
}

// Derives from the projection how point coordinates are typed. A missing or automatic type uses
// system 1, degrees; system 0 also needs a zone and its letter, and keeps the earlier ones when
// the projection has none, with T as the last resort.
void TFrame_Calibrar_Inferior::Ajusta_Entrada() {
  const int tipo = mapa_->Proyeccion_Mapa.Tipo();
  entrada_.Sistema = tipo == Proyeccion_Automatica || tipo < 0 ? 1 : tipo;
  if (entrada_.Sistema == 0) {
    TZonaUTM zona;
    mapa_->Proyeccion_Mapa.Zona(zona);
    if (zona.Numero > 0) entrada_.Zona = uint8_t(zona.Numero);
    if (zona.Letra) entrada_.Letra_Zona = zona.Letra;
    if (!entrada_.Letra_Zona) entrada_.Letra_Zona = 'T';
  }
  entrada_.Letra_Latitud = 0;
  entrada_.Letra_Longitud = 0;
  // In degrees the hemisphere letters are proposed from the first point, if it is valid. A
  // latitude of 41.5 gives N and a longitude of -3.7 gives W, while values within 0.01 of zero
  // leave the letter unset because the side is not clear.
  if (entrada_.Sistema == 1 && mapa_->Puntos.Hay(0) && mapa_->Puntos.Punto(0).Es_Valido()) {
    const TPuntoCoordProy& c = mapa_->Puntos.Punto(0).Coordenada;
    TPuntoCoord g;
    c.Coord_Grados(g);
    if (g.Latitud < -0.01) entrada_.Letra_Latitud = 'S';
    if (g.Latitud > 0.01) entrada_.Letra_Latitud = 'N';
    if (g.Longitud < -0.01) entrada_.Letra_Longitud = 'W';
    if (g.Longitud > 0.01) entrada_.Letra_Longitud = 'E';
  }
}

void TFrame_Calibrar_Inferior::Muestra_Coordenadas_Puntos() {
  for (int i = 0; i < puntos_.Num_Elems(); ++i)
    if (TFrame_Calibrar_Punto* p = Pagina_Punto(i)) p->Muestra_Coordenada();
}

// ---------------------------------------------------------------- the view

void TFrame_Calibrar_Inferior::Recalcula_Pinta_Mapa(bool primero) {
  if (!mapa_ || !visor_) return;
  IDC_Senderix& dc = visor_->Vista();
  // Where the picture is on screen now (in the space the view still shows):
  // the pixels under the centre and under the corner, so that the other
  // space keeps them there.
  const TRectIG vista = dc.Rect_Vista;
  const vector2D centro((vista.left + vista.right) / 2.0, (vista.top + vista.bottom) / 2.0);
  const vector2D esquina(0, 0);
  vector2D pixel_centro(0, 0), pixel_esquina(0, 0);
  const bool con_centro = mapa_->Dispositivo_a_Pixel(dc, centro, pixel_centro);
  const bool con_esquina = mapa_->Dispositivo_a_Pixel(dc, esquina, pixel_esquina);
  // The fit works on real coordinates, never on the plain picture's.
  mapa_->Imagen_Plana = false;
  DString error;
  const bool ok = mapa_->Calcula_Puntos_Proyectados(error);
  // On the first call calibrado_ holds nothing about this map, so the new result stands in for the
  // former state.
  const bool antes = primero ? ok : calibrado_;
  calibrado_ = ok;
  // Map and view must change together: both work with plain pixels when the fit fails and with
  // real coordinates when it succeeds. A mix would place the picture in the wrong space.
  mapa_->Imagen_Plana = !ok;
  dc.Coordenadas_Planas = !ok;
  TPuntoCoord c;
  double escala = 1.0;
  if (ok) {
    mapa_->Calcula_Puntos_Proyectados(error);
    mapa_->Crea_Matriz_Transformacion();
    visor_->Refresca_Datos_Mapas();
    // The pixel that was under the centre becomes the new centre coordinate. If it cannot be
    // converted, a notice is sent and the view goes to the first point, or to (0, 0) without one.
    if (!con_centro || !mapa_->Pixel_a_Coordenada(pixel_centro, c)) {
      Envia_Aviso(22001, "Projection Error!  (TFrame_Calibrar_Inferior::Recalcula_Pinta_Mapa)", 1);
      c = mapa_->Puntos.Hay(0) ? mapa_->Puntos.Punto(0).Coordenada_Trabajo.Coord : TPuntoCoord(0, 0);
    }
    TPuntoCoord c0;
    if (con_esquina && mapa_->Pixel_a_Coordenada(pixel_esquina, c0)) {
      // The scale keeps the picture's size on screen: the screen distance from centre to corner
      // divided by the real distance. In a view of 800 x 600 starting at (0, 0) the first is 500,
      // so a real distance of 1000 gives 0.5. Distances of 1 or less fall back to 1.0 and avoid
      // dividing by almost nothing.
      const double d = c0.Distancia(c, 1);
      const double o = std::hypot(centro.x - esquina.x, centro.y - esquina.y);
      escala = d > 1 ? o / d : 1.0;
    }
  }
  // The whole picture is fitted again only at the start or when a calibration has just been lost.
  // While it stays uncalibrated, the zoom and position chosen by the user are kept.
  const bool vuelve = primero || (antes && !ok);
  if (ok) {
    proyeccion_valida_ = true;
    mapa_->Crea_Matriz_Transformacion();
    visor_->Refresca_Datos_Mapas();
    // The view needs the map's projection and a new transformation before the zoom, because c is a
    // real coordinate and has to be placed with them.
    dc.Set_Proyeccion(mapa_->Proyeccion_Mapa);
    dc.Calcula_Transformacion();
    visor_->Redibuja();
    dc.Zoom_Escala_Centro(c, escala);
  } else {
    mapa_->Reinicia_Matrices();
    if (vuelve) Vista_Pixeles();
  }
  visor_->Refresca();
  PageControl_Calibrar->tabBar()->update();
}

// Shows the uncalibrated picture in its own pixels, centred and whole. Recalcula_Pinta_Mapa calls
// it after the map's matrices have been reset and has already checked map and viewer.
void TFrame_Calibrar_Inferior::Vista_Pixeles() {
  IDC_Senderix& dc = visor_->Vista();
  dc.Coordenadas_Planas = true;
  dc.Multiplicador_Escala = 1.0;
  // World y up on the screen, as for every map: a view that had no map yet
  // would otherwise show the picture's pixels upside down under the clicks.
  dc.W = TMatriz3();
  dc.W.m[4] = -1.0;
  TRectCoord r;
  mapa_->Anyade_Limites(r);
  dc.Zona = r;
  dc.Calcula_Transformacion();
  visor_->Redibuja();
  // The whole picture in the view: a plain coordinate is a picture pixel
  // (x, -y), which the viewer's own fit would take for degrees.
  const double w = dc.Rect_Vista.Ancho(), h = dc.Rect_Vista.Alto();
  // The smaller ratio makes both sides fit. A picture of 2000 x 1000 in a view of 800 x 600 gives
  // 0.4 and 0.6, so 0.4 is used with the centre at (1000, -500). Empty pictures or views are
  // skipped, which also avoids a division by zero.
  if (mapa_->Ancho > 0 && mapa_->Alto > 0 && w > 0 && h > 0)
    dc.Zoom_Escala_Centro(TPuntoCoord(mapa_->Ancho / 2.0, -mapa_->Alto / 2.0),
                          std::min(w / mapa_->Ancho, h / mapa_->Alto));
}

// ---------------------------------------------------------------- border

void TFrame_Calibrar_Inferior::Inicia_Marcos() {
  if (!mapa_ || !visor_) return;
  mapa_->Poligono_Pixel_Defecto();
  for (int i = 0; i < mapa_->Poligono_Coords.Num_Puntos(); ++i) mapa_->Poligono_Coords.Punto(i).Altitud = -1;
  // The set is emptied first, so a second visit to the page edits one border again. Termina_Marcos
  // reads polyline 0 and relies on this.
  borde_->Vacia();
  auto* copia = new TPolilineaCoords(borde_.get());
  // The viewer edits a copy; the map's own border changes only when Termina_Marcos brings the
  // result back.
  copia->Copia(mapa_->Poligono_Coords);
  borde_->Anyade_Polilinea(copia);
  visor_->Edita_Borde(borde_.get());
  if (OnCambioPagina) OnCambioPagina();
}

void TFrame_Calibrar_Inferior::Termina_Marcos() {
  if (!mapa_ || !visor_) return;
  if (visor_->Editando_Borde()) {
    // The editing is ended before the border is read, and then its coordinates replace the map's
    // and are turned into pixels as well, so both forms of the border agree.
    visor_->Termina_Edicion_Borde();
    if (borde_->Num_Polilineas() > 0) {
      mapa_->Poligono_Coords.Copia(borde_->Polilinea(0));
      mapa_->Poligono_Coords_a_Pixel();
    }
  }
  // Done even when no border was being edited, so the viewer's mode is set whenever the border
  // page is stored.
  visor_->Pon_Modo_Calibracion(1);
}

// ---------------------------------------------------------------- navigation

void TFrame_Calibrar_Inferior::BotSiguienteClick() {
  // A page that does not store keeps the user on it, with the reason shown.
  if (!Guarda_Pagina(true)) return;
  const int siguiente = pagina_ - primera_punto_ + 1;
  // Going forward past the last point creates the next one. From the border page the number is 1 -
  // 2 + 1 = 0, the first point; from the projection page nothing is created, since the border
  // comes next.
  if (pagina_ > 0 && siguiente >= 0 && !mapa_->Puntos.Hay(siguiente)) {
    TPuntoUnion& p = mapa_->Puntos.Nuevo();
    p.Activo = false;
    p.Coordenada.Zona = TZonaUTM();
    // The new point is the last one in the map, so its number is the count less one and its tab
    // also lands at the end.
    Anyade_Pagina_Punto(&p, mapa_->Puntos.Num() - 1);
  }
  Ir_A_Pagina(pagina_ + 1);
}

// Going back is not held up by an invalid page: it is stored without boxes, and its tab shows red
// until it is completed.
void TFrame_Calibrar_Inferior::BotAtrasClick() {
  Guarda_Pagina(false);
  Ir_A_Pagina(pagina_ - 1);
}

void TFrame_Calibrar_Inferior::PageControl_CalibrarChanging() { Guarda_Pagina(false); }

void TFrame_Calibrar_Inferior::PageControl_CalibrarChange(int pagina) { Ir_A_Pagina(pagina); }

void TFrame_Calibrar_Inferior::Frame_ProyeccionesComboBoxProyeccionesChange() {
  // The frame adapts to the chosen projection first; only then is there something consistent to
  // store.
  Frame_Proyecciones->ComboBoxProyeccionesChange();
  Guarda_Pagina(false);
}

void TFrame_Calibrar_Inferior::Frame_ProyeccionesComboBoxDatumsChange() { Guarda_Pagina(false); }

// For a point page that has just had its point set: it is stored with messages, and the buttons
// and tab colours follow.
void TFrame_Calibrar_Inferior::Punto_Asignado() {
  Guarda_Pagina(true);
  Actualiza_Botones();
}

// ---------------------------------------------------------------- clicks

void TFrame_Calibrar_Inferior::Clic_Mapa(const TPointIG& pulsado, const TPointIG& soltado, bool arrastre) {
  // Turns a click on the map into the current point's pixel. Drags, movements beyond the tolerance
  // and clicks outside a point page are ignored. The movement is the sum of both axes, so 2 across
  // and 1 down count as 3.
  if (arrastre || !mapa_ || !visor_) return;
  if (std::abs(soltado.x - pulsado.x) + std::abs(soltado.y - pulsado.y) > Tolerancia_Clic) return;
  if (!En_Pagina_Punto()) return;
  vector2D pixel;
  // A position that cannot be turned into a pixel, whether by a false result or an exception,
  // makes the click count for nothing.
  try {
    if (!mapa_->Dispositivo_a_Pixel(visor_->Vista(), vector2D(soltado.x, soltado.y), pixel)) return;
  } catch (...) {
    return;
  }
  TPuntoCoord c;
  // With a valid calibration the coordinate under the click is passed along too. Otherwise the
  // page gets null and has just the pixel.
  const bool con_coordenada = calibrado_ && !mapa_->Imagen_Plana && mapa_->Pixel_a_Coordenada(pixel, c);
  if (Pagina_Punto(pagina_ - primera_punto_)->Pon_Pixel(pixel.x, pixel.y, con_coordenada ? &c : nullptr)) {
    // Stored silently, because after a first click the point may still lack its coordinate and a
    // box would interrupt the work.
    Guarda_Pagina(false);
    Actualiza_Botones();
  }
}

// ---------------------------------------------------------------- deleting points

void TFrame_Calibrar_Inferior::Pide_Borrar_Punto() {
  // The page's own button is still in its click: the page goes afterwards.
  QPointer<TFrame_Calibrar_Inferior> yo(this);
  QMetaObject::invokeMethod(
      this, [yo] {
        if (yo) yo->Borra_Punto_Actual();
      },
      Qt::QueuedConnection);
}

void TFrame_Calibrar_Inferior::Borra_Punto_Actual() {
  if (!mapa_) return;
  const int i = pagina_ - primera_punto_;
  // At least two points remain, and the projection and border pages have nothing to delete. The
  // question below is skipped for an empty point, as no data would be lost.
  if (i < 0 || !mapa_->Puntos.Hay(i) || mapa_->Puntos.Num() <= 2) return;
  if (!mapa_->Puntos.Punto(i).Esta_Vacio() &&
      plat::Message_Box(Idioma_Mapas.Texto(42), Idioma_DorodEDE.Texto(1), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
          plat::IDYES)
    return;
  Borra_Punto(i);
  // Moves to the page before, which for the first point is the border. The fit is tried again
  // afterwards, since changing pages does not do it.
  Ir_A_Pagina(pagina_ - 1);
  Recalcula_Pinta_Mapa(false);
}

// Removes point i from the tabs, from puntos_ and from the map, so that the three stay in step. It
// neither changes pagina_ nor repeats the fit; that is left to the callers.
void TFrame_Calibrar_Inferior::Borra_Punto(int i) {
  if (TFrame_Calibrar_Punto* p = Pagina_Punto(i)) {
    // Removing the current tab makes Qt choose another one and signal it, which must not count as
    // a page change by the user.
    cambiando_ = true;
    PageControl_Calibrar->removeTab(primera_punto_ + i);
    cambiando_ = false;
    puntos_.Borra_Elem(puntos_.Primer_Indice() + i);
    // removeTab does not delete the page. It is destroyed later from the event loop, when no event
    // of its own is still running.
    p->deleteLater();
  }
  if (mapa_->Puntos.Hay(i)) mapa_->Puntos.Borra_Elem(mapa_->Puntos.Primer_Indice() + i);
  // The pages after the deleted one move down by one, so their captions are numbered again: of
  // points 1, 2 and 3, the third becomes 2 when the second goes.
  for (int k = 0; k < puntos_.Num_Elems(); ++k)
    PageControl_Calibrar->setTabText(primera_punto_ + k,
                                     QString("%1 %2").arg(Texto_Q(Idioma_DorodEDE.Texto(6))).arg(k + 1));
}

// ---------------------------------------------------------------- OK and Cancel

void TFrame_Calibrar_Inferior::BotOkClick() {
  if (!mapa_ || !visor_) return;
  // The result is not needed here, because the fit and the points are checked one by one below.
  Guarda_Pagina(true);
  const unsigned error = plat::MB_OK | plat::MB_ICONERROR;
  if (!calibrado_) {
    plat::Message_Box(Idioma_Mapas.Texto(43), Idioma_DorodEDE.Texto(1), error);
    return;
  }
  // Empty points are dropped from the end towards the start, so a deletion does not shift the
  // numbers still to be visited.
  for (int i = mapa_->Puntos.Num() - 1; i >= 0; --i) {
    if (!mapa_->Puntos.Hay(i)) continue;
    const TPuntoUnion& p = mapa_->Puntos.Punto(i);
    if (p.Esta_Vacio() && !p.Es_Valido()) {
      // A removed point at or before the current page moves that page down by one. On page 4,
      // point 2, removing point 1 leaves the page at 3.
      const bool en_pagina = pagina_ - primera_punto_ >= i && pagina_ >= primera_punto_;
      Borra_Punto(i);
      if (en_pagina) pagina_ = std::max(0, pagina_ - 1);
    }
  }
  // What is left holds some data, so an invalid point is reported for the user to complete and not
  // thrown away.
  for (int i = 0; i < mapa_->Puntos.Num(); ++i)
    if (mapa_->Puntos.Hay(i) && !mapa_->Puntos.Punto(i).Es_Valido()) {
      plat::Message_Box(Idioma_Mapas.Texto(44), Idioma_DorodEDE.Texto(1), error);
      return;
    }
  // The border is turned into coordinates at the end, once the fit is known to be valid.
  mapa_->Poligono_Pixel_a_Coords();
  // A map without a file of its own takes the picture's name and place: "foto.jpg" is saved as
  // "foto.IMP".
  if (mapa_->Fichero.Es_Vacio()) mapa_->Fichero = mapa_->Fichero_Imagen;
  mapa_->Fichero.Cambia_Extension("IMP");
  // If the map was not saved the wizard stays open, with no message of success and no entry in the
  // index.
  if (!visor_->Guarda_Mapa_Como(*mapa_)) return;
  const DString texto = Formatea_Idioma(Idioma_Mapas.Texto(9), mapa_->Fichero.Cadena.Texto());
  plat::Message_Box(texto.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK);
  visor_->Anyade_Indice_Mapas(mapa_->Fichero.Cadena.Texto());
  // Comes last, and nothing of the wizard is used after it, so the owner may close the wizard from
  // here.
  if (OnCerrar) OnCerrar();
}

void TFrame_Calibrar_Inferior::BotCancelarClick() {
  // Nothing is undone here; changes already stored in the map by the pages are left for the owner
  // to deal with.
  if (OnCancelar) OnCancelar();
}

// ---------------------------------------------------------------- layout

void TFrame_Calibrar_Inferior::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FrameResize();
}

void TFrame_Calibrar_Inferior::FrameResize() {
  const bool vertical = width() < height();
  // Coloca runs only when the orientation changes or a new arrangement was asked for. It has to
  // come before the lines below, because it sets the panel height they use: at 749 x 293 the panel
  // is 25 high and the pages get 268.
  if (vertical != vertical_ || !colocado_) Coloca(vertical);
  Panel_Inferior->setGeometry(0, height() - Panel_Inferior->height(), width(), Panel_Inferior->height());
  PageControl_Calibrar->setGeometry(0, 0, width(), height() - Panel_Inferior->height());
  Frame_Proyecciones->resize(TabSheet_Proyeccion->size());
}

// Arranges the buttons in one row when the frame is wide, or in three rows in a panel 90 high when
// it is taller than wide. The point pages and the projection page are told the orientation too, so
// that they change together.
void TFrame_Calibrar_Inferior::Coloca(bool vertical) {
  vertical_ = vertical;
  colocado_ = true;
  Panel_Inferior->resize(Panel_Inferior->width(), vertical ? 90 : 25);
  BotCancelar->move(8, 2);
  BotAtras->move(vertical ? 8 : 96, vertical ? 30 : 2);
  BotSiguiente->move(vertical ? 110 : 256, vertical ? 30 : 2);
  BotOk->move(vertical ? 8 : 416, vertical ? 62 : 2);
  for (int i = 0; i < puntos_.Num_Elems(); ++i)
    if (TFrame_Calibrar_Punto* p = Pagina_Punto(i)) p->Pon_Vertical(vertical);
  Frame_Proyecciones->Coloca_Panel(vertical);
}
