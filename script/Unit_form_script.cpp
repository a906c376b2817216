/*
 * Runs a Vetrascript editor and step debugger in one window, with a breakpoint margin, a variable
 * list and a syntax tree. A run goes on a worker thread, whose interpreter calls Paso_Depuracion
 * with the node it has reached; there the worker may show the position through the main thread and
 * wait on its event until a button wakes it. The buttons steer it through Pausa_Pedida,
 * Parada_Pedida and Animado. hilo_ is non-null from the start of a run until Fin_Depuracion, and
 * the window tests it to know whether a run is going. Node positions refer to the copy of the text
 * they were parsed from.
 */
#include "Unit_form_script.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <thread>

#include "Elemento_io.h"
#include "Fichero_idioma.h"
#include "Idioma_gps.h"
#include "Plat_dialogs.h"
#include "Plat_messages.h"

namespace {

// Keywords, strings, numbers and comments of Vetrascript in their colours.
class TResaltadoScript : public QSyntaxHighlighter {
 public:
  explicit TResaltadoScript(QTextDocument* doc) : QSyntaxHighlighter(doc) {
    palabra_.setForeground(QColor(0, 0, 160));
    palabra_.setFontWeight(QFont::Bold);
    cadena_.setForeground(QColor(160, 0, 160));
    numero_.setForeground(QColor(0, 128, 128));
    comentario_.setForeground(QColor(0, 128, 0));
    comentario_.setFontItalic(true);
  }

 protected:
  // Qt calls this for one line at a time. A later setFormat replaces an earlier one on the same
  // characters, so the order of the passes matters: strings are coloured over keywords and
  // numbers, and comments over everything.
  void highlightBlock(const QString& texto) override {
    static const QRegularExpression palabras("\\b(if|else|for|while|do|return|function)\\b");
    static const QRegularExpression numeros("\\b[0-9]+(\\.[0-9]+)?\\b");
    // The closing quote is optional, so a string still being typed is coloured up to the end of
    // its line.
    static const QRegularExpression cadenas("\"[^\"]*\"?");
    for (auto it = palabras.globalMatch(texto); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), palabra_);
    }
    for (auto it = numeros.globalMatch(texto); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), numero_);
    }
    for (auto it = cadenas.globalMatch(texto); it.hasNext();) {
      const auto m = it.next();
      setFormat(int(m.capturedStart()), int(m.capturedLength()), cadena_);
    }
    // Block comments may span lines: state 1 is "inside /* */".
    setCurrentBlockState(0);
    int desde = 0;
    // The line before ended inside a block comment. With no closer here the whole line is comment
    // and hands state 1 on to the next line; otherwise the scan starts just after the closer.
    if (previousBlockState() == 1) {
      const int fin = int(texto.indexOf("*/"));
      if (fin < 0) {
        setFormat(0, int(texto.size()), comentario_);
        setCurrentBlockState(1);
        return;
      }
      setFormat(0, fin + 2, comentario_);
      desde = fin + 2;
    }
    // Looks at pairs of characters, hence i + 1 in the limit. Strings are jumped over so that
    // comment signs inside them do not count: in `a = "//x"; // y` the quote at 4 closes at 8, the
    // scan goes on at 9 and the comment is found at 11.
    for (int i = desde; i + 1 < texto.size(); ++i) {
      if (texto[i] == '"') {
        const int cierre = int(texto.indexOf('"', i + 1));
        // An unclosed string takes the rest of the line, so no comment can start after it.
        if (cierre < 0) break;
        i = cierre;
      } else if (texto[i] == '/' && texto[i + 1] == '/') {
        setFormat(i, int(texto.size()) - i, comentario_);
        break;
      } else if (texto[i] == '/' && texto[i + 1] == '*') {
        const int fin = int(texto.indexOf("*/", i + 2));
        if (fin < 0) {
          setFormat(i, int(texto.size()) - i, comentario_);
          setCurrentBlockState(1);
          break;
        }
        setFormat(i, fin + 2 - i, comentario_);
        i = fin + 1;
      }
    }
  }

 private:
  QTextCharFormat palabra_, cadena_, numero_, comentario_;
};

// The breakpoint margin beside the editor.
class TMargenBreakpoints : public QWidget {
 public:
  // The form is both the first parent and the target of the events: painting and mouse handling
  // are done by the form's own methods, which need its breakpoints and its editor.
  explicit TMargenBreakpoints(TForm_Script* form) : QWidget(form), form_(form) {
    setObjectName("PaintBoxBreakpoints");
    setFixedWidth(17);
  }

 protected:
  void paintEvent(QPaintEvent*) override { form_->PaintBoxBreakpointsPaint(); }
  void mousePressEvent(QMouseEvent* e) override {
    form_->PaintBoxBreakpointsMouseDown(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    form_->PaintBoxBreakpointsMouseUp(int(e->position().x()), int(e->position().y()));
  }

 private:
  TForm_Script* form_;
};

// The text doubles as the tooltip. `conmuta` makes the button checkable, which Run and Play need
// because Pon_Estado_Botones shows their state as pressed or not.
QToolButton* Boton(QWidget* padre, const char* nombre, const char* texto, bool conmuta = false) {
  auto* b = new QToolButton(padre);
  b->setObjectName(nombre);
  b->setText(texto);
  b->setToolTip(texto);
  b->setCheckable(conmuta);
  b->setAutoRaise(true);
  return b;
}

const char* Titulo_Cajas() { return Idioma_DorodEDE.Texto(1); }

}  // namespace

// ---------------------------------------------------------------------------
// The worker

TThreadVetraScriptDebug::TThreadVetraScriptDebug(TForm_Script* form, std::string texto)
    : TThreadQOR("TThreadVetraScriptDebug"), form_(form), texto_(std::move(texto)) {}

// Body of the worker thread. No exception may leave it, so whatever escapes the script run becomes
// an error text.
void TThreadVetraScriptDebug::Run() {
  TForm_Script* f = form_;
  DString error;
  try {
    f->Ejecuta_En_Hilo(texto_, error);
  } catch (...) {
    error = "Undef Error in TThreadVetraScriptDebug";
  }
  // The form pointer and the error are captured by value, so the call does not depend on this
  // thread object, which is freed when the thread ends. Error_Texto is set first because
  // Fin_Depuracion reads it.
  plat::Call_On_Main_Thread([f, error] {
    f->Error_Texto = error;
    f->Fin_Depuracion();
  });
}

// ---------------------------------------------------------------------------
// The window

TForm_Script::TForm_Script(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("Form_Script");
  // Closing only hides the window; the object lives on and Abre can show it again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(900, 600);
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(4, 4, 4, 4);

  auto* barra = new QHBoxLayout();
  BotRun = Boton(this, "BotRun", "&Run", true);
  SpeedStep = Boton(this, "SpeedStep", "&Step");
  BotPause = Boton(this, "BotPause", "&Pause");
  BotStop = Boton(this, "BotStop", "S&top");
  BotPlay = Boton(this, "BotPlay", "P&lay", true);
  BotAbrir = Boton(this, "BotAbrir", "Open");
  BotGuardar = Boton(this, "BotGuardar", "Save");
  BotGuardarComo = Boton(this, "BotGuardarComo", "Save As");
  BotNuevo = Boton(this, "BotNuevo", "New");
  for (QToolButton* b : {BotRun, SpeedStep, BotPause, BotStop, BotPlay}) barra->addWidget(b);
  barra->addSpacing(16);
  for (QToolButton* b : {BotNuevo, BotAbrir, BotGuardar, BotGuardarComo}) barra->addWidget(b);
  barra->addStretch(1);
  capa->addLayout(barra);

  auto* divisor = new QSplitter(Qt::Horizontal, this);
  auto* izquierda = new QWidget(divisor);
  auto* capa_izq = new QVBoxLayout(izquierda);
  capa_izq->setContentsMargins(0, 0, 0, 0);
  auto* vertical = new QSplitter(Qt::Vertical, izquierda);
  auto* editor = new QWidget(vertical);
  auto* capa_editor = new QHBoxLayout(editor);
  capa_editor->setContentsMargins(0, 0, 0, 0);
  capa_editor->setSpacing(0);
  PaintBoxBreakpoints = new TMargenBreakpoints(this);
  // The margin was built with the form as parent because its constructor takes the form; here it
  // moves beside the text, into the widget whose layout holds both.
  PaintBoxBreakpoints->setParent(editor);
  RichEditCode = new QPlainTextEdit(editor);
  RichEditCode->setObjectName("RichEditCode");
  RichEditCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  RichEditCode->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEditCode->setTabChangesFocus(false);
  RichEditCode->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEditCode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RichEditCode->setContextMenuPolicy(Qt::CustomContextMenu);
  capa_editor->addWidget(PaintBoxBreakpoints);
  capa_editor->addWidget(RichEditCode, 1);
  // The document is the highlighter's parent and deletes it, so no pointer is kept.
  new TResaltadoScript(RichEditCode->document());
  ListViewVars = new QTreeWidget(vertical);
  ListViewVars->setObjectName("ListViewVars");
  ListViewVars->setRootIsDecorated(false);
  ListViewVars->setColumnCount(3);
  ListViewVars->setHeaderLabels({"Variable", "Value", "Type"});
  ListViewVars->setColumnWidth(1, 200);
  vertical->addWidget(editor);
  vertical->addWidget(ListViewVars);
  vertical->setStretchFactor(0, 3);
  vertical->setStretchFactor(1, 1);
  capa_izq->addWidget(vertical);

  PanelDerecha = new QWidget(divisor);
  PanelDerecha->setObjectName("PanelDerecha");
  auto* capa_der = new QVBoxLayout(PanelDerecha);
  capa_der->setContentsMargins(0, 0, 0, 0);
  TreeView = new QTreeWidget(PanelDerecha);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  BotVerArbol = new QPushButton("Tr&ee", PanelDerecha);
  BotVerArbol->setObjectName("BotVerArbol");
  BotSyntaxHigh = new QPushButton("Syntax", PanelDerecha);
  BotSyntaxHigh->setObjectName("BotSyntaxHigh");
  capa_der->addWidget(TreeView, 1);
  auto* botones_der = new QHBoxLayout();
  botones_der->addWidget(BotVerArbol);
  botones_der->addWidget(BotSyntaxHigh);
  capa_der->addLayout(botones_der);
  divisor->addWidget(izquierda);
  divisor->addWidget(PanelDerecha);
  divisor->setStretchFactor(0, 3);
  divisor->setStretchFactor(1, 1);
  capa->addWidget(divisor, 1);

  auto* pie = new QHBoxLayout();
  ProgressBarProceso = new QProgressBar(this);
  ProgressBarProceso->setObjectName("ProgressBarProceso");
  ProgressBarProceso->hide();
  LabelDescripcion2 = new QLabel(this);
  LabelDescripcion2->setObjectName("LabelDescripcion2");
  BotClose = new QPushButton("&Close", this);
  BotClose->setObjectName("BotClose");
  pie->addWidget(ProgressBarProceso, 1);
  pie->addWidget(LabelDescripcion2, 2);
  pie->addWidget(BotClose);
  capa->addLayout(pie);

  // Ticks once a second for the whole life of the window, run or no run; with no run the handler
  // just clears the progress display.
  TimerMonitorProc = new QTimer(this);
  TimerMonitorProc->setInterval(1000);
  TimerMonitorProc->start();

  // The order of these four actions is fixed: RichEditCodeContextPopup enables them by index, 0
  // for Undo up to 3 for Paste.
  Menu = new QMenu(this);
  QAction* deshacer = Menu->addAction("Undo", RichEditCode, &QPlainTextEdit::undo);
  deshacer->setShortcut(QKeySequence("Ctrl+Z"));
  Menu->addAction("Cut", RichEditCode, &QPlainTextEdit::cut)->setShortcut(QKeySequence("Ctrl+X"));
  Menu->addAction("Copy", RichEditCode, &QPlainTextEdit::copy)->setShortcut(QKeySequence("Ctrl+C"));
  Menu->addAction("Paste", RichEditCode, &QPlainTextEdit::paste)->setShortcut(QKeySequence("Ctrl+V"));

  connect(BotRun, &QToolButton::clicked, this, [this] { BotRunClick(); });
  connect(SpeedStep, &QToolButton::clicked, this, [this] { SpeedStepClick(); });
  connect(BotPause, &QToolButton::clicked, this, [this] { BotPauseClick(); });
  connect(BotStop, &QToolButton::clicked, this, [this] { BotStopClick(); });
  connect(BotPlay, &QToolButton::clicked, this, [this] { BotPlayClick(); });
  connect(BotAbrir, &QToolButton::clicked, this, [this] { BotAbrirClick(); });
  connect(BotGuardar, &QToolButton::clicked, this, [this] { BotGuardarClick(); });
  connect(BotGuardarComo, &QToolButton::clicked, this, [this] { BotGuardarComoClick(); });
  connect(BotNuevo, &QToolButton::clicked, this, [this] { BotNuevoClick(); });
  connect(BotClose, &QPushButton::clicked, this, [this] { BotCloseClick(); });
  connect(BotVerArbol, &QPushButton::clicked, this, [this] { BotVerArbolClick(); });
  connect(BotSyntaxHigh, &QPushButton::clicked, this, [this] { BotSyntaxHighClick(); });
  connect(TreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* actual, QTreeWidgetItem*) { TreeViewChange(actual); });
  // Only a change of characters counts: the highlighter's colouring adds none.
  connect(RichEditCode->document(), &QTextDocument::contentsChange, this, [this](int, int quitados, int anadidos) {
    // Typing one character over a selected one removes 1 and adds 1: the counts are equal, and the
    // second test is what lets such an edit through.
    if (quitados != anadidos || anadidos > 0) RichEditCodeChange();
  });
  connect(RichEditCode, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { RichEditCodeContextPopup(p); });
  // The margin follows the text: a scroll moves its pixels, an edit repaints
  // only the rows the editor repaints.
  connect(RichEditCode, &QPlainTextEdit::updateRequest, PaintBoxBreakpoints, [this](const QRect& r, int dy) {
    if (dy)
      PaintBoxBreakpoints->scroll(0, dy);
    else
      PaintBoxBreakpoints->update(0, r.y(), PaintBoxBreakpoints->width(), r.height());
  });
  connect(TimerMonitorProc, &QTimer::timeout, this, [this] { TimerMonitorProcTimer(); });

  // The window starts with an unsaved document under a provisional name. The tree and the
  // breakpoint lines do not exist until Abre loads the text.
  Documento.Pon_Flag(FLAG_ELEM_NUEVO, true);
  Documento.Fichero.Asigna("new.sxs");
  Pon_Estado_Botones(0);
  Pon_Titulo();
}

TForm_Script::~TForm_Script() { Cierre_Forzado(); }

void TForm_Script::Cierre_Forzado() {
  // Makes closeEvent accept without asking about a run or unsaved changes.
  forzado_ = true;
  // A run still going is stopped, and its end (a call to this thread) let through.
  if (hilo_) {
    // Set before the wait, because Fin_Depuracion runs inside the loop below and must already know
    // that it may not open a message box.
    destruyendo_ = true;
    Cerrar_Al_Acabar = true;
    BotStopClick();
    // The worker's last call runs Fin_Depuracion on this thread, and that is what sets hilo_ to
    // null. Sleeping or joining without pumping messages would leave the call undelivered and the
    // loop without end.
    while (hilo_) {
      plat::Pump_Messages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  hide();
}

void TForm_Script::Abre(const char* fichero, TEjecutor ejecutor) {
  ejecutor_ = std::move(ejecutor);
  // The text and the nodes must not change under a run, so nothing is loaded while one is going.
  if (hilo_) return;
  // A null or empty name keeps the document as it is and just shows the window.
  if (fichero && *fichero) TElementoIO::Global().Abre_Fichero(Documento, fichero);
  Carga_Texto();
  Pon_Estado_Botones(0);
  show();
  raise();
  activateWindow();
}

void TForm_Script::Carga_Texto() {
  // setPlainText fires the change handler as typing does; the flag keeps a load from marking the
  // document as modified.
  cargando_ = true;
  RichEditCode->setPlainText(QString::fromUtf8(Documento.Texto.Texto()));
  cargando_ = false;
  Desmarca_Documento();
  Pon_Titulo();
  // Parses the new text at once, so that the tree, the breakpoint lines and texto_arbol_ match
  // what the editor shows.
  BotVerArbolClick();
}

void TForm_Script::Pon_Titulo() {
  const DString titulo = Formatea_Idioma(Idioma_Windows.Texto(62), Documento.Fichero.Nombre().Texto());
  setWindowTitle(QString::fromUtf8(titulo.Texto()));
}

// States: 0 idle, 1 running, 2 showing a node, either paused there or between two animated steps.
// In state 2 Run is enabled again, and Step too unless the run is animated.
void TForm_Script::Pon_Estado_Botones(int estado) {
  const bool idle = estado == 0, corriendo = estado == 1, animado = Animado.load();
  BotRun->setChecked(corriendo);
  BotRun->setEnabled(!corriendo);
  SpeedStep->setEnabled(!corriendo && !animado);
  BotPlay->setChecked(animado);
  BotPlay->setEnabled(!corriendo);
  // The text is editable only when idle: during a run the statement marks are placed by offsets
  // into the text as it was at the start.
  RichEditCode->setReadOnly(!idle);
  for (QToolButton* b : {BotAbrir, BotGuardar, BotGuardarComo, BotNuevo}) b->setEnabled(idle);
  // The tree holds the statements the run's breakpoints point at.
  BotVerArbol->setEnabled(idle);
  BotPause->setEnabled(corriendo || animado);
  BotStop->setEnabled(!idle);
}

// Turns a node's offset in `texto` into a cursor position of the editor. `texto` has to be the
// string the node was parsed from, or the position lands elsewhere.
int TForm_Script::Caracter(int32_t byte, const std::string& texto) const { return Posicion_Caracter(texto, byte); }

// Shows the range in red, `fin` included; an `inicio` of -1 removes the mark. With 10 and 14 in
// plain ASCII text the selection goes from 10 to 15, five characters.
void TForm_Script::Marca_Posicion(int32_t inicio, int32_t fin) {
  const bool modificado = Documento.Esta_Modificado();
  QList<QTextEdit::ExtraSelection> marcas;
  if (inicio != -1) {
    // Nodes of a run belong to the text it was started with, nodes clicked in the tree to the text
    // last parsed.
    const std::string& texto = hilo_ ? texto_ejecucion_ : texto_arbol_;
    const int c_ini = Caracter(inicio, texto);
    const int c_fin = Caracter(fin + 1, texto);
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(RichEditCode->document());
    s.cursor.setPosition(c_ini);
    // At least one character is marked, even for an empty range. characterCount() includes the
    // final paragraph separator, so count - 1 is the last position a cursor may take.
    s.cursor.setPosition(std::min(c_ini + std::max(1, c_fin - c_ini), RichEditCode->document()->characterCount() - 1),
                         QTextCursor::KeepAnchor);
    s.format.setForeground(Qt::red);
    marcas.push_back(s);
    // Out of sight (below or above): bring the statement to mid-height.
    QTextCursor c(RichEditCode->document());
    c.setPosition(c_ini);
    const QRect r = RichEditCode->cursorRect(c);
    if (r.top() < 0 || r.bottom() > RichEditCode->viewport()->height()) {
      RichEditCode->setTextCursor(c);
      RichEditCode->centerCursor();
    }
  }
  // Replaces the earlier marks as a whole; with `inicio` -1 the list is empty, which clears them.
  RichEditCode->setExtraSelections(marcas);
  // Showing a position is no edit, so a document that was unmodified on entry leaves unmodified.
  if (!modificado) Desmarca_Documento();
}

void TForm_Script::Desmarca_Documento() {
  // The element's own clearing also forgets that it has no file yet.
  const bool nuevo = Documento.Es_Nuevo();
  Documento.Desmarca_Modificado();
  Documento.Pon_Flag(FLAG_ELEM_NUEVO, nuevo);
}

void TForm_Script::Texto_Al_Documento() {
  Documento.Texto = DString(RichEditCode->toPlainText().toUtf8().constData());
}

// ---------------------------------------------------------------------------
// Files and editing

void TForm_Script::BotNuevoClick() {
  // The typed text goes into the document first, so that a save offered by the question writes
  // what is on screen. A false answer leaves everything as it was.
  Texto_Al_Documento();
  if (!TElementoIO::Global().Pregunta_Guardar_Si_Modificado(Documento, true)) return;
  // The flag has to be set before Carga_Texto, whose Desmarca_Documento keeps the value it finds.
  Documento.Pon_Flag(FLAG_ELEM_NUEVO, true);
  Documento.Texto.Vacia();
  Documento.Fichero.Asigna("new.sxs");
  Carga_Texto();
}

void TForm_Script::BotAbrirClick() {
  Texto_Al_Documento();
  if (!TElementoIO::Global().Pregunta_Guardar_Si_Modificado(Documento, true)) return;
  // When the dialog gives no document, the editor and its tree are left alone.
  if (TElementoIO::Global().Abre_Con_Dialogo(Documento)) {
    Documento.Pon_Flag(FLAG_ELEM_NUEVO, false);
    Carga_Texto();
  }
}

void TForm_Script::BotGuardarClick() {
  // Read before the text is copied and the save tried, so that a save that fails or is cancelled
  // can put the mark back and the unsaved changes still count.
  const bool modificado = Documento.Esta_Modificado();
  Texto_Al_Documento();
  if (TElementoIO::Global().Guarda(Documento)) Documento.Pon_Flag(FLAG_ELEM_NUEVO, false);
  else if (modificado) Documento.Marca_Modificado();
  Pon_Titulo();
}

void TForm_Script::BotGuardarComoClick() {
  // Same order as in BotGuardarClick: the state is read first and restored when nothing was saved.
  const bool modificado = Documento.Esta_Modificado();
  Texto_Al_Documento();
  if (TElementoIO::Global().Guarda_Como(Documento)) Documento.Pon_Flag(FLAG_ELEM_NUEVO, false);
  else if (modificado) Documento.Marca_Modificado();
  Pon_Titulo();
}

void TForm_Script::BotCloseClick() { close(); }

void TForm_Script::RichEditCodeChange() {
  if (!cargando_) Documento.Marca_Modificado();
}

void TForm_Script::RichEditCodeContextPopup(const QPoint& p) {
  // The indexes below follow the order in which the constructor added the actions.
  const QList<QAction*> a = Menu->actions();
  const bool seleccion = RichEditCode->textCursor().hasSelection();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  a[0]->setEnabled(RichEditCode->document()->isUndoAvailable());
  a[1]->setEnabled(seleccion);
  a[2]->setEnabled(seleccion);
  a[3]->setEnabled(!RichEditCode->isReadOnly() && clip && clip->hasText());
  Menu->popup(RichEditCode->viewport()->mapToGlobal(p));
}

namespace {

// Adds the node and then its children, depth first. A null parent makes it a top-level item; each
// item carries its range for TreeViewChange.
void Anade_Nodo_Arbol(QTreeWidget* arbol, QTreeWidgetItem* padre, const TTokenCS& nodo) {
  QString texto = QString::fromUtf8(TTokenCS::Descripcion(nodo).Texto());
  if (texto.size() > 50) texto.truncate(50);
  auto* item = padre ? new QTreeWidgetItem(padre, {texto}) : new QTreeWidgetItem(arbol, {texto});
  int32_t inicio = nodo.Inicio, fin = nodo.Fin;
  // A node without a position gets -1 twice, and selecting it clears the mark. An end before the
  // start is replaced by a short range: start 40 with end 0 becomes 40 to 42, three characters.
  if (inicio == -1) fin = -1;
  else if (fin < inicio) fin = inicio + 2;
  // Two integers: a long script keeps its ranges.
  item->setData(0, Qt::UserRole, inicio);
  item->setData(0, Qt::UserRole + 1, fin);
  for (const auto& h : nodo.Hijos)
    if (h) Anade_Nodo_Arbol(arbol, item, *h);
}

}  // namespace

void TForm_Script::BotVerArbolClick() {
  Texto_Al_Documento();
  // Kept together with the tree: the offsets of its nodes are looked up in this string, even after
  // the editor's text has changed.
  texto_arbol_ = Documento.Texto.A_AnsiString();
  Arbol = TTokenCS();
  try {
    // An error is shown in a box and the method goes on, so the tree view and the breakpoint lines
    // are rebuilt from whatever Arbol then holds.
    Analiza_Script(Documento.Texto, Arbol);
  } catch (const TXErrorScript& e) {
    plat::Message_Box(e.Mensaje.Texto(), Titulo_Cajas(), plat::MB_OK | plat::MB_ICONERROR);
  } catch (...) {
    plat::Message_Box(Idioma_Windows.Texto(63), Titulo_Cajas(), plat::MB_OK | plat::MB_ICONERROR);
  }
  // Clearing and filling the tree can change its current item; without the block that would call
  // TreeViewChange and move the red mark.
  TreeView->blockSignals(true);
  TreeView->clear();
  Anade_Nodo_Arbol(TreeView, nullptr, Arbol);
  if (QTreeWidgetItem* raiz = TreeView->topLevelItem(0)) raiz->setExpanded(true);
  TreeView->blockSignals(false);
  if (!Breakpoints) Breakpoints = std::make_unique<TDatosLineasBreakpoints>();
  // The breakpoint lines point at nodes of Arbol, so each new parse must be followed by this call;
  // lines kept from the old tree would point at nodes that are gone.
  Breakpoints->Carga(Arbol);
  PaintBoxBreakpoints->update();
}

void TForm_Script::TreeViewChange(QTreeWidgetItem* item) {
  // The current item can become null, for instance when the tree is emptied.
  if (!item) return;
  Marca_Posicion(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
}

bool TForm_Script::FormCloseQuery() {
  // A running script cannot be dropped at once: it is asked to stop, this close is refused, and
  // Fin_Depuracion hides the window when the worker has ended.
  if (hilo_) {
    BotStopClick();
    Cerrar_Al_Acabar = true;
    return false;
  }
  if (Documento.Esta_Modificado()) {
    // The question may save the document, so it needs the editor's text first.
    Texto_Al_Documento();
    if (!TElementoIO::Global().Pregunta_Guardar_Si_Modificado(Documento, true)) return false;
  }
  return true;
}

void TForm_Script::closeEvent(QCloseEvent* e) {
  if (forzado_ || FormCloseQuery()) e->accept();
  else e->ignore();
}

// ---------------------------------------------------------------------------
// The margin

int TForm_Script::Y_Marca(int i) const {
  // -100 stands for "no place to draw": it lies beyond the 10 pixels of tolerance the painting
  // allows.
  if (!Breakpoints || i < 0 || size_t(i) >= Breakpoints->Lineas.size()) return -100;
  const TDatosLinea& l = Breakpoints->Lineas[size_t(i)];
  if (!l.Linea) return -100;
  QTextCursor c(RichEditCode->document());
  const int pos = Caracter(l.Linea->Inicio, texto_arbol_);
  // The text may have become shorter since the last parse, and a cursor cannot be set past its
  // end.
  if (pos >= RichEditCode->document()->characterCount()) return -100;
  c.setPosition(pos);
  const QRect r = RichEditCode->cursorRect(c);
  // cursorRect is relative to the viewport, so the viewport's own top is added to get the margin's
  // coordinates. Viewport top 1, row top 32 and height 16 give 1 + 32 + 8 = 41, the middle of the
  // row.
  return RichEditCode->viewport()->geometry().top() + r.top() + r.height() / 2;
}

void TForm_Script::PaintBoxBreakpointsPaint() {
  QPainter p(PaintBoxBreakpoints);
  p.fillRect(PaintBoxBreakpoints->rect(), palette().window());
  if (!Breakpoints) return;
  // Besides drawing, this records in each line's X and Y where its mark is now; a line that is not
  // drawn gets -100 for both.
  for (size_t i = 0; i < Breakpoints->Lineas.size(); ++i) {
    TDatosLinea& l = Breakpoints->Lineas[i];
    if (!l.Linea) {
      l.X = l.Y = -100;
      continue;
    }
    const int y = Y_Marca(int(i));
    // The 10 pixels beyond each edge keep marks that are only partly in view.
    if (y < -10 || y > PaintBoxBreakpoints->height() + 10) {
      l.X = l.Y = -100;
      continue;
    }
    p.setPen(QPen(Qt::blue, 1));
    p.setBrush(Qt::blue);
    p.drawEllipse(QPoint(5, y), 2, 2);
    // The larger red disc, radius 4, is drawn over the blue dot of radius 2 and hides it.
    if (l.Breakpoint) {
      p.setPen(QPen(Qt::red, 1));
      p.setBrush(Qt::red);
      p.drawEllipse(QPoint(5, y), 4, 4);
    }
    l.X = 5;
    l.Y = y;
  }
}

void TForm_Script::PaintBoxBreakpointsMouseDown(int x, int y) {
  // Only remembers the mark under the mouse; the breakpoint changes on release.
  if (Breakpoints) Breakpoints->Pulsada = Breakpoints->Busca_Marca(x, y);
}

void TForm_Script::PaintBoxBreakpointsMouseUp(int x, int y) {
  if (!Breakpoints || Breakpoints->Pulsada == -1) return;
  const int i = Breakpoints->Busca_Marca(x, y);
  // A click counts only when pressed and released on the same mark. Dragging away before letting
  // go cancels it.
  const bool mismo = i == Breakpoints->Pulsada;
  Breakpoints->Pulsada = -1;
  if (mismo) {
    Breakpoints->Alterna(i);
    PaintBoxBreakpoints->update();
  }
}

// ---------------------------------------------------------------------------
// The debugger


void TForm_Script::Arranca_Depuracion() {
  // Clears what an earlier run left behind. Pausa_Pedida and Animado are not touched: the button
  // that starts the run has already set them, and with Step the pause request stops the run at its
  // first reported node.
  Parada_Pedida = false;
  Esperando = false;
  Cerrar_Al_Acabar = false;
  Inicio_Actual = -1;
  Fin_Actual = -1;
  Texto_Al_Documento();
  texto_ejecucion_ = Documento.Texto.A_AnsiString();
  Interprete = std::make_unique<TVetraScriptDepurado>();
  Interprete->En_Principal = [](const std::function<void()>& f) { plat::Call_On_Main_Thread(f); };
  // Called on the worker for nodes it reduces; this is where a run is paused, slowed or ended.
  Interprete->Callback_Depuracion = [this](TTokenCS& nodo) { Paso_Depuracion(nodo); };
  hilo_ = new TThreadVetraScriptDebug(this, texto_ejecucion_);
  // The thread object deletes itself, so hilo_ is only a borrowed pointer and Fin_Depuracion sets
  // it to null without a delete.
  hilo_->Libera_Al_Terminar(true);
  con_estimacion_ = false;
  Segundos_Restantes = -1;
  Pon_Estado_Botones(1);
  // Comes last: the worker uses hilo_, Interprete and the flags as soon as it runs.
  hilo_->Arranca();
}

void TForm_Script::Ejecuta_En_Hilo(const std::string& texto, DString& error) {
  // The script's output text is discarded.
  DString salida;
  // With an executor given to Abre, the host runs the script on this interpreter; otherwise it
  // runs directly. A failure without a text gets a general one, since Fin_Depuracion takes an
  // empty error for success.
  if (ejecutor_) ejecutor_(texto.c_str(), error, salida, Interprete.get());
  else if (!Interprete->Ejecuta(DString(texto.c_str()), error) && error.Es_Vacia()) error = "Undef Error";
}

void TForm_Script::Continua() {
  // Releases a worker waiting in Paso_Depuracion. The caller must have set the flags before, as
  // the worker acts on them once awake.
  if (hilo_) hilo_->Evento.Activa();
  Pon_Estado_Botones(1);
}

void TForm_Script::BotRunClick() {
  // Cleared before the worker starts or wakes; otherwise it would stop again at the next node.
  Pausa_Pedida = false;
  if (!hilo_) {
    Animado = false;
    Arranca_Depuracion();
    return;
  }
  Animado = false;
  Continua();
  Animado = false;
}

void TForm_Script::SpeedStepClick() {
  // Left set while the worker is released, so it leaves the current node and stops at the next one
  // reported.
  Pausa_Pedida = true;
  if (!hilo_) {
    Animado = false;
    Arranca_Depuracion();
    return;
  }
  Continua();
}

void TForm_Script::BotPauseClick() {
  // Takes effect at the next reported node; an operation already going on inside a node is not
  // interrupted.
  Pausa_Pedida = true;
  Animado = false;
}

void TForm_Script::BotStopClick() {
  if (!hilo_) return;
  Pausa_Pedida = true;
  // Set before the worker is woken, because it tests this flag right after its wait and then
  // leaves by an exception.
  Parada_Pedida = true;
  if (Esperando) {
    Continua();
  } else {
    // The worker is inside a node, where the flags are not seen; cancelling the monitor is the way
    // to reach an operation that watches it.
    if (Interprete) Interprete->Monitor.Cancela();
    // The worker may be on its way into a pause: the event lets it through.
    hilo_->Evento.Activa();
  }
}

void TForm_Script::BotPlayClick() {
  // Switching animation on also drops a pending pause, and switching it off asks for one, so the
  // run stops at a node instead of going on at full speed.
  Animado = !Animado.load();
  Pausa_Pedida = !Animado.load();
  // Play from idle starts an animated run.
  if (!hilo_) Arranca_Depuracion();
  else Continua();
  Pon_Estado_Botones(1);
}

void TForm_Script::Pausa_Por_Aviso() {
  if (hilo_) Pausa_Pedida = true;
}

void TForm_Script::Paso_Depuracion(TTokenCS& nodo) {
  // A node a host operation reduces on the main thread cannot wait there.
  if (plat::Is_Main_Thread()) return;
  ++Pasos;
  // Stored before the main thread is called, since Muestra_Posicion reads them there.
  Inicio_Actual = nodo.Inicio;
  Fin_Actual = nodo.Fin;
  // Tested here for a stop asked for between two nodes, and again at the end for one asked for
  // during the wait. The exception unwinds the interpreter.
  if (Parada_Pedida) throw TXErrorScript("Debug End");
  // A breakpoint works as a pause request, which stays set until Run or Play clears it.
  if (Breakpoints && Breakpoints->Hay_Breakpoint(nodo)) Pausa_Pedida = true;
  if (Pausa_Pedida) {
    plat::Call_On_Main_Thread([this] { Muestra_Posicion(); });
    Esperando = true;
    // Waits without a time limit; Run, Step, Play and Stop each wake it.
    hilo_->Evento.Espera(TEventQOR::INFINITO);
    Esperando = false;
  } else if (Animado) {
    plat::Call_On_Main_Thread([this] { Muestra_Posicion(); });
    Esperando = true;
    // Each node stays on show for 200 ms, so an animated run passes at most five nodes a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Esperando = false;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (Parada_Pedida) throw TXErrorScript("Debug End");
}

void TForm_Script::Muestra_Posicion() {
  // State 2 comes first, so the buttons that continue or stop the run are usable while the worker
  // waits.
  Pon_Estado_Botones(2);
  Muestra_Variables();
  Marca_Posicion(Inicio_Actual, Fin_Actual);
}

void TForm_Script::Muestra_Variables() {
  // The list is rebuilt from nothing at each stop, so variables that no longer exist disappear.
  ListViewVars->clear();
  if (!Interprete) return;
  for (int i = 0; i < Interprete->Num_Variables(); ++i) {
    const TVarVetraScript& v = Interprete->Variable(i);
    new QTreeWidgetItem(ListViewVars, {QString::fromUtf8(v.Nombre.Texto()), QString::fromUtf8(v.Texto_Valor().Texto())});
  }
}

void TForm_Script::Fin_Depuracion() {
  Pon_Estado_Botones(0);
  // Removes the red mark while hilo_ still says that the run's text is the one in use.
  Marca_Posicion(-1, 0);
  // From here on the window counts as idle; this also ends the loop in Cierre_Forzado. Both this
  // and the interpreter are dropped before a box opens, as the timer may fire while it is on
  // screen.
  hilo_ = nullptr;
  Interprete.reset();
  // The program is ending: nobody is left to read a box.
  if (destruyendo_) return;
  if (!Error_Texto.Es_Vacia())
    plat::Message_Box(Error_Texto.Texto(), Titulo_Cajas(), plat::MB_OK | plat::MB_ICONERROR);
  else if (!Cerrar_Al_Acabar)
    plat::Message_Box(Idioma_DorodEDE.Texto(254), Titulo_Cajas(), plat::MB_OK | plat::MB_ICONINFORMATION);
  // A close asked for during the run is carried out now. An error is still shown first, but the
  // notice of a normal end is left out.
  if (Cerrar_Al_Acabar) {
    Cerrar_Al_Acabar = false;
    hide();
  }
}

void TForm_Script::TimerMonitorProcTimer() {
  // Between runs the display is reset, and so is the clock, which makes the next run's estimate
  // start afresh.
  if (!hilo_ || !Interprete) {
    ProgressBarProceso->hide();
    LabelDescripcion2->clear();
    con_estimacion_ = false;
    return;
  }
  TMonitorProc& m = Interprete->Monitor;
  const DString texto = m.Texto();
  if (!m.Texto_Propio().empty() || !m.Texto_Detalle().empty())
    LabelDescripcion2->setText(QString::fromUtf8(texto.Texto()));
  const int32_t posicion = m.Posicion.load();
  // A negative position means there is no progress to show: the text is still updated, but the bar
  // and the clock are left alone.
  if (posicion < 0) return;
  ProgressBarProceso->show();
  ProgressBarProceso->setMaximum(10000);
  // The bar counts hundredths of a percent: 12.34 percent is 1234 of 10000.
  ProgressBarProceso->setValue(int(m.Porcentaje() * 100));
  const auto ahora = std::chrono::steady_clock::now();
  // The clock starts at the first tick that finds a position, not at the start of the run.
  if (!con_estimacion_) {
    inicio_estimacion_ = ahora;
    con_estimacion_ = true;
    Segundos_Restantes = -1;
  }
  const double transcurrido = std::chrono::duration<double>(ahora - inicio_estimacion_).count() + 1;
  // The estimate waits until the speed means something, and a position of 0 would divide by zero.
  if (transcurrido > 20 && posicion > 0) {
    // Remaining units over units per second so far. With a total of 1000, position 250 and 30
    // seconds gone, the speed is 8.33 and 750 / 8.33 gives 90 seconds, shown as 00:01:30.
    Segundos_Restantes = (m.Total.load() - posicion) / (posicion / transcurrido);
    const int s = int(Segundos_Restantes);
    LabelDescripcion2->setText(QString::fromUtf8(texto.Texto()) +
                               QString(" %1:%2:%3")
                                   .arg(s / 3600, 2, 10, QChar('0'))
                                   .arg(s / 60 % 60, 2, 10, QChar('0'))
                                   .arg(s % 60, 2, 10, QChar('0')));
  }
}

