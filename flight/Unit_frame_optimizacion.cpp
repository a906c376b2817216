/*
 * Runs the contest optimisation of one track and shows its outcome as a route on the map and as a
 * text report. Inicializa stores the viewer, the track and the field source, fills the lists and
 * starts a first run over a complete rule set; a later choice in the lists reruns it for one route
 * type. Both ways go through Ejecuta_Optimizacion, which lends Datos a working route and copies
 * the result back. Ruta is the frame's own until Optimiza_Track hands it to the viewer's route
 * set, so the handlers call Ruta_Valida before they use it, and that closes the frame when the
 * route is gone.
 */
#include "Unit_frame_optimizacion.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "Cjtos_elementos.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Optimizacion_olc.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Proceso_lento.h"
#include "Ruta.h"
#include "Vol_gps.h"

namespace {

QString Texto_Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

// What the slow-process worker runs: a rule set (tipo < 0) or one route type.
struct TTareaOptimizacion {
  TDatosOLC* datos;
  int reglas;
  int tipo;
};

// The task itself reports no failure: it returns true after either call, and the result is left in
// the route that Datos points to.
bool Tarea_Optimiza(void* dato, DString& error, TMonitorProc* monitor) {
  auto* t = static_cast<TTareaOptimizacion*>(dato);
  if (t->tipo < 0)
    t->datos->Optimiza_Reglas(t->reglas, monitor);
  else
    t->datos->Optimiza(t->tipo, monitor);
  (void)error;
  return true;
}

// The report's columns: tab stops of this many pixels at the frame's own font
// size, scaled with the text.
constexpr double kTab_Informe = 110;
// The smallest text the report shrinks to before its lines wrap instead.
constexpr double kPuntos_Minimos = 7;

// The width that the widest line of a text takes in a font, tabs included.
double Ancho_Lineas(const QString& texto, const QFont& fuente, double tab) {
  // Each line is laid out alone, with the same tab distance the memo will get. With tabs every 110
  // pixels, a cell of 50 pixels puts the next one at 110, but a cell of 120 puts it at 220, so the
  // width cannot be had by adding up the pieces of text.
  QTextOption opcion;
  opcion.setTabStopDistance(tab);
  opcion.setWrapMode(QTextOption::NoWrap);
  double ancho = 0;
  for (QString l : texto.split('\n')) {
    l.remove('\r');
    QTextLayout layout(l, fuente);
    layout.setTextOption(opcion);
    layout.beginLayout();
    QTextLine linea = layout.createLine();
    if (linea.isValid()) {
      // Far wider than a report line, so the natural width is that of the text and not of a limit.
      linea.setLineWidth(1e6);
      ancho = std::max(ancho, linea.naturalTextWidth());
    }
    layout.endLayout();
  }
  return ancho;
}

void Muestra_Dialogo_Defecto(TFrame_Optimizacion& f) {
  TForm_OLC dialogo(&f);
  dialogo.Muestra(f.Visor, f.Track, &f.Datos, false);
}

}  // namespace

std::function<void(TFrame_Optimizacion&)> TFrame_Optimizacion::Muestra_Dialogo = Muestra_Dialogo_Defecto;

TFrame_Optimizacion::TFrame_Optimizacion(QWidget* padre) : QFrame(padre), Ruta(new TRuta(nullptr)) {
  setObjectName("Frame_Optimizacion");
  PanelTipoRuta = new QWidget(this);
  LabelTipo = new QLabel(PanelTipoRuta);
  ComboBoxCompetitionType = new QComboBox(PanelTipoRuta);
  LabelTipoRuta = new QLabel(PanelTipoRuta);
  ComboBoxTipoRuta = new QComboBox(PanelTipoRuta);
  LabelTipo->setGeometry(4, 4, 260, 20);
  ComboBoxCompetitionType->setGeometry(4, 26, 260, 26);
  LabelTipoRuta->setGeometry(4, 58, 260, 20);
  ComboBoxTipoRuta->setGeometry(4, 80, 260, 26);
  PanelDetallesRuta = new QWidget(this);
  MemoDescripcionRuta = new QPlainTextEdit(PanelDetallesRuta);
  MemoDescripcionRuta->setReadOnly(true);
  MemoDescripcionRuta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoDescripcionRuta->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoDescripcionRuta->setTabStopDistance(110);
  PanelBotones = new QWidget(this);
  BotGuardarEnTrack = new QPushButton(PanelBotones);
  BotEnviarOLCServer = new QPushButton(PanelBotones);
  BotModificarPuntos = new QPushButton(PanelBotones);
  BotCerrar1 = new QPushButton("x", PanelBotones);
  BotEnviarOLCServer->setGeometry(4, 8, 184, 28);
  BotGuardarEnTrack->setGeometry(4, 42, 184, 28);
  BotModificarPuntos->setGeometry(4, 76, 184, 28);
  BotCerrar1->setGeometry(166, 0, 22, 22);
  BotGuardarEnTrack->hide();
  BotModificarPuntos->hide();
  BotCerrar1->hide();
  // The frame manager docks a frame at its own size: 220 high.
  resize(900, 220);
  // activated comes only from a choice by the user: filling the lists or setting their index in
  // code starts no optimisation.
  connect(ComboBoxCompetitionType, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxCompetitionTypeChange(); });
  connect(ComboBoxTipoRuta, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxTipoRutaChange(); });
  connect(BotGuardarEnTrack, &QPushButton::clicked, this, [this] { BotGuardarEnTrackClick(); });
  connect(BotEnviarOLCServer, &QPushButton::clicked, this, [this] { BotEnviarOLCServerClick(); });
  connect(BotCerrar1, &QPushButton::clicked, this, [this] { BotCerrar1Click(); });
}

TFrame_Optimizacion::~TFrame_Optimizacion() {
  // A route never handed to the viewer is the frame's own.
  if (Ruta && !Ruta_Entregada) delete Ruta;
}

QSize TFrame_Optimizacion::sizeHint() const { return QSize(QFrame::sizeHint().width(), 220); }

// The choices' panel and the buttons' panel keep their widths (resizeEvent):
// the report gets the rest, less its panel's margins, its frame and its
// scroll bar.
QSize TFrame_Optimizacion::minimumSizeHint() const {
  const QPlainTextEdit* m = MemoDescripcionRuta;
  const int alrededor = 2 * m->frameWidth() + m->verticalScrollBar()->sizeHint().width();
  // The 490 follows the layout: resizeEvent gives the report's panel the width less 482 and
  // Coloca_Memo takes off 8 more, so a frame 900 wide has a memo of 410. Change the three
  // together.
  return QSize(490 + alrededor + Ancho_Minimo_Informe, 150);
}

// The order counts: Pon_Texto_Enviar and Optimiza_Track read Datos.Reglas, and Llena_Tipos_Ruta
// reads the competition list, so both are set first. Clearing Ocupado lets Optimiza_Track run.
void TFrame_Optimizacion::Inicializa(const TVisorOLC& visor, TVolGPS* track, TElementoGPS* fuente_campos) {
  Visor = visor;
  Track = track;
  Fuente_Campos = fuente_campos;
  Ocupado = false;
  LabelTipoRuta->setText(Texto_Q(Idioma_OLC.Texto(14)));
  BotGuardarEnTrack->setText(Texto_Q(Idioma_OLC.Texto(44)));
  BotEnviarOLCServer->setText(Texto_Q(Idioma_OLC.Texto(45)));
  LabelTipo->setText(Texto_Q(Idioma_OLC.Texto(46)));
  BotModificarPuntos->hide();
  ComboBoxCompetitionType->clear();
  for (const char* n : olc::Nombres_Reglas) ComboBoxCompetitionType->addItem(Texto_Q(n));
  ComboBoxCompetitionType->setCurrentIndex(0);
  Datos.Reglas = 0;
  Pon_Texto_Enviar();
  MemoDescripcionRuta->clear();
  Llena_Tipos_Ruta();
  Optimiza_Track();
}

bool TFrame_Optimizacion::Ejecuta_Optimizacion(int reglas, int tipo) {
  // The worker fills a route of its own: the viewer may paint the shown one
  // meanwhile. The result replaces it back on this thread.
  TRuta trabajo(nullptr);
  TRuta* mostrada = Datos.Ruta_OLC;
  if (mostrada) trabajo.Copia(*mostrada);
  // From here until the pointer is put back, Datos works on a local route that starts as a copy of
  // the shown one.
  Datos.Ruta_OLC = &trabajo;
  TTareaOptimizacion t{&Datos, reglas, tipo};
  DString error;
  const bool ok = Ejecuta_Proceso_Lento(Tarea_Optimiza, &t, error, "Optimization...", Idioma_DorodEDE.Texto(1));
  // Restored before either return, since trabajo ends with this method and Datos would be left
  // pointing at it. After a failure the shown route is therefore unchanged.
  Datos.Ruta_OLC = mostrada;
  if (!ok) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
    return false;
  }
  if (mostrada) {
    mostrada->Copia(trabajo);
    mostrada->Tarea_Cerrada = trabajo.Tarea_Cerrada;
    mostrada->Desmarca_Modificado();
  }
  return true;
}

void TFrame_Optimizacion::Optimiza_Track() {
  // Ocupado keeps a second call from starting while the first is still at work.
  if (Ocupado || !Ruta) return;
  Ocupado = true;
  {
    plat::Busy_Cursor_Guard reloj;
    // The track keeps a stored result until the user stores a new one:
    // merely looking must not lose it.
    Datos.Inicializa(Track, Ruta, Fuente_Campos);
    // The -1 asks for the whole rule set. The result is not tested: after a failure the route is
    // still handed over, and the Num_Balizas checks below skip the selection and the fit when it
    // is empty.
    Ejecuta_Optimizacion(Datos.Reglas, -1);
    if (Visor.Rutas) {
      Visor.Rutas->Anyade_Ruta(Ruta, -1);
      Ruta_Entregada = true;
    }
    if (Visor.Redibuja) Visor.Redibuja();
    if (Ruta->Num_Balizas() > 0) {
      // Looked up by the stored type, because position and type differ: under rule set 2, type 0
      // stands at position 4.
      for (int i = 0; i < ComboBoxTipoRuta->count(); ++i)
        if (ComboBoxTipoRuta->itemData(i).toInt() == Datos.Tipo_Ruta) ComboBoxTipoRuta->setCurrentIndex(i);
    }
    Muestra_Informe();
    if (Visor.Encuadra && Ruta->Num_Balizas() > 0) Visor.Encuadra(Ruta);
  }
  Ocupado = false;
}

void TFrame_Optimizacion::ComboBoxTipoRutaChange() {
  const int reglas = ComboBoxCompetitionType->currentIndex();
  // Rule set 1 has a single type, 3. For the others the item's data gives the type number, not its
  // place in the list.
  Datos.Tipo_Ruta = reglas == 1 ? 3 : ComboBoxTipoRuta->currentData().toInt();
  Datos.Reglas = reglas < 0 ? 0 : reglas;
  Pon_Texto_Enviar();
  // A false means that Cierra, and with it OnCierre, has already run, so nothing more of the frame
  // is used.
  if (!Ruta_Valida()) return;
  if (Ejecuta_Optimizacion(Datos.Reglas, Datos.Tipo_Ruta)) {
    Muestra_Informe();
    if (Visor.Redibuja) Visor.Redibuja();
    if (Visor.Encuadra && Ruta && Ruta->Num_Balizas() > 0) Visor.Encuadra(Ruta);
  }
}

void TFrame_Optimizacion::ComboBoxCompetitionTypeChange() {
  // An index of -1, no selection, counts as rule set 0.
  Datos.Reglas = std::max(ComboBoxCompetitionType->currentIndex(), 0);
  Llena_Tipos_Ruta();
  ComboBoxTipoRutaChange();
}

void TFrame_Optimizacion::Llena_Tipos_Ruta() {
  ComboBoxTipoRuta->clear();
  const int reglas = std::max(ComboBoxCompetitionType->currentIndex(), 0);
  std::vector<int> tipos = {0, 1, 2};
  // A position in tipos, not a type: rule set 0 starts on position 2, which is type 2, while rule
  // set 2 starts on position 0, which is type 4.
  int elegido = 2;
  if (reglas == 1) {
    tipos = {3};
    elegido = 0;
  } else if (reglas == 2) {
    tipos = {4, 5, 6, 7, 0, 8, 1};
    elegido = 0;
  }
  for (int t : tipos) ComboBoxTipoRuta->addItem(Texto_Q(Nombre_Tipo_Ruta_OLC(t).Texto()), t);
  ComboBoxTipoRuta->setCurrentIndex(elegido);
}

void TFrame_Optimizacion::Pon_Texto_Enviar() {
  BotEnviarOLCServer->setText(Datos.Reglas == 2 ? QString("Send to CFD server") : Texto_Q(Idioma_OLC.Texto(45)));
}

void TFrame_Optimizacion::BotGuardarEnTrackClick() {
  if (Ruta_Valida() && Track) Datos.Guarda_En_Track(*Track);
}

void TFrame_Optimizacion::BotEnviarOLCServerClick() {
  if (!Ruta_Valida()) return;
  if (Datos.Reglas == 2) {
    DString host = olc::Servidor_CFD();
    if (host.Es_Vacia()) {
      plat::Message_Box(Idioma_Windows.Texto(53),
                        Idioma_DorodEDE.Texto(1), plat::MB_ICONINFORMATION);
      return;
    }
    // However many slashes end the address, they are dropped before the path is appended: "host//"
    // becomes "host".
    std::string url = host.Texto();
    while (!url.empty() && url.back() == '/') url.pop_back();
    plat::Shell_Open(url + olc::Ruta_CFD);
    return;
  }
  if (Muestra_Dialogo) Muestra_Dialogo(*this);
}

// More than a test: when the route is no longer in the viewer it closes the frame. Contiene
// decides if the viewer supplies it; only without it is the route set searched.
bool TFrame_Optimizacion::Ruta_Valida() {
  if (Ruta && Visor.Contiene && Visor.Contiene(Ruta)) return true;
  if (Ruta && !Visor.Contiene && Visor.Rutas && Visor.Rutas->Rutas.Busca(Ruta) >= 0) return true;
  Cierra();
  return false;
}

void TFrame_Optimizacion::Quita_Ruta() {
  if (!Ruta) return;
  // Three cases: a route found in the set is taken out before it is deleted, so the set keeps no
  // dangling pointer; one never handed over is simply deleted; one handed over but no longer found
  // is left alone, as it is not the frame's to delete.
  const int i = Visor.Rutas ? Visor.Rutas->Rutas.Busca(Ruta) : -1;
  if (i >= 0) {
    Visor.Rutas->Rutas.Quita_Elem(i);
    delete Ruta;
    if (Visor.Redibuja) Visor.Redibuja();
  } else if (!Ruta_Entregada) {
    delete Ruta;
  }
  Ruta = nullptr;
  Ruta_Entregada = false;
  // Datos holds the same pointer and must forget it too.
  Datos.Ruta_OLC = nullptr;
}

void TFrame_Optimizacion::Cierra() {
  Quita_Ruta();
  // Last, so that nothing of the frame is used after the owner's handler.
  if (OnCierre) OnCierre(this);
}

void TFrame_Optimizacion::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  const int w = width(), h = height();
  if (w <= h) return;
  PanelTipoRuta->setGeometry(4, 4, 274, h - 8);
  // At a width of 900 this panel runs from 282 to 700 and the buttons start at 704; the two outer
  // panels keep their widths and this one takes up the change.
  PanelDetallesRuta->setGeometry(282, 4, w - 482, h - 8);
  PanelBotones->setGeometry(w - 196, 4, 192, h - 8);
  Coloca_Memo();
}

void TFrame_Optimizacion::Coloca_Memo() {
  MemoDescripcionRuta->setGeometry(4, 8, PanelDetallesRuta->width() - 8, PanelDetallesRuta->height() - 12);
  Ajusta_Texto_Memo();
}

void TFrame_Optimizacion::Muestra_Informe() {
  DString informe;
  Datos.Texto_Informe(informe);
  MemoDescripcionRuta->setPlainText(Texto_Q(informe.Texto()));
  // Must follow the new text, which the fit reads back from the memo.
  Ajusta_Texto_Memo();
}

// The report is a table: its lines are kept whole, in a smaller text where the
// memo is narrow, and wrap only where even the smallest text would be cut.
void TFrame_Optimizacion::Ajusta_Texto_Memo() {
  QPlainTextEdit* m = MemoDescripcionRuta;
  const QString texto = m->toPlainText();
  const double disponible = m->width() - 2 * m->frameWidth() - m->verticalScrollBar()->sizeHint().width() -
                            2 * m->document()->documentMargin() - 2;  // the cursor's width
  // Starts from the frame's font, not the memo's, which an earlier fit may have shrunk; so the
  // text grows again when the panel widens.
  QFont fuente = font();
  // pointSizeF is -1 for a font sized in pixels; 9 points then serve as the base.
  const double base = fuente.pointSizeF() > 0 ? fuente.pointSizeF() : 9.0;
  double puntos = base;
  double tab = kTab_Informe;
  bool cabe = false;
  // Goes down in half points until the text fits or the next step would pass the minimum. From 9
  // it tries 9, 8.5, 8, 7.5 and 7, where the tab distance has shrunk to 110 * 7 / 9, about 86
  // pixels. A base under 7.5 gets a single try.
  for (;;) {
    fuente.setPointSizeF(puntos);
    tab = kTab_Informe * puntos / base;
    cabe = Ancho_Lineas(texto, fuente, tab) <= disponible;
    if (cabe || puntos - 0.5 < kPuntos_Minimos) break;
    puntos -= 0.5;
  }
  m->setFont(fuente);
  m->setTabStopDistance(tab);
  m->setLineWrapMode(cabe ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}
