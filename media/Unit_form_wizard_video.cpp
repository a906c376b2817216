/*
 * Ties a video to a track: the user drops a target on a point of the map, captures the video frame
 * that belongs to that point, and the start time of the video follows from the two. The window
 * talks to the document through the callbacks it gets in Muestra, and keeps the track by its
 * number and the point by its index, with a copy of the position. The constructor builds the pages
 * once, and Muestra resets the choices and sets the texts for each run. The player is made when
 * the video page is first needed and destroyed on closing, so code that uses it tests for null.
 */
#include "Unit_form_wizard_video.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Color_ig.h"
#include "Dstring.h"
#include "Elemento_gps.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Temps.h"
#include "Unit_frame_video.h"
#include "Video_grabber.h"
#include "Video_vetra.h"
#include "Vol_gps.h"

// The player's bar is the wizard's slider: the player sets it without
// seeking; a move by the user seeks.
class TBarraSlider : public TBarraReproductor {
 public:
  // Keeps a plain pointer: the slider belongs to the wizard's page and must outlive this object's
  // use by the player.
  explicit TBarraSlider(QSlider* s) : slider_(s) {}
  void Pon_Rango(int maximo) override {
    // A new range can push the value inside its limits and so emit valueChanged, which the wizard
    // would take for a seek by the user.
    const QSignalBlocker b(slider_);
    slider_->setRange(0, maximo);
  }
  void Pon_Posicion(int posicion) override {
    // While the user holds the handle the player's updates are dropped, or the handle would jump
    // back from under the mouse.
    if (slider_->isSliderDown()) return;
    const QSignalBlocker b(slider_);
    slider_->setValue(posicion);
  }

 private:
  QSlider* slider_;
};

namespace {

QString Qw(const char* texto) { return QString::fromUtf8(texto ? texto : ""); }

QString Boton_w(TIdiomaLinea* linea, const char* defecto) {
  return Qw(linea && !linea->Texto.Es_Vacia() ? linea->Texto.Texto() : defecto);
}

QLabel* Etiqueta_w(QWidget* padre, const char* nombre) {
  auto* l = new QLabel(padre);
  l->setObjectName(nombre);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// The object name matters for the cancel buttons: Muestra finds them by it. Most captions are left
// empty here and set in Muestra.
QPushButton* Pulsador_w(QWidget* padre, const char* nombre, const QString& texto = {}) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  return b;
}

// A read-only list of name and value pairs; it starts without rows, and Muestra_Punto fills it.
QTableWidget* Tabla_w(QWidget* padre, const char* nombre) {
  auto* t = new QTableWidget(0, 2, padre);
  t->setObjectName(nombre);
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setMinimumHeight(100);
  return t;
}

// Appends one row. The table takes ownership of the items, so clearing its rows also deletes them.
void Anade_Fila_w(QTableWidget* t, const char* clave, const QString& valor) {
  const int r = t->rowCount();
  t->insertRow(r);
  t->setItem(r, 0, new QTableWidgetItem(Qw(clave)));
  t->setItem(r, 1, new QTableWidgetItem(valor));
}

QString Ruta_Programa_w(const char* nombre) {
  return QString::fromStdString(plat::Program_Folder() + "/symbols/internal/" + nombre);
}

}  // namespace

TForm_Wizard_Video::TForm_Wizard_Video(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("Form_Wizard_Video");
  // Closing just hides the window, so the same object can be shown again; Muestra then starts it
  // afresh.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  raiz->addWidget(PageControl);
  auto pagina = [this](const char* nombre) {
    auto* w = new QWidget(PageControl);
    w->setObjectName(nombre);
    PageControl->addWidget(w);
    return w;
  };
  // A page's row of buttons at the bottom right: back (none on the first
  // page), next and cancel; the back and next buttons are returned.
  std::vector<QPushButton*> cancelar;
  // The cancel buttons have no members of their own: they gather in the list and are connected
  // together further down.
  auto botones = [&cancelar](QWidget* padre, QVBoxLayout* v, const char* atras, const char* siguiente,
                             const char* cancela) {
    auto* h = new QHBoxLayout;
    h->addStretch();
    QPushButton* a = atras ? Pulsador_w(padre, atras) : nullptr;
    QPushButton* s = Pulsador_w(padre, siguiente);
    cancelar.push_back(Pulsador_w(padre, cancela));
    // The back button is null on the first page and is skipped here.
    for (QPushButton* b : {a, s, cancelar.back()})
      if (b) h->addWidget(b);
    v->addLayout(h);
    return std::pair{a, s};
  };
  // A caption over a table of two columns.
  auto tabla = [](QWidget* padre, QVBoxLayout* v, const char* titulo, const char* nombre, QLabel*& etiqueta,
                  int estira) {
    etiqueta = Etiqueta_w(padre, titulo);
    QTableWidget* t = Tabla_w(padre, nombre);
    v->addWidget(etiqueta);
    v->addWidget(t, estira);
    return t;
  };

  // Page 1: the welcome.
  QWidget* p1 = pagina("TabSheet1");
  auto* h1 = new QHBoxLayout(p1);
  Image3 = new QLabel(p1);
  Image3->setObjectName("Image3");
  Image3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  h1->addWidget(Image3);
  auto* v1 = new QVBoxLayout;
  h1->addLayout(v1, 1);
  Titul = Etiqueta_w(p1, "Titul");
  QFont f = Titul->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 2);
  Titul->setFont(f);
  Info = Etiqueta_w(p1, "Info");
  Info1 = Etiqueta_w(p1, "Info1");
  v1->addWidget(Titul);
  v1->addWidget(Info);
  v1->addWidget(Info1);
  v1->addStretch();
  Button1 = botones(p1, v1, nullptr, "Button1", "Cancelar1").second;

  // Page 2: the point.
  QWidget* p2 = pagina("TabSheet2");
  auto* v2 = new QVBoxLayout(p2);
  Panel_arrastrar = new QWidget(p2);
  Panel_arrastrar->setObjectName("Panel_arrastrar");
  auto* ha = new QHBoxLayout(Panel_arrastrar);
  Image1 = new QLabel(Panel_arrastrar);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(50, 50);
  Image1->setScaledContents(true);
  Image1->setCursor(Qt::OpenHandCursor);
  ha->addWidget(Image1);
  auto* va = new QVBoxLayout;
  Escollir = Etiqueta_w(Panel_arrastrar, "Escollir");
  Arrastrar = Etiqueta_w(Panel_arrastrar, "Arrastrar");
  va->addWidget(Escollir);
  va->addWidget(Arrastrar);
  ha->addLayout(va, 1);
  v2->addWidget(Panel_arrastrar);
  Taula = tabla(p2, v2, "escollit", "Taula", escollit, 1);
  esborra = Pulsador_w(p2, "esborra");
  auto* he = new QHBoxLayout;
  he->addWidget(esborra);
  he->addStretch();
  v2->addLayout(he);
  std::tie(Button10, Button7) = botones(p2, v2, "Button10", "Button7", "Cancelar2");

  // Page 3: the video and the frame.
  QWidget* p3 = pagina("TabSheet3");
  auto* v3 = new QVBoxLayout(p3);
  EscollirFrame = Etiqueta_w(p3, "EscollirFrame");
  v3->addWidget(EscollirFrame);
  auto* hv = new QHBoxLayout;
  ButtontObrirVideo = new QToolButton(p3);
  ButtontObrirVideo->setObjectName("ButtontObrirVideo");
  EditVideo = new QLineEdit(p3);
  EditVideo->setObjectName("EditVideo");
  hv->addWidget(ButtontObrirVideo);
  hv->addWidget(EditVideo, 1);
  v3->addLayout(hv);
  PanelVideo = new QWidget(p3);
  PanelVideo->setObjectName("PanelVideo");
  PanelVideo->setMinimumSize(320, 200);
  PanelVideo->setAutoFillBackground(true);
  PanelVideo->setStyleSheet("background: black");
  v3->addWidget(PanelVideo, 1);
  Panel12 = new QWidget(p3);
  Panel12->setObjectName("Panel12");
  auto* v12 = new QVBoxLayout(Panel12);
  v12->setContentsMargins(0, 0, 0, 0);
  TrackBar1 = new QSlider(Qt::Horizontal, Panel12);
  TrackBar1->setObjectName("TrackBar1");
  v12->addWidget(TrackBar1);
  auto* hc = new QHBoxLayout;
  play = Pulsador_w(Panel12, "play");
  pause = Pulsador_w(Panel12, "pause");
  stop = Pulsador_w(Panel12, "stop");
  Button6 = Pulsador_w(Panel12, "Button6", "<<");
  Button5 = Pulsador_w(Panel12, "Button5", ">>");
  Button12 = Pulsador_w(Panel12, "Button12", "<");
  Button11 = Pulsador_w(Panel12, "Button11", ">");
  for (QPushButton* b : {play, pause, stop, Button6, Button5, Button12, Button11}) hc->addWidget(b);
  for (QPushButton* b : {Button6, Button5, Button12, Button11}) b->setFixedWidth(36);
  hc->addStretch();
  v12->addLayout(hc);
  auto* hk = new QHBoxLayout;
  Edit = new QLineEdit(Panel12);
  Edit->setObjectName("Edit");
  Edit->setReadOnly(true);
  capturar = Pulsador_w(Panel12, "capturar");
  hk->addWidget(Edit, 1);
  hk->addWidget(capturar);
  v12->addLayout(hk);
  RichEdit = new QTextEdit(Panel12);
  RichEdit->setObjectName("RichEdit");
  RichEdit->setReadOnly(true);
  RichEdit->setFixedHeight(64);
  v12->addWidget(RichEdit);
  v3->addWidget(Panel12);
  Panel10 = new QWidget(p3);
  Panel10->setObjectName("Panel10");
  auto* h10 = new QHBoxLayout(Panel10);
  h10->setContentsMargins(0, 0, 0, 0);
  esborra1 = Pulsador_w(Panel10, "esborra1");
  h10->addWidget(esborra1);
  h10->addStretch();
  v3->addWidget(Panel10);
  std::tie(Button13, Button8) = botones(p3, v3, "Button13", "Button8", "Cancelar3");

  // Page 4: the summary.
  QWidget* p4 = pagina("TabSheet4");
  auto* v4 = new QVBoxLayout(p4);
  Taula1 = tabla(p4, v4, "escollit1", "Taula1", escollit1, 0);
  auto* hi = new QHBoxLayout;
  Image2 = new QLabel(p4);
  Image2->setObjectName("Image2");
  Image2->setFixedSize(160, 120);
  Image2->setScaledContents(true);
  auto* vi = new QVBoxLayout;
  Framescollit = Etiqueta_w(p4, "Framescollit");
  RichEdit1 = new QTextEdit(p4);
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setReadOnly(true);
  vi->addWidget(Framescollit);
  vi->addWidget(RichEdit1);
  hi->addWidget(Image2);
  hi->addLayout(vi, 1);
  v4->addLayout(hi, 1);
  std::tie(Button14, Button9) = botones(p4, v4, "Button14", "Button9", "Cancelar4");

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
  connect(Button13, &QPushButton::clicked, this, [this] { Button13Click(); });
  connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
  for (QPushButton* c : cancelar)
    connect(c, &QPushButton::clicked, this, [this] { Cancelar4Click(); });
  connect(esborra, &QPushButton::clicked, this, [this] { esborraClick(); });
  connect(esborra1, &QPushButton::clicked, this, [this] { esborra1Click(); });
  connect(capturar, &QPushButton::clicked, this, [this] { capturarClick(); });
  connect(ButtontObrirVideo, &QToolButton::clicked, this, [this] { ButtontObrirVideoClick(); });
  connect(EditVideo, &QLineEdit::returnPressed, this, [this] { EditVideoKeyPress(); });
  // Makes the slot for a button that calls one method of the player. The player is looked up at
  // the click and not now, since it does not exist yet and is remade after each closing.
  auto video = [this](void (TVideoVetra::*accion)()) {
    return [this, accion] {
      if (video_) (video_.get()->*accion)();
    };
  };
  connect(play, &QPushButton::clicked, this, video(&TVideoVetra::Continua));
  connect(pause, &QPushButton::clicked, this, video(&TVideoVetra::Pausa));
  connect(stop, &QPushButton::clicked, this, video(&TVideoVetra::Para_Video));
  connect(Button6, &QPushButton::clicked, this, video(&TVideoVetra::Rebobina));
  connect(Button5, &QPushButton::clicked, this, video(&TVideoVetra::Avance_Rapido));
  connect(Button12, &QPushButton::clicked, this, video(&TVideoVetra::Fotograma_Anterior));
  connect(Button11, &QPushButton::clicked, this, video(&TVideoVetra::Fotograma_Siguiente));
  // The user's moves of the bar seek; the player's own moves are blocked.
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
    // The slider is there before the player is, so a move without a video does nothing.
    if (video_ && video_->Grabber()) video_->Grabber()->Player_Track_Bar_Moved(v);
  });
  // Both widgets send their mouse events through eventFilter, which tells a drag of the target
  // from a plain click.
  Image1->installEventFilter(this);
  Panel_arrastrar->installEventFilter(this);
  resize(560, 520);
}

TForm_Wizard_Video::~TForm_Wizard_Video() {
  // The player holds a plain pointer to the bar, so it is taken away before either of them is
  // destroyed.
  if (video_ && video_->Grabber()) video_->Grabber()->Pon_Player_Track_Bar(nullptr);
  video_.reset();
}

// Starts a new run: it keeps a copy of the document's callbacks, forgets the point, the frame and
// the file of the last run, and sets the texts again in the current language. No player is made
// here; that waits for the video page.
void TForm_Wizard_Video::Muestra(const TDocumentoVideo& documento) {
  documento_ = documento;
  posicion_ = TPuntoCoord();
  posicion_valida_ = false;
  id_track_ = 0;
  indice_ = -1;
  capturado_ = false;
  frame_capturado_ = tiempo_capturado_ = 0;
  fichero_video_ = TStringNomFitx();
  imagen_capturada_ = TStringNomFitx();
  arrastre_pendiente_ = arrastrando_ = false;
  EditVideo->clear();
  Edit->clear();

  setWindowTitle(Qw(Idioma_Video.Texto(17)));
  Titul->setText(Qw(Idioma_Video.Texto(17)));
  Info->setText(Qw(Idioma_Video.Texto(18)));
  Info1->setText(Qw(Idioma_Video.Texto(30)));
  Escollir->setText(Qw(Idioma_Video.Texto(19)));
  Arrastrar->setText(Qw(Idioma_Video.Texto(20)));
  escollit->setText(Qw(Idioma_Video.Texto(21)));
  escollit1->setText(Qw(Idioma_Video.Texto(21)));
  esborra->setText(Qw(Idioma_Video.Texto(25)));
  esborra1->setText(Qw(Idioma_Video.Texto(25)));
  EscollirFrame->setText(Qw(Idioma_Video.Texto(22)));
  ButtontObrirVideo->setText(Qw(Idioma_Video.Texto(23)));
  EditVideo->setPlaceholderText(Qw(Idioma_Video.Texto(23)) + "...");
  capturar->setText(Qw(Idioma_Video.Texto(24)));
  Framescollit->setText(Qw(Idioma_Video.Texto(28)));
  // The texts are borrowed from the menu, where an ampersand marks the shortcut letter; here it is
  // removed.
  play->setText(Qw(Idioma_Menu.Texto(8)).remove('&'));
  pause->setText(Qw(Idioma_Menu.Texto(9)).remove('&'));
  stop->setText(Qw(Idioma_Menu.Texto(10)).remove('&'));
  for (QPushButton* b : {Button1, Button7, Button8})
    b->setText(Boton_w(Idioma_Windows.Siguiente, "&Siguiente"));
  for (QPushButton* b : {Button10, Button13, Button14}) b->setText(Boton_w(Idioma_Windows.Atras, "&Atras"));
  Button9->setText(Boton_w(Idioma_Windows.Terminar, "&Terminar"));
  // The search goes through the children by name, so a cancel button added to a page needs a name
  // that starts with Cancelar to get its caption.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->objectName().startsWith("Cancelar")) b->setText(Boton_w(Idioma_Windows.Cancelar, "&Cancelar"));
  Muestra_Punto();
  // Without the picture the wizard works the same.
  QPixmap imagen(Ruta_Programa_w("wiza.bmp"));
  if (!imagen.isNull()) Image3->setPixmap(imagen);
  Muestra_Pagina(0);
  show();
  raise();
  activateWindow();
}

// Counts pages from 1, while Muestra_Pagina takes them from 0: Muestra_Pagina(2) makes this return
// 3.
int TForm_Wizard_Video::Pagina() const { return PageControl->currentIndex() + 1; }

void TForm_Wizard_Video::Muestra_Pagina(int pagina) { PageControl->setCurrentIndex(pagina); }

// Asks the document for the track at each use instead of keeping a pointer. Number 0 means none
// chosen, and callers must be ready for null.
TVolGPS* TForm_Wizard_Video::Track_Elegido() const {
  if (id_track_ == 0 || !documento_.Track) return nullptr;
  return documento_.Track(id_track_);
}

// Takes the point as chosen if the track has it, else leaves the wizard without one. The number
// and the index are stored first because Track_Elegido reads the number. The redraw at the end
// lets the map show the new mark or lose the old one.
void TForm_Wizard_Video::Pon_Punto(uint64_t track, int punto) {
  id_track_ = track;
  indice_ = punto;
  TVolGPS* t = Track_Elegido();
  posicion_valida_ = t && t->Existe_Punto(punto);
  posicion_ = posicion_valida_ ? t->Punto(punto).Coord : TPuntoCoord();
  if (!posicion_valida_) indice_ = -1;
  Muestra_Punto();
  Button7->setEnabled(posicion_valida_);
  if (documento_.Redibuja) documento_.Redibuja();
}

// Fills the tables of pages 2 and 4 together, from empty each time, so repeated calls do not pile
// up rows. Without a valid point the names are still listed, with blank values: three rows on page
// 2 and four in the summary.
void TForm_Wizard_Video::Muestra_Punto() {
  Taula->setRowCount(0);
  Taula1->setRowCount(0);
  if (posicion_valida_) {
    DString texto;
    posicion_.Texto(texto, false);
    for (QTableWidget* t : {Taula, Taula1}) Anade_Fila_w(t, Idioma_DorodEDE.Texto(21), Qw(texto.Texto()));
    TVolGPS* track = Track_Elegido();
    // The position is a copy and can be shown alone; the date and the time are read from the
    // track, so they need it and the point to be there still.
    if (track && track->Existe_Punto(indice_)) {
      const TTempsUTC& hora = track->Punto(indice_).Hora;
      DString fecha, horas;
      hora.Texto_Fecha_Mes(fecha);
      hora.Texto_Hora(horas);
      for (QTableWidget* t : {Taula, Taula1}) {
        Anade_Fila_w(t, Idioma_Competicion.Texto(13), Qw(fecha.Texto()));
        Anade_Fila_w(t, Idioma_Vuelos.Texto(26), Qw(horas.Texto()));
      }
    }
    return;
  }
  for (const char* clave : {Idioma_DorodEDE.Texto(21), Idioma_Competicion.Texto(13), Idioma_Vuelos.Texto(26)})
    Anade_Fila_w(Taula, clave, {});
  for (const char* clave : {Idioma_DorodEDE.Texto(176), Idioma_DorodEDE.Texto(177), Idioma_Competicion.Texto(13),
                            Idioma_Vuelos.Texto(26)})
    Anade_Fila_w(Taula1, clave, {});
}

// Marks the chosen point in red on the document's map. It draws nothing while the wizard is
// hidden, without a chosen point or track, or when the position cannot be turned into a pixel.
void TForm_Wizard_Video::Pinta_Punto() {
  if (!isVisible() || !posicion_valida_ || !Track_Elegido() || !documento_.Dc) return;
  IDC_Senderix* dc = documento_.Dc();
  TPointIG p;
  if (!dc || !dc->Coord_a_Pixel(posicion_, p)) return;
  const TColorIG rojo = TColorIG::TColorIG_RGB(255, 0, 0);
  dc->Set_Brocha(rojo);
  dc->Set_Pluma(rojo, 1);
  dc->Pinta_Circulo(p, 10);
}

void TForm_Wizard_Video::Button1Click() {
  Muestra_Pagina(1);
  QPixmap objetivo(Ruta_Programa_w("target.bmp"));
  if (!objetivo.isNull()) Image1->setPixmap(objetivo);
  Image1->setFixedSize(50, 50);
  // Next stays off until a point is chosen, but a point kept from an earlier visit to the page
  // turns it on at once.
  Button7->setEnabled(posicion_valida_);
}

// Follows the drag with two flags: a left press on the target makes it pending, the first move
// makes it a drag, and the release drops it. A press and release without a move in between drops
// nothing. Returning true keeps the event from the widget.
bool TForm_Wizard_Video::eventFilter(QObject* o, QEvent* e) {
  if (o != Image1 && o != Panel_arrastrar) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (o == Image1 && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        arrastre_pendiente_ = true;
        return true;
      }
      break;
    case QEvent::MouseMove:
      if (arrastre_pendiente_) {
        // The press on the target grabbed the mouse: the move starts the drag.
        Image1->setCursor(Qt::DragMoveCursor);
        arrastre_pendiente_ = false;
        arrastrando_ = true;
      }
      return arrastrando_;
    case QEvent::MouseButtonRelease: {
      // Remembered before the flags are cleared, so the drag is already over when the drop is
      // handled and calls the document.
      const bool habia = arrastrando_;
      arrastre_pendiente_ = arrastrando_ = false;
      Image1->setCursor(Qt::OpenHandCursor);
      if (habia) Suelta_Objetivo(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
      return habia;
    }
    default: break;
  }
  return false;
}

// The document turns the screen position into a track and a point. When it finds none, the point
// chosen before stays.
void TForm_Wizard_Video::Suelta_Objetivo(const QPoint& global) {
  uint64_t track = 0;
  int punto = -1;
  if (!documento_.Punto_En_Pantalla || !documento_.Punto_En_Pantalla(global, track, punto)) return;
  Pon_Punto(track, punto);
}

// The track's number is left as it was; the cleared validity flag is enough to stop the mark from
// being painted.
void TForm_Wizard_Video::esborraClick() {
  posicion_ = TPuntoCoord();
  posicion_valida_ = false;
  indice_ = -1;
  Muestra_Punto();
  Button7->setEnabled(false);
  if (documento_.Redibuja) documento_.Redibuja();
}

// Makes the player on first need and returns at once when there is one, so both the page change
// and the opening of a file can call it. The bar is kept between players, while the surface is
// made new with each.
void TForm_Wizard_Video::Crea_Video() {
  if (video_) return;
  superficie_ = new TFrame_Video(PanelVideo);
  // Without the document: the wizard's video marks no track.
  video_ = std::make_unique<TVideoVetra>(this, superficie_, nullptr);
  if (!barra_) barra_ = std::make_unique<TBarraSlider>(TrackBar1);
  if (TVideoGrabber* g = video_->Grabber()) {
    g->Pon_Player_Track_Bar(barra_.get());
    // The callback keeps a pointer to the wizard, which owns the player and destroys it at the
    // latest in its own destructor.
    g->OnFrameProgress = [this](int64_t frame) { VideoGrabberFrameProgress(frame); };
  }
}

void TForm_Wizard_Video::Button7Click() {
  Crea_Video();
  Muestra_Pagina(2);
  Refresca_Texto_Frame();
  // Until a frame is captured the page shows just the choice of the file; Abre_Video brings the
  // controls out.
  Muestra_Controles_Video(capturado_);
  Button8->setEnabled(capturado_);
}

void TForm_Wizard_Video::Muestra_Controles_Video(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{PanelVideo, TrackBar1, play, Button6, Button5, Button12, Button11,
                                                    pause, stop, capturar, esborra1, Edit, RichEdit, Panel10, Panel12})
    w->setVisible(visible);
  // The surface is not in a layout, so it is fitted to the panel by hand when the controls are
  // shown.
  if (superficie_ && visible) superficie_->setGeometry(PanelVideo->rect());
}

// Opens the file and shows the controls whether or not it succeeds; the result tells the caller
// which. The name is stored either way.
bool TForm_Wizard_Video::Abre_Video(const char* fichero) {
  Crea_Video();
  fichero_video_ = TStringNomFitx(fichero);
  // A video that cannot be opened leaves the player empty, without a message.
  const bool ok = video_->Abre_Video(fichero, nullptr, 1.0);
  EditVideo->setText(Qw(fichero));
  Refresca_Texto_Frame();
  Muestra_Controles_Video(true);
  return ok;
}

void TForm_Wizard_Video::ButtontObrirVideoClick() {
  static const char* filtro = "*.mpg;*.mpeg;*.vro;*.avi;*.wav;*.mp3;*.asf;*.wmv;*.vob";
  // The list of patterns also stands as the starting file name, for the dialog and for the hook
  // that can take its place.
  TStringNomFitx elegido(filtro);
  bool ok = false;
  if (Elige_Fichero) {
    ok = Elige_Fichero(filtro, elegido);
  } else {
    plat::File_Dialog_Request r;
    r.file_name = filtro;
    std::string patrones(filtro);
    // The dialog gets its patterns parted by spaces: "*.mpg;*.mpeg" becomes "*.mpg *.mpeg".
    for (char& c : patrones)
      if (c == ';') c = ' ';
    r.filters = {{"Video", patrones}, {"*.*", "*"}};
    plat::File_Dialog_Result res;
    ok = plat::File_Dialog(r, res) && !res.files.empty();
    if (ok) elegido = TStringNomFitx(res.files[0].c_str());
  }
  if (ok) Abre_Video(elegido.Texto());
}

// Runs on Return in the file box. An empty text or a path that is not a file clears the stored
// name and leaves the player as it is.
void TForm_Wizard_Video::EditVideoKeyPress() {
  const std::string texto = EditVideo->text().toStdString();
  fichero_video_ = TStringNomFitx(texto.c_str());
  if (!texto.empty() && QFileInfo(QString::fromStdString(texto)).isFile()) {
    Abre_Video(texto.c_str());
  } else {
    fichero_video_ = TStringNomFitx();
  }
}

// Pads each time part to two digits: frame 250 at 0, 0, 10 and 0 reads "Frame: 250 Temps: 00:00:10
// 00".
QString TForm_Wizard_Video::Texto_Progreso(int64_t frame, int horas, int minutos, int segundos, int fotograma) {
  DString t;
  t.Formatea("Frame: %lld Temps: %.2d:%.2d:%.2d %.2d", static_cast<long long>(frame), horas, minutos, segundos,
             fotograma);
  return Qw(t.Texto());
}

void TForm_Wizard_Video::VideoGrabberFrameProgress(int64_t frame) {
  TVideoGrabber* g = video_ ? video_->Grabber() : nullptr;
  if (!g) return;
  Edit->setText(Texto_Progreso(frame, int(g->Frame_Info(2)), int(g->Frame_Info(3)), int(g->Frame_Info(4)),
                               int(g->Frame_Info(5))));
}

// Without a captured frame the names stay and their values are blank. Time counts ten million
// units to the second and the division drops the rest: 125000000 shows as "12 s".
QString TForm_Wizard_Video::Texto_Frame(const char* video, bool capturado, int64_t frame, int64_t tiempo) {
  const QString nombre = QFileInfo(Qw(video)).fileName();
  QString t = Qw(Idioma_Video.Texto(27)) + ": " + nombre + "\n" + Qw(Idioma_Video.Texto(26)) + ": ";
  if (capturado) t += QString::number(frame);
  t += "\n" + Qw(Idioma_Competicion.Texto(13)) + ": ";
  if (capturado) t += QString::number(tiempo / 10000000) + " s";
  return t;
}

void TForm_Wizard_Video::Refresca_Texto_Frame() {
  const QString t = Texto_Frame(fichero_video_.Texto(), capturado_, frame_capturado_, tiempo_capturado_);
  RichEdit->setPlainText(t);
  RichEdit1->setPlainText(t);
}

void TForm_Wizard_Video::capturarClick() {
  if (!video_) return;
  TVideoGrabber* g = video_->Grabber();
  if (!g || !g->Player_Open()) return;
  // Paused before the positions are read, so that the frame number, the time and the saved picture
  // are not taken while the video plays on.
  video_->Pausa();
  frame_capturado_ = g->Player_Frame_Position();
  tiempo_capturado_ = g->Player_Time_Position();
  capturado_ = true;
  Button8->setEnabled(true);
  // Each capture asks for a new temporary name; the picture is loaded from it when the summary
  // opens.
  imagen_capturada_ = temporales_.Nuevo_Temporal("jpg");
  g->Capture_Frame_To(imagen_capturada_.Texto(), 2);
  Refresca_Texto_Frame();
}

// Forgets the frame but not the video, which stays open for another capture. The old picture's
// name is kept too, but Next is off until a capture replaces it.
void TForm_Wizard_Video::esborra1Click() {
  capturado_ = false;
  frame_capturado_ = tiempo_capturado_ = 0;
  Button8->setEnabled(false);
  Refresca_Texto_Frame();
}

void TForm_Wizard_Video::Button8Click() {
  Muestra_Pagina(3);
  Muestra_Punto();
  QPixmap imagen(Qw(imagen_capturada_.Texto()));
  // Set even when the file could not be loaded: an empty picture clears the one from an earlier
  // visit.
  Image2->setPixmap(imagen);
  Refresca_Texto_Frame();
}

// Works out when the video began: the hour of the point less the time of the captured frame. With
// a point at 10:05:00 and a frame at 125000000 units, 12 whole seconds are taken off and the video
// starts at 10:04:48. If the track or its point is no longer there, nothing is linked and the
// wizard stays open.
void TForm_Wizard_Video::Button9Click() {
  TVolGPS* track = Track_Elegido();
  if (!track || !track->Existe_Punto(indice_)) return;
  // A copy, so the subtraction does not touch the hour stored in the track.
  TTemps inicio = track->Punto(indice_).Hora;
  inicio.Resta(TDifTemps(double(tiempo_capturado_ / 10000000)));
  // Read while the player still exists, since close() destroys it; without a player the length is
  // 0.
  const int64_t duracion = video_ && video_->Grabber() ? video_->Grabber()->Player_Duration() / 10000000 : 0;
  TStringNomFitx video(fichero_video_);
  // Beside the track's file the video goes by its bare name.
  if (!track->Fichero.Es_Vacio()) video.Quita_Directorio_Si_Igual(track->Fichero);
  DString error;
  track->Vincula_Video_a_Track(video.Texto(), inicio, TDifTemps(double(duracion)), error);
  if (documento_.Refresca) documento_.Refresca();
  close();
}

// Takes the player down in order: first its link to the bar, then the player, and last the surface
// it draws on. With video_ empty, the next run makes a new one.
void TForm_Wizard_Video::closeEvent(QCloseEvent* e) {
  if (video_ && video_->Grabber()) video_->Grabber()->Pon_Player_Track_Bar(nullptr);
  video_.reset();
  superficie_ = nullptr;
  // Looked up among the panel's children instead of through superficie_: if the surface has
  // already gone, the search gives null and the delete does nothing.
  delete PanelVideo->findChild<TFrame_Video*>();
  QWidget::closeEvent(e);
}
