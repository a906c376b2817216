/*
 * Presents the shared logbook on three pages, a table of flights, a month calendar and a bar
 * chart, and runs the user's operations on it. Inicializa opens the logbook, settles its fields
 * and fills the pages; after flights are added, deleted or changed, the table, calendar and chart
 * are refilled in turn. The logbook is reached through Libro_Vuelos() and not owned here, and its
 * Vuelo_Seleccionado keeps the selected flight by id, because row numbers shift with sorting and
 * deletion. Two flags stop feedback: rellenando_ while controls are filled by code, siguiendo_
 * while table and viewer follow each other.
 */
#include "Unit_frame_libro_vuelo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <string>

#include "Cabecera_vol.h"
#include "Calendario_libro.h"
#include "Comm_pda.h"
#include "Config_gps.h"
#include "Dialogo_fichero.h"
#include "Fichero_idioma.h"
#include "Gestion_graficas_barras.h"
#include "Idioma_gps.h"
#include "Libro_de_vuelo.h"
#include "Nom_fitx.h"
#include "Objetos_idc.h"
#include "Pagina_web_tabla.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Proceso_lento.h"
#include "Registra.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_calendario.h"
#include "Unit_frame_lista_elementos.h"
#include "Vector_comandas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

QString Q(const DString& t) { return QString::fromUtf8(t.Texto()); }

// A language line, or the English text while the line has none.
DString Linea(TIdiomaSeccion& seccion, int n, const char* defecto) {
  // A line that exists but is empty counts as missing too, so a caption never ends up blank
  // because of the language file.
  const char* t = seccion.Existe(n) ? seccion.Texto(n) : "";
  return DString(t && *t ? t : defecto);
}

// Qt takes an ampersand in a caption as the mark of a shortcut letter; the language lines may
// carry one that is not wanted on tabs and check boxes.
QString Sin_Ampersand(QString s) {
  s.remove('&');
  return s;
}

const char* Titulo() { return Idioma_DorodEDE.Existe(1) ? Idioma_DorodEDE.Texto(1) : "Senderix"; }

// Splits a flight's tab-separated line into cells. Empty cells in the middle are kept so that
// later ones stay in their columns: "a, tab, tab, b" gives "a", "" and "b".
std::vector<std::string> Parte_Tabuladores(const DString& texto) {
  std::vector<std::string> partes;
  std::string actual;
  for (const char* p = texto.Texto(); *p; ++p) {
    if (*p == '\t') {
      partes.push_back(actual);
      actual.clear();
    } else {
      actual += *p;
    }
  }
  // Text left after the last tab is the final cell; a line that ends in a tab adds no empty cell,
  // and an empty line gives no cells at all.
  if (!actual.empty()) partes.push_back(actual);
  return partes;
}

// A null time has no valid day to show in a date control, so today stands in for it.
QDate A_QDate(const TTemps& t) { return t.Es_Nulo() ? QDate::currentDate() : QDate(t.Anyo, t.Mes, t.Dia); }
// Only year, month and day are set; the other members keep what the default constructor gives
// them.
TTempsLocal De_QDate(const QDate& d) {
  TTempsLocal t;
  t.Anyo = d.year();
  t.Mes = d.month();
  t.Dia = d.day();
  return t;
}

}  // namespace

// The grid's title row: button face, the sort mark on the sorted field's
// column, the title after it.
class TCabeceraGridLibro : public QHeaderView {
 public:
  explicit TCabeceraGridLibro(TFrame_Libro_Vuelo* frame) : QHeaderView(Qt::Horizontal, frame), frame_(frame) {
    // Presses reach the frame through its event filter: a clickable header
    // would select the whole column as well.
    setSectionsClickable(false);
    setHighlightSections(false);
  }

 protected:
  void paintSection(QPainter* p, const QRect& r, int columna) const override {
    p->save();
    p->fillRect(r, palette().button());
    p->setPen(palette().mid().color());
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    const TCampos& campos = Libro_Vuelos().Campos;
    int x = r.left() + 3;
    // The column number is also the position in the logbook's field list. The table keeps at least
    // two columns even with fewer fields, so the bound is checked before the field is read.
    if (columna < campos.Num_Elems() && config && campos.Elem_Const(columna).Id == config->Logbook_Order_Field.Valor()) {
      QPoint t[3];
      int w = 0;
      TFrame_Libro_Vuelo::Triangulo_Orden(r, config->Logbook_Order_Direction.Valor() > 0, t, w);
      const QColor gris(0x77, 0x77, 0x77);
      p->setPen(QPen(gris, 1));
      p->setBrush(gris);
      p->drawPolygon(t, 3);
      // The title moves right by the mark's width and a gap. In a row 20 pixels high the mark is
      // 11 wide, so the text starts at left + 3 + 11 + 4 = left + 18.
      x += w + 4;
    }
    p->setPen(Qt::black);
    const QString texto = model() ? model()->headerData(columna, Qt::Horizontal).toString() : QString();
    p->drawText(QRect(x, r.top() + 1, r.right() - x, r.height() - 1), Qt::AlignLeft | Qt::AlignVCenter, texto);
    p->restore();
  }

 private:
  TFrame_Libro_Vuelo* frame_;
};

// The statistics' bar chart, drawn through the chart painter on a picture.
class TBarrasLibro : public QWidget {
 public:
  TBarrasLibro(QWidget* padre, TGraficasBarras* barras) : QWidget(padre), barras_(barras) {
    setObjectName("GraficaBarras");
    // Qt does not clear the background with this attribute, so paintEvent has to cover every
    // pixel, even when no picture could be made.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Draws the chart off screen at the given size and returns it as an independent image; a size of
  // zero or less, or a picture that can't be created, gives a null image.
  QImage Imagen(int ancho, int alto) const {
    TImagenIG imagen;
    if (ancho <= 0 || alto <= 0 || !imagen.Crea(ancho, alto)) return QImage();
    TCanvasIG lienzo(imagen.Get_HDC());
    IDCgraficas& dc = barras_->Contexto;
    // The painter draws through its own context, which borrows the local canvas for this one call.
    // It is set back to null below, before the canvas goes out of scope, or the context would keep
    // a dangling pointer.
    dc.Set_Canvas(&lienzo);
    dc.Ancho = ancho;
    dc.Alto = alto;
    dc.Set_Pluma(TColorIG::Ninguno(), 1);
    dc.Set_Brocha(TColorIG::Blanco());
    dc.Pinta_Rectangulo(TRectIG(-1, -1, ancho + 2, alto + 2));
    dc.Set_Pluma(TColorIG::Negro(), 1);
    barras_->Pinta();
    dc.Set_Canvas(nullptr);
    const TDatosDib d = imagen.Datos_Dib();
    if (!d.bits) return QImage();
    // This QImage constructor only wraps the pixel memory, which belongs to the local picture. The
    // deep copy is what lets the result outlive this method.
    return QImage(d.bits, d.ancho, d.Alto(), d.Bytes_Fila(), QImage::Format_RGB32).copy();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QImage i = Imagen(width(), height());
    if (i.isNull()) p.fillRect(rect(), Qt::white);
    else p.drawImage(0, 0, i);
  }

 private:
  TGraficasBarras* barras_;
};

// The field chooser is held in a static function object that can be assigned, with
// Selecciona_Campos as the default. It gets the fields on offer and edits the chosen list in
// place; Elige_Campos takes over that list only on true.
std::function<bool(const TCampos&, TCampos&)> TFrame_Libro_Vuelo::Elige_Campos_Dialogo =
    [](const TCampos& ofrecidos, TCampos& elegidos) { return Selecciona_Campos(ofrecidos, elegidos); };

// Width by field id, shared by the table, where it is a lower limit that a long title can exceed,
// and by the web page, where it is used as it stands.
int Ancho_Columna_Libro(int id) {
  switch (id) {
    case 104: case 105: case 108: return 60;
    case 110: case 111: return 70;
    case 113: return 200;
    case 130: return 50;
    default: return 100;
  }
}

// Returns true only if the default logbook file is already there. On input pregunta says whether
// the user may be asked; on output, with a false result, it says whether the user agreed to a new
// logbook. Nothing is created here, so the caller has to act on that answer.
bool Asegura_Libro_Abierto(bool& pregunta) {
  if (TLibro_de_Vuelos::Existe_Fichero_Defecto()) return true;
  if (!pregunta) return false;
  // Cleared before asking, so that any answer but Yes leaves it false.
  pregunta = false;
  const DString texto = Linea(Idioma_Vuelos, 72, "There is no logbook yet. Create a new one?");
  if (plat::Message_Box(texto.Texto(), Titulo(), plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
    pregunta = true;
  return false;
}

// Converts the open logbook into a database and records its new file name in the configuration. On
// failure it returns false with the reason in error and shows nothing about it; the caller reports
// it.
bool Migra_Libro_A_MDB(DString& error) {
  TLibro_de_Vuelos& libro = Libro_Vuelos();
  // On the worker, behind the waiting window; the map and the data tree
  // leave the logbook alone until it is done.
  auto tarea = [](void* dato, DString& e, TMonitorProc* monitor) {
    return static_cast<TLibro_de_Vuelos*>(dato)->Convierte_A_MDB(e, monitor);
  };
  libro.Convirtiendo = true;
  const bool convertido = Ejecuta_Proceso_Lento(tarea, &libro, error, "Migrating to MDB Logbook", Titulo());
  // The flag is lowered before the notice goes out, since listeners leave the logbook alone while
  // it is up. The notice is sent after a failed conversion as well, so that they look at the
  // logbook again either way.
  libro.Convirtiendo = false;
  libro.Avisa_Cambio(-1);
  if (!convertido) return false;
  if (config) config->Logbook_Name.Set_Valor(libro.Fichero.Texto());
  Traza((std::string("Logbook: converted into ") + libro.Fichero.Texto()).c_str());
  const DString hecho =
      Formatea_Idioma(Linea(Idioma_TrailHub, 8, "The logbook is now the database %s").Texto(), libro.Fichero.Texto());
  plat::Message_Box(hecho.Texto(), Titulo(), plat::MB_OK | plat::MB_ICONINFORMATION);
  return true;
}

// ---------------------------------------------------------------------------

TFrame_Libro_Vuelo::TFrame_Libro_Vuelo(QWidget* propietario)
    : QWidget(propietario), Datos_Barras(std::make_unique<TDatosGraficasBarras>()) {
  setObjectName("Frame_Libro_Vuelo");
  // The month and the calendar field are set before the controls exist. The month is held as the
  // start of a month, because Busca_Mes compares it with the months' own start times.
  Mes_Mostrado = calendario_libro::Inicio_Mes(TTempsLocal::Ahora());
  if (config) Campo_Calendario = config->Campo_Calendar_Libro.Valor();
  Crea_Controles();
  Crea_Menu_Libro();
  setAcceptDrops(true);
}

TFrame_Libro_Vuelo::~TFrame_Libro_Vuelo() {
  // The logbook outlives this frame, so a selection made here is withdrawn with it.
  if (Libro_Vuelos().Vuelo_Seleccionado >= 0) Libro_Vuelos().Vuelo_Seleccionado = -1;
}

TLibro_de_Vuelos& TFrame_Libro_Vuelo::Libro() { return Libro_Vuelos(); }

// Leaves the text in the trace as well as in a message box, which holds the caller until the user
// closes it.
void TFrame_Libro_Vuelo::Error(const DString& texto) {
  Traza((std::string("Logbook: ") + texto.Texto()).c_str());
  plat::Message_Box(texto.Texto(), Titulo(), plat::MB_OK | plat::MB_ICONERROR);
}

// Builds the three pages and connects them. The pages are added as logbook, calendar and
// statistics, and Pon_Captions names them by those positions, so the order must match. Visible
// texts are mostly left for Pon_Captions.
void TFrame_Libro_Vuelo::Crea_Controles() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  PanelSuperior = new QWidget(this);
  PanelSuperior->setObjectName("PanelSuperior");
  auto* sup = new QHBoxLayout(PanelSuperior);
  sup->setContentsMargins(4, 2, 4, 2);
  LabelTitulo = new QLabel(PanelSuperior);
  LabelTitulo->setObjectName("LabelTitulo");
  QFont negrita = LabelTitulo->font();
  negrita.setBold(true);
  LabelTitulo->setFont(negrita);
  CheckBoxVerTodos = new QCheckBox(PanelSuperior);
  CheckBoxVerTodos->setObjectName("CheckBoxVerTodos");
  sup->addWidget(LabelTitulo, 1);
  sup->addWidget(CheckBoxVerTodos);
  raiz->addWidget(PanelSuperior);

  PageControlLibro = new QTabWidget(this);
  PageControlLibro->setObjectName("PageControlLibro");
  raiz->addWidget(PageControlLibro, 1);

  // The flights.
  TabSheetLibro = new QWidget();
  TabSheetLibro->setObjectName("TabSheetLibro");
  auto* l1 = new QVBoxLayout(TabSheetLibro);
  l1->setContentsMargins(0, 0, 0, 0);
  StringGridVuelos = new QTableWidget(TabSheetLibro);
  StringGridVuelos->setObjectName("StringGridVuelos");
  Titulos = new TCabeceraGridLibro(this);
  StringGridVuelos->setHorizontalHeader(Titulos);
  StringGridVuelos->verticalHeader()->hide();
  StringGridVuelos->verticalHeader()->setDefaultSectionSize(18);
  StringGridVuelos->horizontalHeader()->setFixedHeight(20);
  StringGridVuelos->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridVuelos->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGridVuelos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridVuelos->setContextMenuPolicy(Qt::PreventContextMenu);
  StringGridVuelos->setWordWrap(false);
  // Tab leaves the grid (and Ctrl+Tab turns the page) instead of walking its cells.
  StringGridVuelos->setTabKeyNavigation(false);
  // In a Qt scroll area the mouse events arrive at the viewport and not at the table or header
  // itself, so the filter goes on both viewports.
  StringGridVuelos->viewport()->installEventFilter(this);
  StringGridVuelos->horizontalHeader()->viewport()->installEventFilter(this);
  // Without tracking, moves are reported only while a button is down, and Raton would fall behind
  // the pointer.
  StringGridVuelos->viewport()->setMouseTracking(true);
  l1->addWidget(StringGridVuelos);
  PageControlLibro->addTab(TabSheetLibro, "Logbook");
  // This fires for changes made by code as well as by the user, which is why Seleccion_Celda tests
  // the two guard flags first.
  connect(StringGridVuelos, &QTableWidget::currentCellChanged, this,
          [this](int fila, int, int, int) { Seleccion_Celda(fila); });
  connect(StringGridVuelos, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Doble_Click(); });

  // The calendar.
  TabSheetCalendario = new QWidget();
  TabSheetCalendario->setObjectName("TabSheetCalendario");
  // The calendar page has no layout. Its panel is placed by Reorganiza_Calendario, which the event
  // filter calls whenever this page is resized.
  TabSheetCalendario->installEventFilter(this);
  PanelNavegador = new QWidget(TabSheetCalendario);
  PanelNavegador->setObjectName("PanelNavegador");
  auto* nav = new QHBoxLayout(PanelNavegador);
  nav->setContentsMargins(2, 2, 2, 2);
  BotIzq = new QPushButton("<", PanelNavegador);
  BotIzq->setObjectName("BotIzq");
  BotIzq->setFixedWidth(28);
  LabelNavegador = new QLabel(PanelNavegador);
  LabelNavegador->setObjectName("LabelNavegador");
  LabelNavegador->setAlignment(Qt::AlignCenter);
  LabelNavegador->setMinimumWidth(130);
  BotDer = new QPushButton(">", PanelNavegador);
  BotDer->setObjectName("BotDer");
  BotDer->setFixedWidth(28);
  ComboBoxCampoCalendario = new QComboBox(PanelNavegador);
  ComboBoxCampoCalendario->setObjectName("ComboBoxCampoCalendario");
  nav->addWidget(BotIzq);
  nav->addWidget(LabelNavegador);
  nav->addWidget(BotDer);
  nav->addWidget(ComboBoxCampoCalendario);
  nav->addStretch(1);
  PanelNavegador->setGeometry(0, 0, 420, 30);
  PanelCalendario = new QWidget(TabSheetCalendario);
  PanelCalendario->setObjectName("PanelCalendario");
  PageControlLibro->addTab(TabSheetCalendario, "Calendar");
  connect(BotIzq, &QPushButton::clicked, this, [this] { BotIzqClick(); });
  connect(BotDer, &QPushButton::clicked, this, [this] { BotDerClick(); });
  // The signal activated comes only from a user's choice, so filling the box doesn't end up here.
  // The box index equals the position in Campos_Calendario, as Rellena_Estadisticas fills both in
  // the same order; the cells are rebuilt because their texts change.
  connect(ComboBoxCampoCalendario, &QComboBox::activated, this, [this](int i) {
    if (i < 0 || i >= Campos_Calendario.Num_Elems()) return;
    Campo_Calendario = Campos_Calendario.Elem(i).Id;
    if (config) config->Campo_Calendar_Libro.Set_Valor(Campo_Calendario);
    Pinta_Calendario(true, nullptr);
  });

  // The statistics.
  TabSheetEstadisticas = new QWidget();
  TabSheetEstadisticas->setObjectName("TabSheetEstadisticas");
  auto* l3 = new QVBoxLayout(TabSheetEstadisticas);
  l3->setContentsMargins(2, 2, 2, 2);
  auto* ajustes = new QHBoxLayout();
  LabelCampo = new QLabel(TabSheetEstadisticas);
  ComboBoxCampoBarras = new QComboBox(TabSheetEstadisticas);
  ComboBoxCampoBarras->setObjectName("ComboBoxCampoBarras");
  LabelTimeStart = new QLabel(TabSheetEstadisticas);
  DateTimePickerStart = new QDateEdit(TabSheetEstadisticas);
  DateTimePickerStart->setObjectName("DateTimePickerStart");
  DateTimePickerStart->setCalendarPopup(true);
  LabelTimeEnd = new QLabel(TabSheetEstadisticas);
  DateTimePickerEnd = new QDateEdit(TabSheetEstadisticas);
  DateTimePickerEnd->setObjectName("DateTimePickerEnd");
  DateTimePickerEnd->setCalendarPopup(true);
  LabelIntervalo = new QLabel(TabSheetEstadisticas);
  ComboBoxIntervalo = new QComboBox(TabSheetEstadisticas);
  ComboBoxIntervalo->setObjectName("ComboBoxIntervalo");
  for (QWidget* w : std::initializer_list<QWidget*>{LabelCampo, ComboBoxCampoBarras, LabelTimeStart, DateTimePickerStart,
                                                    LabelTimeEnd, DateTimePickerEnd, LabelIntervalo, ComboBoxIntervalo})
    ajustes->addWidget(w);
  ajustes->addStretch(1);
  l3->addLayout(ajustes);
  Barras = std::make_unique<TGraficasBarras>();
  // The chart widget borrows the painter that Barras owns, so Barras must not be replaced while
  // the widget can still draw.
  Grafica = new TBarrasLibro(TabSheetEstadisticas, Barras.get());
  l3->addWidget(Grafica, 1);
  PageControlLibro->addTab(TabSheetEstadisticas, "Statistics");
  auto redibuja = [this] { Actualiza_Grafica(); };
  connect(ComboBoxCampoBarras, &QComboBox::activated, this, redibuja);
  connect(ComboBoxIntervalo, &QComboBox::activated, this, redibuja);
  // Unlike activated on the boxes, dateChanged also fires when code sets a date, so
  // Rellena_Estadisticas blocks the signals while it fills the controls.
  connect(DateTimePickerStart, &QDateEdit::dateChanged, this, redibuja);
  connect(DateTimePickerEnd, &QDateEdit::dateChanged, this, redibuja);

  // The signal toggled also comes from setChecked in code; the flag lets Inicializa clear the box
  // without a zoom or repaint.
  connect(CheckBoxVerTodos, &QCheckBox::toggled, this, [this](bool marcado) {
    if (!rellenando_) Muestra_Todos(marcado);
  });
  PopupMenuNew = new QMenu(this);
  PopupMenuNew->setObjectName("PopupMenuNew");
}

// Creates the actions of the logbook menu once. Menu_Comandas puts some of the same action objects
// into the menu it builds for each right click, so a caption set on one shows in both.
void TFrame_Libro_Vuelo::Crea_Menu_Libro() {
  PopupMenuLibroVuelo = new QMenu(this);
  PopupMenuLibroVuelo->setObjectName("PopupMenuLibroVuelo");
  // The name given serves as object name and also as the first text, until Pon_Captions replaces
  // the text.
  auto item = [this](const char* nombre, std::function<void()> f) {
    QAction* a = PopupMenuLibroVuelo->addAction(nombre);
    a->setObjectName(nombre);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  EditVuelo = item("EditVuelo", [this] { Doble_Click(); });
  QFont f = EditVuelo->font();
  f.setBold(true);
  EditVuelo->setFont(f);
  PropiedadesVuelo = item("PropiedadesVuelo", [this] {
    // The selected row is looked up when the action runs, not when the menu is built, so the
    // action works on the flight selected at that moment and does nothing without one.
    const int i = Indice_Seleccionado();
    if (i >= 0) Propiedades_Vuelo(&Libro().Vuelo(i));
  });
  EliminarVuelo = item("EliminarVuelo", [this] {
    const int i = Indice_Seleccionado();
    if (i >= 0) Borra_Vuelo(&Libro().Vuelo(i));
  });
  PopupMenuLibroVuelo->addSeparator();
  AnyadirVuelo = item("AnyadirVuelo", [this] { Ejecuta_Comanda(1202); });
  AnyadirSinTrack = item("AnyadirSinTrack", [this] { Ejecuta_Comanda(1208); });
  SeleccionarCampos = item("SeleccionarCampos", [this] { Ejecuta_Comanda(1209); });
  MenuRecalcularTodo = item("MenuRecalcularTodo", [this] { Recalcula(true); });
  MenuRecalcularPendientes = item("MenuRecalcularPendientes", [this] { Recalcula(false); });
  MenuPrintLogbook = item("MenuPrintLogbook", [this] { Ejecuta_Comanda(1210); });
  PopupMenuLibroVuelo->addSeparator();
  MenuSyncGPS = item("MenuSyncGPS", [this] { Sincroniza_GPS(); });
  MenuSyncPDA = item("MenuSyncPDA", [this] { Sincroniza_PDA(); });
  MenuSendOnClose = item("MenuSendOnClose", [this] {
    if (Libro().Basedatos) Libro().Basedatos->Marca_Envio_Al_Cerrar();
  });
  MenuSaveGPX = item("MenuSaveGPX", [this] { Exporta_GPX(); });
}

// Sets each caption from the language files, with English for the lines they lack. It can be
// called again at any time, as it only replaces texts. Menu items keep their ampersands, which
// give them shortcut letters; tabs and the check box lose them.
void TFrame_Libro_Vuelo::Pon_Captions() {
  EditVuelo->setText(Q(Linea(Idioma_Menu, 6, "&Open track...")));
  PropiedadesVuelo->setText(Q(Linea(Idioma_Menu, 53, "Properties")));
  EliminarVuelo->setText(Q(Linea(Idioma_Vuelos, 61, "Delete flight")));
  AnyadirSinTrack->setText(Q(Linea(Idioma_Vuelos, 62, "Add flight without track")));
  AnyadirVuelo->setText(Q(Linea(Idioma_Vuelos, 3, "Add flights...")));
  SeleccionarCampos->setText(Q(Linea(Idioma_Vuelos, 43, "Select fields...")));
  CheckBoxVerTodos->setText(Sin_Ampersand(Q(Linea(Idioma_Vuelos, 130, "Show all flights"))));
  MenuPrintLogbook->setText(Q(Linea(Idioma_Vuelos, 166, "Print logbook...")));
  // idioma: Vuelos 341-346
  MenuRecalcularTodo->setText(Q(Linea(Idioma_Vuelos, 341, "Recalculate all flights")));
  MenuRecalcularPendientes->setText(Q(Linea(Idioma_Vuelos, 342, "Recalculate flights marked for revision")));
  MenuSyncPDA->setText(Q(Linea(Idioma_Vuelos, 343, "Synchronize with VetraPocket")));
  MenuSyncGPS->setText(Q(Linea(Idioma_Vuelos, 344, "Synchronize with the GPS")));
  MenuSendOnClose->setText(Q(Linea(Idioma_Vuelos, 345, "Send again to the server on closing")));
  MenuSaveGPX->setText(Q(Linea(Idioma_Vuelos, 346, "Export logbook as GPX...")));
  PageControlLibro->setTabText(0, Sin_Ampersand(Q(Linea(Idioma_Vuelos, 305, "Logbook"))));
  PageControlLibro->setTabText(1, Sin_Ampersand(Q(Linea(Idioma_DorodEDE, 194, "Calendar"))));
  PageControlLibro->setTabText(2, Sin_Ampersand(Q(Linea(Idioma_DorodEDE, 195, "Statistics"))));
  LabelCampo->setText(Q(Linea(Idioma_Graphs, 0, "Field")));
  LabelTimeStart->setText(Q(Linea(Idioma_Graphs, 1, "From")));
  LabelTimeEnd->setText(Q(Linea(Idioma_Graphs, 2, "To")));
  LabelIntervalo->setText(Q(Linea(Idioma_Graphs, 3, "Interval")));
}

// Brings the frame to its starting state for the given viewer, which is borrowed and may be null.
// It returns false only when the logbook can't be opened. A conversion that is declined or fails
// doesn't stop it: the logbook is then shown with the data it has.
bool TFrame_Libro_Vuelo::Inicializa(TVisor_Senderix* visor) {
  Visor = visor;
  Colocado = false;
  TLibro_de_Vuelos& libro = Libro();
  DString error;
  if (!libro.Asegura_Abierto(error)) {
    Error(error);
    return false;
  }
  // Told before anything is tried on it: every change will be refused.
  DString solo_lectura;
  if (libro.Es_Solo_Lectura() && libro.Solo_Lectura(solo_lectura))
    plat::Message_Box(solo_lectura.Texto(), Titulo(), plat::MB_OK | plat::MB_ICONINFORMATION);
  // A flight book is offered its conversion into a logbook database.
  if (libro.Es_Libro_FBK()) {
    const DString pregunta = Formatea_Idioma(
        Linea(Idioma_TrailHub, 7, "The logbook %s is a flight book (FBK). Convert it into a logbook database now?")
            .Texto(),
        libro.Nombre_Mostrar.Texto());
    // The conversion runs only after a Yes, thanks to the short circuit, so Error is not reached
    // when the user declines.
    if (plat::Message_Box(pregunta.Texto(), Titulo(), plat::MB_YESNO | plat::MB_ICONINFORMATION) == plat::IDYES &&
        !Migra_Libro_A_MDB(error))
      Error(error);
  }
  // The fields: the logbook's own, else [Campos] LibroVuelo, else the defaults.
  if (libro.Campos.Num_Elems() == 0 && libro.Basedatos) libro.Campos.Lee_Texto(libro.Basedatos->Texto_Campos.Texto());
  if (libro.Campos.Num_Elems() == 0 && config) libro.Campos.Lee_Texto(config->LibroVuelo.Valor());
  if (libro.Campos.Num_Elems() == 0) TLibro_de_Vuelos::Campos_Defecto(libro.Campos);
  // The flights are sorted before the rows are written, because row i always stands for flight i.
  // The columns come before the rows, since Rellena_Vuelos writes only as many cells as there are
  // columns.
  libro.Ordena_Como_Base();
  Pon_Columnas();
  Rellena_Vuelos(-1);
  Pon_Captions();
  TStringNomFitx nombre(libro.Fichero.Texto());
  LabelTitulo->setText(Q(nombre.Nombre()) + (libro.Es_Solo_Lectura() ? QStringLiteral(" (read-only)") : QString()));
  // Clearing the box would run Muestra_Todos through its signal; the flag holds that back, and
  // Mostrar_Todos is set directly to keep box and logbook in step.
  rellenando_ = true;
  CheckBoxVerTodos->setChecked(false);
  rellenando_ = false;
  libro.Mostrar_Todos = false;
  Mes_Mostrado = calendario_libro::Inicio_Mes(TTempsLocal::Ahora());
  Rellena_Estadisticas();
  Pinta_Calendario(true, nullptr);
  PageControlLibro->setCurrentIndex(0);
  return true;
}

// ---------------------------------------------------------------------------
// The table

void TFrame_Libro_Vuelo::Pon_Columnas() {
  const TCampos& campos = Libro().Campos;
  // At least two columns are kept, even for a single field; the spare one gets an empty title and
  // the width of 100.
  const int n = std::max(2, campos.Num_Elems());
  StringGridVuelos->setColumnCount(n);
  for (int c = 0; c < n; ++c) {
    QString titulo;
    int ancho = 100;
    if (c < campos.Num_Elems()) {
      const int id = campos.Elem_Const(c).Id;
      titulo = Q(TFrame_Lista_Elementos::Cabecera_Exportacion(id));
      ancho = Ancho_Columna_Libro(id);
    }
    // The table takes ownership of the new item and deletes the one it replaces, so this can run
    // each time the fields change.
    StringGridVuelos->setHorizontalHeaderItem(c, new QTableWidgetItem(titulo));
    // A caption is never cut: the column is at least as wide as its title.
    const QFontMetrics fm(StringGridVuelos->horizontalHeader()->font());
    ancho = std::max(ancho, fm.horizontalAdvance(titulo) + 2 * fm.averageCharWidth() + 8);
    StringGridVuelos->setColumnWidth(c, ancho);
  }
}

// Rewrites all rows from the logbook in its present order and selects the flight with the given
// id; a negative or unknown id leaves nothing selected. The viewer isn't told, because the cell
// signals are ignored during the fill. Callers that change the order must sort first.
void TFrame_Libro_Vuelo::Rellena_Vuelos(int id_seleccionado) {
  TLibro_de_Vuelos& libro = Libro();
  rellenando_ = true;
  StringGridVuelos->setUpdatesEnabled(false);
  StringGridVuelos->clearContents();
  const int n = libro.Num_Vuelos();
  // One blank row remains when the logbook is empty, so a row number alone doesn't prove that
  // there is a flight behind it.
  StringGridVuelos->setRowCount(std::max(1, n));
  const int columnas = StringGridVuelos->columnCount();
  DString texto;
  int fila_sel = -1;
  for (int i = 0; i < n; ++i) {
    libro.Texto_Campos_Vuelo(i, texto);
    const std::vector<std::string> celdas = Parte_Tabuladores(texto);
    for (int c = 0; c < columnas && c < int(celdas.size()); ++c)
      StringGridVuelos->setItem(i, c, new QTableWidgetItem(QString::fromUtf8(celdas[size_t(c)].c_str())));
    if (id_seleccionado >= 0 && libro.Vuelo(i).Id_Vuelo == id_seleccionado) fila_sel = i;
  }
  // The old current cell may now show another flight, so it is dropped before the wanted row is
  // set.
  StringGridVuelos->setCurrentCell(-1, -1);
  StringGridVuelos->clearSelection();
  if (fila_sel >= 0) StringGridVuelos->setCurrentCell(fila_sel, 0);
  StringGridVuelos->setUpdatesEnabled(true);
  rellenando_ = false;
  // Set by hand because Seleccion_Celda returned early during the fill. An id that wasn't found
  // becomes -1 and is not kept.
  libro.Vuelo_Seleccionado = fila_sel >= 0 ? id_seleccionado : -1;
}

// Gives the row only if a flight stands behind it, else -1. With an empty logbook the blank row 0
// can be current, and 0 < 0 fails, so the result is -1.
int TFrame_Libro_Vuelo::Indice_Seleccionado() const {
  const int fila = StringGridVuelos->currentRow();
  return fila >= 0 && fila < Libro_Vuelos().Num_Vuelos() ? fila : -1;
}

// Passes a change of row on to the logbook and the viewer. It does nothing when the change came
// from a refill or from the viewer's own selection, as those callers set Vuelo_Seleccionado
// themselves.
void TFrame_Libro_Vuelo::Seleccion_Celda(int fila) {
  if (rellenando_ || siguiendo_) return;
  TLibro_de_Vuelos& libro = Libro();
  if (fila < 0 || fila >= libro.Num_Vuelos()) {
    libro.Vuelo_Seleccionado = -1;
    return;
  }
  TCabeceraVol& v = libro.Vuelo(fila);
  libro.Vuelo_Seleccionado = v.Id_Vuelo;
  if (Visor) {
    // The flag is up while the viewer is told, so that a call back into Elemento_Seleccionado
    // returns at once and the two don't chase each other.
    siguiendo_ = true;
    Visor->Pon_Activo(&v);
    Visor->Selecciona_Elemento(&v);
    Visor->Repinta(nullptr);
    siguiendo_ = false;
  }
}

// Computes the three corners of the sort mark and its width from the cell's height alone. For a
// height of 20, c is 5 and w is int(11.5) = 11, so the mark spans x from left + 5 to left + 16 and
// y from top + 5 to top + 15. Ascending puts the tip at the top, descending at the bottom.
bool TFrame_Libro_Vuelo::Triangulo_Orden(const QRect& celda, bool asciende, QPoint puntos[3], int& ancho) {
  const int c = celda.height() / 4;
  const int x0 = celda.left() + c, y1 = celda.top() + c, y2 = celda.top() + celda.height() - c;
  const int w = int(c * 2.3);
  const int xm = x0 + w / 2, x1 = x0 + w;
  if (asciende) {
    puntos[0] = {x0, y2};
    puntos[1] = {xm, y1};
    puntos[2] = {x1, y2};
  } else {
    puntos[0] = {x0, y1};
    puntos[1] = {xm, y2};
    puntos[2] = {x1, y1};
  }
  ancho = w;
  return true;
}

// Sorts by the clicked column. A second click on the sorted field changes the sign of the
// direction, so 1 becomes -1; a click on another field changes the field and keeps the direction.
// Columns without a field, and -1 from a click beside the columns, are ignored.
void TFrame_Libro_Vuelo::Click_Titulo(int columna) {
  TLibro_de_Vuelos& libro = Libro();
  if (!config || columna < 0 || columna >= libro.Campos.Num_Elems()) return;
  const int id = libro.Campos.Elem(columna).Id;
  if (id == config->Logbook_Order_Field.Valor())
    config->Logbook_Order_Direction.Set_Valor(-config->Logbook_Order_Direction.Valor());
  else
    config->Logbook_Order_Field.Set_Valor(id);
  plat::Busy_Cursor_Guard espera;
  // The id is taken before sorting, since the flight will probably sit in another row afterwards.
  const int seleccionado = libro.Vuelo_Seleccionado;
  libro.Ordena_Como_Base();
  Rellena_Vuelos(seleccionado);
  // The sort mark is painted by the header from the configuration, and a change there repaints
  // nothing by itself.
  Titulos->viewport()->update();
}

// Moves the selection one row, down for a positive delta, whatever its size. At either end the row
// is clamped: with five flights, row 4 plus 1 gives 5 and stays 4, and the result is still true,
// so the event counts as used. False, when no flight is selected, leaves the wheel to ordinary
// scrolling.
bool TFrame_Libro_Vuelo::Rueda(int delta) {
  const int fila = StringGridVuelos->currentRow();
  const int n = Libro().Num_Vuelos();
  if (fila < 0 || fila >= n || delta == 0) return false;
  const int nueva = std::clamp(fila + (delta > 0 ? 1 : -1), 0, n - 1);
  if (nueva != fila) StringGridVuelos->setCurrentCell(nueva, std::max(0, StringGridVuelos->currentColumn()));
  return true;
}

// Opens the selected flight: one marked Manual shows its properties, any other loads its track.
// Click_En_Datos comes from the last left press seen by the event filter, which keeps a double
// click below the last flight from opening the row selected earlier.
void TFrame_Libro_Vuelo::Doble_Click() {
  if (!Click_En_Datos) return;
  const int i = Indice_Seleccionado();
  if (i < 0) return;
  TCabeceraVol& v = Libro().Vuelo(i);
  if (v.Manual) Propiedades_Vuelo(&v);
  else Abre_Vuelo(i);
}

// Builds and shows the menu for a right click at a point in viewport coordinates. The row under
// the pointer is selected first, so the viewer's commands and the flight they apply to belong to
// the row that was clicked.
void TFrame_Libro_Vuelo::Menu_Comandas(const QPoint& punto) {
  const int fila = StringGridVuelos->rowAt(punto.y());
  if (fila >= 0) StringGridVuelos->setCurrentCell(fila, std::max(0, StringGridVuelos->columnAt(punto.x())));
  PopupMenuNew->clear();
  TVectorComandas comandas;
  const int i = Indice_Seleccionado();
  if (Visor && i >= 0) Visor->Crea_Menu_Moviles(comandas, true, true, &Libro().Vuelo(i));
  comandas.Anyade_Comanda(kComanda_Separador);
  // These are the command numbers that Ejecuta_Comanda handles. The caller's Llena_Menu turns the
  // list into menu items; without it only the logbook submenu appears.
  for (int id : {1202, 1208, 1209, 1207, 1210}) comandas.Anyade_Comanda(id);
  if (Llena_Menu) Llena_Menu(PopupMenuNew, comandas);
  // The logbook's own operations that no command carries.
  PopupMenuNew->addSeparator();
  QMenu* libro = PopupMenuNew->addMenu(Sin_Ampersand(Q(Linea(Idioma_Vuelos, 305, "Logbook"))));
  libro->setObjectName("MenuLibro");
  // These actions belong to PopupMenuLibroVuelo, so emptying PopupMenuNew at the next click
  // removes them without deleting them.
  for (QAction* a : {MenuRecalcularTodo, MenuRecalcularPendientes, MenuSyncGPS, MenuSyncPDA, MenuSendOnClose,
                     MenuSaveGPX})
    libro->addAction(a);
  const QPoint global = punto.x() > 0 && punto.y() > 0 ? StringGridVuelos->viewport()->mapToGlobal(punto) : punto;
  PopupMenuNew->popup(global);
}

// Gives the title of the column under the last recorded mouse position when the control is the
// header; for any other control the text is empty. The result is true in both cases.
bool TFrame_Libro_Vuelo::Texto_Ayuda(QString& texto, QWidget* control) {
  texto.clear();
  if (control == StringGridVuelos->horizontalHeader() || control == StringGridVuelos->horizontalHeader()->viewport()) {
    const int c = StringGridVuelos->horizontalHeader()->logicalIndexAt(Raton);
    if (c >= 0 && StringGridVuelos->horizontalHeaderItem(c)) texto = StringGridVuelos->horizontalHeaderItem(c)->text();
  }
  return true;
}

// Sees the events of the table's viewport, the header's viewport and the calendar page before they
// do. Returning true keeps an event from its widget, as for header clicks, right clicks on the
// table and wheel steps that moved the selection; the rest goes on as usual.
bool TFrame_Libro_Vuelo::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == TabSheetCalendario && e->type() == QEvent::Resize) {
    Reorganiza_Calendario();
    return false;
  }
  const bool grid = objeto == StringGridVuelos->viewport();
  const bool titulos = objeto == StringGridVuelos->horizontalHeader()->viewport();
  if (!grid && !titulos) return QWidget::eventFilter(objeto, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) {
        const int fila = grid ? StringGridVuelos->rowAt(m->position().toPoint().y()) : -1;
        // Recorded at the press, because the double click signal that follows carries no test of
        // its own for flights. A press on the header gives row -1 and so false.
        Click_En_Datos = fila >= 0 && fila < Libro().Num_Vuelos();
        if (titulos) {
          Click_Titulo(StringGridVuelos->horizontalHeader()->logicalIndexAt(m->position().toPoint()));
          return true;
        }
      }
      if (grid && m->button() == Qt::RightButton) {
        Menu_Comandas(m->position().toPoint());
        return true;
      }
      break;
    }
    case QEvent::MouseMove:
      // The position is relative to the viewport that sent the move, which matches what
      // logicalIndexAt expects when the pointer is over the header.
      Raton = static_cast<QMouseEvent*>(e)->position().toPoint();
      break;
    case QEvent::ToolTip:
      if (titulos) {
        QString texto;
        Texto_Ayuda(texto, StringGridVuelos->horizontalHeader()->viewport());
        StringGridVuelos->horizontalHeader()->setToolTip(texto);
      }
      break;
    case QEvent::Wheel:
      // A positive angle means the wheel turned away from the user, which goes to the previous
      // row. If Rueda declines, the table scrolls as it normally does.
      if (grid && Rueda(static_cast<QWheelEvent*>(e)->angleDelta().y() > 0 ? -1 : 1)) return true;
      break;
    default: break;
  }
  return QWidget::eventFilter(objeto, e);
}

void TFrame_Libro_Vuelo::wheelEvent(QWheelEvent* e) {
  // Turning the wheel towards the user goes down the list.
  if (Rueda(e->angleDelta().y() > 0 ? -1 : 1)) e->accept();
  else QWidget::wheelEvent(e);
}

// ---------------------------------------------------------------------------
// Flights

void TFrame_Libro_Vuelo::Abre_Vuelo_Id(int id) { Abre_Vuelo(Libro().Indice_Vuelo(id)); }

// Finds the flight by the address of its header, not by id, so a header that isn't one of the
// logbook's own objects opens nothing.
void TFrame_Libro_Vuelo::Abre_Vuelo_Cabecera(TCabeceraVol* cabecera) {
  TLibro_de_Vuelos& libro = Libro();
  for (int i = 0; i < libro.Num_Vuelos(); ++i)
    if (&libro.Vuelo(i) == cabecera) {
      Abre_Vuelo(i);
      return;
    }
}

// Loads the flight's track from the logbook into the viewer and zooms to it. Nothing happens for
// an index out of range, without a viewer, or when the track is already there.
void TFrame_Libro_Vuelo::Abre_Vuelo(int indice) {
  TLibro_de_Vuelos& libro = Libro();
  if (indice < 0 || indice >= libro.Num_Vuelos() || !Visor) return;
  TCabeceraVol& v = libro.Vuelo(indice);
  if (v.Track) return;
  // The track goes to the viewer under the logbook's own name, so that a
  // later store updates this flight.
  DString nombre;
  nombre.Formatea("FBK:%s|%d", libro.Fichero.Texto(), v.Id_Vuelo);
  if (libro.Track_Fichero(nombre.Texto())) return;
  // The pointer owns the track until the viewer has accepted it, so a failed read or a refusal
  // frees it on the way out.
  auto track = std::make_unique<TVolGPS>(&Visor->Vuelos);
  DString error;
  if (!libro.Lee_Track_Vuelo(indice, *track, error, nullptr)) {
    Error(error);
    return;
  }
  track->Fichero = nombre.Texto();
  TVolGPS* t = track.get();
  if (!Visor->Anyade_Track(t)) return;
  // Ownership is given up only after Anyade_Track has succeeded; t stays usable for the zoom
  // below.
  track.release();
  Visor->Selecciona_Elemento(nullptr);
  TRectCoord r;
  if (t->Anyade_Limites(r)) Visor->Zoom_a_Zona(r, 1000.0);
  Visor->Repinta(nullptr);
}

// Makes the flight active in the viewer and then hands it to the Muestra_Propiedades callback,
// which does the showing. Either may be absent.
void TFrame_Libro_Vuelo::Propiedades_Vuelo(TCabeceraVol* cabecera) {
  if (!cabecera) return;
  if (Visor) Visor->Pon_Activo(cabecera);
  if (Muestra_Propiedades) Muestra_Propiedades(cabecera);
}

// Asks, deletes the flight and refills the three pages. The header is matched by address first, so
// one that isn't in the logbook deletes nothing.
void TFrame_Libro_Vuelo::Borra_Vuelo(TCabeceraVol* cabecera) {
  if (!cabecera) return;
  const DString pregunta = Linea(Idioma_Vuelos, 75, "Delete this flight from the logbook?");
  if (plat::Message_Box(pregunta.Texto(), Titulo(), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return;
  TLibro_de_Vuelos& libro = Libro();
  int i = -1;
  for (int k = 0; k < libro.Num_Vuelos(); ++k)
    if (&libro.Vuelo(k) == cabecera) i = k;
  if (i < 0) return;
  // The flight to select next is chosen before the deletion, while the neighbours can still be
  // found by index: the following one, else the one before, else none. With three flights,
  // deleting index 2 selects the flight at index 1.
  int siguiente = -1;
  if (i + 1 < libro.Num_Vuelos()) siguiente = libro.Vuelo(i + 1).Id_Vuelo;
  else if (i > 0) siguiente = libro.Vuelo(i - 1).Id_Vuelo;
  // The viewer holds plain pointers to the header, so it has to let go before the logbook deletes
  // it.
  if (Visor && (Visor->Activo() == cabecera || Visor->Senyalado() == cabecera)) {
    Visor->Pon_Activo(nullptr);
    Visor->Selecciona_Elemento(nullptr);
  }
  DString error;
  if (!libro.Borra_Vuelo(i, error)) Error(error);
  Rellena_Vuelos(siguiente);
  Pinta_Calendario(true, nullptr);
  Actualiza_Grafica();
  if (Visor) Visor->Repinta(nullptr);
}

// Stores a track as a flight and returns whether it went in. A track that came from this same
// logbook is updated without questions or a success message. Otherwise there must be a logbook,
// the user may be asked to confirm, and a flight already present is refused. The mensajes flag
// doesn't silence that refusal or a failed store.
bool TFrame_Libro_Vuelo::Anyade_Track_Al_Libro(TVolGPS& track, bool mensajes, bool confirma, DString& error) {
  TLibro_de_Vuelos& libro = Libro();
  // The logbook's own flight: "FBK:<logbook>|<id>".
  bool propio = false;
  if (track.Es_de_Libro_Vuelo() && libro.Tiene_Vuelos()) {
    // Takes the logbook name out of the track's name: "FBK:diary|12" loses its first 4 characters,
    // giving "diary|12", and is cut at the bar to "diary". That is compared with the open
    // logbook's file name without regard to case.
    std::string n = track.Fichero.Texto();
    if (n.size() >= 4 && strncasecmp(n.c_str(), "FBK:", 4) == 0) n.erase(0, 4);
    const size_t barra = n.find('|');
    if (barra != std::string::npos) n.resize(barra);
    propio = strcasecmp(n.c_str(), libro.Fichero.Texto()) == 0;
  }
  if (propio) mensajes = confirma = false;
  if (!propio) {
    // Passed as false, so that a missing logbook is reported as an error here instead of starting
    // the question about a new one.
    bool pregunta = false;
    if (!Asegura_Libro_Abierto(pregunta)) {
      error = Linea(Idioma_Vuelos, 143, "There is no logbook: open or create one first");
      if (mensajes) Error(error);
      return false;
    }
  }
  if (confirma) {
    DString nombre = libro.Nombre_Mostrar;
    if (nombre.Es_Vacia() && config) nombre = config->Logbook_Name.Valor();
    const DString pregunta =
        Formatea_Idioma(Linea(Idioma_Vuelos, 156, "Add the flights to the logbook %s?").Texto(), nombre.Texto());
    if (plat::Message_Box(pregunta.Texto(), Titulo(), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) {
      // An empty error with a false result tells the caller that the user declined, as opposed to
      // a failure.
      error.Vacia();
      return false;
    }
  }
  if (!propio) {
    DString aviso;
    if (libro.Avisa_Vuelo_Existente(track, aviso)) {
      error = aviso;
      Error(aviso);
      return false;
    }
  }
  int id = -1;
  DString e;
  // A stored flight reaches the main window through the logbook's change
  // notice (0x5541 with its id), which answers with Vuelo_Anyadido.
  const bool ok = libro.Guarda_Track(track, e, id, true, true);
  if (!ok) {
    error = e;
    Error(error);
    return false;
  }
  if (mensajes) {
    const DString hecho = Linea(Idioma_Vuelos, 84, "The flight was added to the logbook");
    plat::Message_Box(hecho.Texto(), Titulo(), plat::MB_OK | plat::MB_ICONINFORMATION);
  }
  return true;
}

// Stores each readable file as a flight and returns how many went in. Files that don't open as a
// track, or that hold no points, are skipped with a line in the trace, and the others still go on.
int TFrame_Libro_Vuelo::Anyade_Ficheros(const std::vector<std::string>& ficheros) {
  int anyadidos = 0;
  int ultimo = -1;
  for (const std::string& f : ficheros) {
    // Every file is read whole before the logbook changes.
    TVolGPS track(nullptr);
    DString error;
    if (!track.Abre_Ex(f.c_str(), error, nullptr, 0) || track.Num_Puntos() == 0) {
      Traza((std::string("Logbook: not a track: ") + f).c_str());
      continue;
    }
    // Confirmation is asked for until one file has been stored. With three good files and a Yes to
    // the first, the second and third go in without a question.
    if (Anyade_Track_Al_Libro(track, false, anyadidos == 0, error)) {
      ++anyadidos;
      ultimo = Libro().Busca_Vuelo_Track(track);
    }
  }
  // The last stored flight is known by its index, while the refill selects by id, so the index is
  // checked and translated. With nothing stored, -1 clears the selection.
  Rellena_Vuelos(ultimo >= 0 && ultimo < Libro().Num_Vuelos() ? Libro().Vuelo(ultimo).Id_Vuelo : -1);
  Pinta_Calendario(true, nullptr);
  Actualiza_Grafica();
  return anyadidos;
}

namespace {

// Collects the paths of the dropped items that are files on this machine; remote addresses are
// left out, and missing data gives an empty list.
std::vector<std::string> Ficheros_Locales(const QMimeData* datos) {
  std::vector<std::string> ficheros;
  if (datos && datos->hasUrls())
    for (const QUrl& u : datos->urls())
      if (u.isLocalFile()) ficheros.push_back(u.toLocalFile().toStdString());
  return ficheros;
}

}  // namespace

// Accepting here is what makes Qt go on sending move and drop events; a drag without local files
// stays refused.
void TFrame_Libro_Vuelo::dragEnterEvent(QDragEnterEvent* e) {
  if (!Ficheros_Locales(e->mimeData()).empty()) e->acceptProposedAction();
}

void TFrame_Libro_Vuelo::dragMoveEvent(QDragMoveEvent* e) {
  if (!Ficheros_Locales(e->mimeData()).empty()) e->acceptProposedAction();
}

void TFrame_Libro_Vuelo::dropEvent(QDropEvent* e) {
  std::vector<std::string> ficheros = Ficheros_Locales(e->mimeData());
  if (ficheros.empty()) return;
  e->acceptProposedAction();
  // The work waits until the drop event has returned, because it can open message boxes, and the
  // drag's source may be waiting for the drop to end. The paths are moved into the lambda, as the
  // event's data is gone by then, and passing this as context cancels the call if the frame is
  // deleted first.
  QTimer::singleShot(0, this, [this, ficheros = std::move(ficheros)] {
    const int n = Anyade_Ficheros(ficheros);
    Traza(DString().Formatea("Logbook: %d of %d dropped files stored as flights", n, int(ficheros.size())).Texto());
  });
}

void TFrame_Libro_Vuelo::Anyade_Vuelos_Ficheros() {
  TStringNomFitx nombre;
  Vector<TStringNomFitx> nombres;
  if (!Dialogo_Fichero(0, nombre, DIALOGO_ABRIR_VARIOS, Linea(Idioma_Menu, 6, "Open track").Texto(), &nombres)) return;
  std::vector<std::string> ficheros;
  for (int i = 0; i < nombres.Num_Elems(); ++i) ficheros.push_back(nombres.Elem(i).Texto());
  // If the dialog fills only the single name and not the list, that one file is still used.
  if (ficheros.empty() && !nombre.Es_Vacio()) ficheros.push_back(nombre.Texto());
  Anyade_Ficheros(ficheros);
}

// Adds a flight that has no track, refills the pages and opens its properties for the user to fill
// in. A negative id means the logbook refused, and the pages are then left as they were.
void TFrame_Libro_Vuelo::Anyade_Sin_Track() {
  DString error;
  const int id = Libro().Anyade_Vuelo_Sin_Track(error);
  if (id < 0) {
    Error(error);
    return;
  }
  Rellena_Vuelos(id);
  Pinta_Calendario(true, nullptr);
  Actualiza_Grafica();
  // The index is looked up again after the refill; the id is the value that stays valid.
  const int i = Libro().Indice_Vuelo(id);
  if (i >= 0) Propiedades_Vuelo(&Libro().Vuelo(i));
}

void TFrame_Libro_Vuelo::Elige_Campos() {
  TLibro_de_Vuelos& libro = Libro();
  TCampos ofrecidos;
  Lista_Campos_Libro_Vuelos(ofrecidos);
  TCampos elegidos;
  // The dialog works on a copy, so cancelling, or choosing no fields at all, leaves the logbook's
  // list as it was.
  elegidos.Copia(libro.Campos);
  if (!Elige_Campos_Dialogo || !Elige_Campos_Dialogo(ofrecidos, elegidos) || elegidos.Num_Elems() == 0) return;
  libro.Campos.Copia(elegidos);
  DString texto;
  libro.Campos.Escribe_Texto(texto);
  if (config) config->LibroVuelo.Set_Valor(texto.Texto());
  // The columns are set first, since the refill writes as many cells per row as there are columns.
  // The selected flight keeps its place by id.
  Pon_Columnas();
  Rellena_Vuelos(libro.Vuelo_Seleccionado);
}

// Writes the table as a web page to the given file and returns whether that worked. Titles and
// cells follow the same field order as the grid, so the page shows the flights as currently
// sorted.
bool TFrame_Libro_Vuelo::Escribe_Web(const char* fichero) {
  TLibro_de_Vuelos& libro = Libro();
  const TCampos& campos = libro.Campos;
  TPaginaWEBTabla pagina("Logbook");
  // The grid's titles and widths.
  for (int i = 0; i < campos.Num_Elems(); ++i) {
    const int id = campos.Elem_Const(i).Id;
    pagina.Anade_Columna(TFrame_Lista_Elementos::Cabecera_Exportacion(id).Texto(), Ancho_Columna_Libro(id));
  }
  DString texto;
  for (int v = 0; v < libro.Num_Vuelos(); ++v) {
    libro.Texto_Campos_Vuelo(v, texto);
    pagina.Anade_Fila(texto.Texto());
  }
  return pagina.Graba(fichero);
}

// Saves the logbook as a web page under a name the user picks and opens it with the system's own
// program for such files, from which it can be printed. False covers both a cancelled dialog and a
// failed write; only the latter shows a message.
bool TFrame_Libro_Vuelo::Imprime() {
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR, Linea(Idioma_Menu, 51, "Export web page").Texto()) ||
      nombre.Es_Vacio())
    return false;
  bool ok;
  {
    // The block ends the busy cursor before a message box can appear.
    plat::Busy_Cursor_Guard espera;
    ok = Escribe_Web(nombre.Texto());
  }
  if (!ok) {
    Error(Formatea_Idioma(Idioma_Vuelos.Texto(334), nombre.Texto()));
    return false;
  }
  plat::Shell_Open(nombre.Texto());
  return true;
}

// Writes the logbook to a GPX file of the user's choice and returns whether it was written. A
// cancelled dialog gives false without a message.
bool TFrame_Libro_Vuelo::Exporta_GPX() {
  // Offered under the logbook's own name: the dialog keeps the extension given.
  TStringNomFitx nombre(Libro().Fichero.Texto());
  nombre.Cambia_Extension("gpx");
  if (!Dialogo_Fichero(35, nombre, DIALOGO_GUARDAR, "GPX Logbook") || nombre.Es_Vacio()) return false;
  // Never written over a file of another kind (the logbook itself, say).
  if (!nombre.Es_Extension("gpx")) nombre.Cadena.Anade_Texto(".gpx");
  DString error;
  bool ok;
  {
    plat::Busy_Cursor_Guard espera;
    ok = Libro().Graba_GPX(nombre.Texto(), error);
  }
  if (!ok) {
    // When the logbook gives no reason of its own, a general text with the file name takes its
    // place.
    if (error.Es_Vacia()) error = Formatea_Idioma(Idioma_Vuelos.Texto(334), nombre.Texto());
    Error(error);
  }
  return ok;
}

// Recalculates every flight, or with false only those marked for revision. The table is refilled
// even after an error, and the selected flight is kept by its id.
void TFrame_Libro_Vuelo::Recalcula(bool todos) {
  DString error;
  {
    plat::Busy_Cursor_Guard espera;
    if (!Libro().Recalcula_Vuelos(todos, error)) Error(error);
  }
  Rellena_Vuelos(Libro().Vuelo_Seleccionado);
}

bool TFrame_Libro_Vuelo::Sincroniza_PDA() {
  CRencherRAPI rapi;
  TCommPDA pda(rapi);
  Vector<TStringNomFitx> ficheros;
  DString error;
  bool ok;
  {
    plat::Busy_Cursor_Guard espera;
    ok = pda.Recibe_Tracks(ficheros, error);
  }
  if (!ok) {
    Error(error);
    return false;
  }
  int leidos = 0;
  for (int i = 0; i < ficheros.Num_Elems(); ++i) {
    TVolGPS track(nullptr);
    DString e;
    // A file that does not read as a track is skipped.
    if (track.Abre_Ex(ficheros.Elem(i).Texto(), e, nullptr, 0)) ++leidos;
    std::remove(ficheros.Elem(i).Texto());
  }
  Traza(DString().Formatea("Logbook: %d tracks read from the handheld", leidos).Texto());
  Rellena_Vuelos(Libro().Vuelo_Seleccionado);
  return true;
}

// The transfer is done by the Recibe_Tracks_GPS callback, which fills the list; the result is the
// number of tracks in it, 0 without a callback.
int TFrame_Libro_Vuelo::Sincroniza_GPS() {
  VectorP<TVolGPS> tracks{10, 10, true};
  if (Recibe_Tracks_GPS) Recibe_Tracks_GPS(tracks);
  return tracks.Num_Elems();
}

// Sets the logbook's flag and repaints the viewer. The view is zoomed only when the flights are
// turned on, so turning them off leaves the user's view where it is.
void TFrame_Libro_Vuelo::Muestra_Todos(bool mostrar) {
  Libro().Mostrar_Todos = mostrar;
  if (!Visor) return;
  if (mostrar) Visor->Zoom_Todo(true, nullptr);
  Visor->Repinta(nullptr);
}

// Runs the logbook commands by number, both for the menu's actions and for whoever calls it from
// outside; an unknown number does nothing.
void TFrame_Libro_Vuelo::Ejecuta_Comanda(int id) {
  switch (id) {
    case 1201:
    case 1210: Imprime(); break;
    case 1202: Anyade_Vuelos_Ficheros(); break;
    // The box is changed and not the flag: its signal reaches Muestra_Todos, which sets the flag
    // and repaints, so the two stay in agreement.
    case 1207: CheckBoxVerTodos->setChecked(!Libro().Mostrar_Todos); break;
    case 1208: Anyade_Sin_Track(); break;
    case 1209: Elige_Campos(); break;
    default: break;
  }
}

// Answers the notice of a stored flight: refills the pages with that flight selected and has the
// viewer zoom to it. If the id isn't found, the viewer is called without a flight.
void TFrame_Libro_Vuelo::Vuelo_Anyadido(int id) {
  TLibro_de_Vuelos& libro = Libro();
  const int i = libro.Indice_Vuelo(id);
  Rellena_Vuelos(id);
  Pinta_Calendario(true, nullptr);
  Actualiza_Grafica();
  if (Visor) Visor->Zoom_Todo(false, i >= 0 ? &libro.Vuelo(i) : nullptr);
}

void TFrame_Libro_Vuelo::Vuelo_Cambiado(TElementoGPS* elem) {
  // The type is tested before the cast, as the notice can be about other kinds of element, which
  // don't concern this frame.
  if (!elem || elem->Tipo != TIPO_ELEM_CABECERA_VUELO) return;
  auto* v = static_cast<TCabeceraVol*>(elem);
  Rellena_Vuelos(v->Id_Vuelo);
  Pinta_Calendario(true, v);
  Actualiza_Grafica();
}

// Follows a selection made elsewhere. A year or month node turns the calendar to its month, the
// first one for a year; a flight is selected in the table and its month shown.
void TFrame_Libro_Vuelo::Elemento_Seleccionado(TElementoGPS* elem) {
  if (!elem || siguiendo_) return;
  // Tolerance in seconds for treating two month starts as the same month. Different months start
  // at least 28 days, or 2,419,200 seconds, apart, so 1000 can't confuse them.
  const double diferencia = 1000.0;
  if (elem->Tipo == TIPO_ELEM_NODO_LIBRO) {
    TTemps fecha;
    if (auto* a = dynamic_cast<TAnysLibroVol*>(elem)) {
      if (a->Meses.Num_Elems() == 0) return;
      fecha = a->Meses.Elem(0).Inicio();
    } else if (auto* m = dynamic_cast<TMesesLibroVol*>(elem)) {
      fecha = m->Inicio();
    } else {
      return;
    }
    if (std::abs(fecha.Diferencia(Mes_Mostrado).Segundos()) > diferencia) {
      Mes_Mostrado = calendario_libro::Inicio_Mes(fecha);
      Pinta_Calendario(true, nullptr);
    }
  } else if (elem->Tipo == TIPO_ELEM_CABECERA_VUELO) {
    auto* v = static_cast<TCabeceraVol*>(elem);
    TLibro_de_Vuelos& libro = Libro();
    const int i = libro.Indice_Vuelo(v->Id_Vuelo);
    // The id has to lead back to this very object; a header with the same id that lives outside
    // the logbook is not followed.
    if (i < 0 || &libro.Vuelo(i) != v) return;
    siguiendo_ = true;
    // Setting the cell would otherwise call Seleccion_Celda, which would pass the same flight back
    // to the viewer. The selected id is therefore stored by hand below.
    rellenando_ = true;
    StringGridVuelos->setCurrentCell(i, std::max(0, StringGridVuelos->currentColumn()));
    rellenando_ = false;
    siguiendo_ = false;
    libro.Vuelo_Seleccionado = v->Id_Vuelo;
    const TTempsLocal mes = calendario_libro::Inicio_Mes(v->Despegue);
    if (std::abs(mes.Diferencia(Mes_Mostrado).Segundos()) > diferencia) {
      Mes_Mostrado = mes;
      Pinta_Calendario(true, v);
    } else {
      // Within the same month the cells stay and only the marked flight changes.
      Pinta_Calendario(false, v);
    }
  }
}

// ---------------------------------------------------------------------------
// The calendar

TMesesLibroVol* TFrame_Libro_Vuelo::Busca_Mes() {
  // Stays null when no flight falls in the month shown; Pinta_Calendario then draws days without
  // flights. The pointer leads into the date tree, so it must be fetched again after the tree is
  // rebuilt.
  TMesesLibroVol* r = nullptr;
  TLibro_de_Vuelos& libro = Libro();
  for (int a = 0; a < libro.Anys.Num_Elems(); ++a) {
    if (!libro.Anys.Existe(a)) continue;
    TAnysLibroVol& anyo = libro.Anys.Elem(a);
    for (int m = 0; m < anyo.Meses.Num_Elems(); ++m)
      if (anyo.Meses.Existe(m) && anyo.Meses.Elem(m).Inicio().Igual(Mes_Mostrado)) r = &anyo.Meses.Elem(m);
  }
  return r;
}

void TFrame_Libro_Vuelo::Pon_Titulo_Mes() {
  const QDate d(Mes_Mostrado.Anyo, Mes_Mostrado.Mes, 1);
  LabelNavegador->setText(QLocale::system().toString(d, "MMMM yyyy"));
}

// Draws the month shown, either by rebuilding all day cells or, with rehace false, by moving the
// existing ones and marking the selected flight. The light form adds no flights and changes no
// texts, so callers that altered flights, month or field must pass true.
void TFrame_Libro_Vuelo::Pinta_Calendario(bool rehace, TCabeceraVol* seleccionado) {
  Pon_Titulo_Mes();
  TLibro_de_Vuelos& libro = Libro();
  // The tree is rebuilt before Busca_Mes looks for the month, so the flights listed are those now
  // in the logbook.
  libro.Crea_Arbol_Fechas();
  TMesesLibroVol* mes = Busca_Mes();
  const calendario_libro::TMesCalendario m = calendario_libro::Distribuye_Mes(Mes_Mostrado);
  filas_calendario_ = m.Filas;
  if (m.Dias <= 0) return;
  const QObjectList hijos = PanelCalendario->children();
  int paneles = 0;
  for (QObject* h : hijos)
    if (h->isWidgetType()) ++paneles;
  // A full rebuild is forced when the cells on hand don't match the month: 31 panels can't serve a
  // month of 30 days, nor can the empty panel of the first call.
  const bool total = rehace || paneles != m.Dias || int(Celdas.size()) != m.Dias;
  if (total) {
    // Celdas only points at cells that die with their day panels, so it is emptied first. The loop
    // runs over a copy of the child list, because each deletion removes an entry from the panel's
    // own list.
    Celdas.clear();
    for (int i = int(hijos.size()) - 1; i >= 0; --i)
      if (hijos[i]->isWidgetType()) delete hijos[i];
  }
  // Whole pixels per cell: a panel 705 wide gives 705 / 7 = 100, and the remaining 5 stay empty at
  // the right.
  const int ancho = PanelCalendario->width() / 7, alto = PanelCalendario->height() / std::max(1, m.Filas);
  std::vector<QWidget*> dias;
  if (!total)
    for (QObject* h : PanelCalendario->children())
      if (h->isWidgetType()) dias.push_back(static_cast<QWidget*>(h));
  for (int j = 1; j <= m.Dias; ++j) {
    QWidget* panel;
    if (total) {
      panel = new QWidget(PanelCalendario);
      panel->setObjectName(QString("PanelDia%1").arg(j));
    } else {
      // Children are listed in the order they were created, which was by day, so entry j - 1 is
      // the panel of day j.
      panel = dias[size_t(j - 1)];
    }
    // Column and row count from 0: with cells of 100 by 80, a day in column 3 and row 1 is placed
    // at 300, 80.
    panel->setGeometry(m.Columna[size_t(j - 1)] * ancho, m.Fila[size_t(j - 1)] * alto, ancho, alto);
    if (total) {
      auto* celda = new TFrame_Dia_Calendario_Libro(panel);
      celda->setGeometry(0, 0, ancho, alto);
      auto* l = new QVBoxLayout(panel);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(celda);
      celda->Inicializa(Visor, j);
      // The cell knows only the flight's header, so opening it goes through the lookup by address.
      celda->Abre_Vuelo = [this](TCabeceraVol* v) { Abre_Vuelo_Cabecera(v); };
      celda->Llena_Menu = [this](QMenu* menu) {
        TVectorComandas comandas;
        if (Visor && Visor->Activo()) Visor->Crea_Menu_Moviles(comandas, true, true, Visor->Activo());
        if (Llena_Menu && comandas.Num_Elems() > 0) Llena_Menu(menu, comandas);
      };
      Celdas.push_back(celda);
      if (mes) {
        for (int k = 0; k < mes->Vuelos.Num_Elems(); ++k) {
          if (!mes->Vuelos.Existe(k)) continue;
          TCabeceraVol& v = mes->Vuelos.Elem(k);
          // The full date is compared and not just the day, so a flight is shown only in the month
          // and year on display.
          if (v.Despegue.Dia != j || v.Despegue.Mes != Mes_Mostrado.Mes || v.Despegue.Anyo != Mes_Mostrado.Anyo)
            continue;
          TValCampo valor;
          v.Retorna_Val_Campo_Global(Campo_Calendario, valor, false, true);
          // A flight without a value in the chosen field shows field 112 instead, so that its
          // entry isn't left blank.
          if (valor.Texto.Es_Vacia()) v.Retorna_Val_Campo_Global(112, valor, false, true);
          celda->Anyade_Vuelo(&v, &v == seleccionado, valor.Texto.Texto());
        }
      }
      celda->Crea_Etiquetas();
      panel->show();
    }
  }
  if (!total)
    for (TFrame_Dia_Calendario_Libro* c : Celdas) c->Selecciona_Vuelo(seleccionado);
}

void TFrame_Libro_Vuelo::BotIzqClick() {
  Mes_Mostrado = calendario_libro::Mes_Anterior(Mes_Mostrado);
  Pinta_Calendario(true, nullptr);
}

void TFrame_Libro_Vuelo::BotDerClick() {
  Mes_Mostrado = calendario_libro::Mes_Siguiente(Mes_Mostrado);
  Pinta_Calendario(true, nullptr);
}

// Places the calendar panel inside its page after a resize. If Lugar_Calendario finds no place for
// it, the panel stays as it was.
void TFrame_Libro_Vuelo::Reorganiza_Calendario() {
  calendario_libro::TLugarCalendario lugar;
  if (!calendario_libro::Lugar_Calendario(TabSheetCalendario->width(), TabSheetCalendario->height(),
                                          PanelNavegador->width(), PanelNavegador->height(), lugar))
    return;
  if (PanelCalendario->pos() != QPoint(lugar.Izquierda, lugar.Arriba))
    PanelCalendario->move(lugar.Izquierda, lugar.Arriba);
  // A mere move carries the day cells along with the panel; only a new size means that they have
  // to be laid out again.
  if (PanelCalendario->size() != QSize(lugar.Ancho, lugar.Alto)) {
    PanelCalendario->resize(lugar.Ancho, lugar.Alto);
    Pinta_Calendario(false, nullptr);
  }
}

// ---------------------------------------------------------------------------
// The statistics

void TFrame_Libro_Vuelo::Rellena_Estadisticas() {
  // Fills the boxes and dates of the statistics and calendar pages with their starting values.
  // Each box must list its fields in the order of Campos_Estadisticas or Campos_Calendario, since
  // the box index is later used to find the field.
  Campos_Estadisticas.Vacia();
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1008, 1010}) Campos_Estadisticas.Anyade_Campo(id);
  // An empty flight header is enough to ask which fields a flight can offer.
  TCabeceraVol vacia(nullptr);
  vacia.Retorna_Lista_Campos(Campos_Calendario);
  TDatosGraficasBarras& d = *Datos_Barras;
  d.Campo = 1001;
  d.Inicio = TTempsLocal::Ahora();
  const TTemps primera = Libro().Primera_Fecha();
  // The period starts at the first flight, but only if that lies before now; an empty logbook or a
  // first flight in the future leaves the start at today. The cast assigns the plain time to the
  // TTemps part of the local one.
  if (!primera.Es_Nulo() && primera.Menor(d.Inicio)) static_cast<TTemps&>(d.Inicio) = primera;
  d.Fin = TTempsLocal::Ahora();
  d.Intervalo = 1;
  rellenando_ = true;
  // The date controls would otherwise redraw the chart for each value set here, with the boxes
  // half filled. The blockers release the signals when the method ends.
  const QSignalBlocker b1(ComboBoxCampoBarras), b2(ComboBoxCampoCalendario), b3(DateTimePickerStart),
      b4(DateTimePickerEnd), b5(ComboBoxIntervalo);
  ComboBoxCampoBarras->clear();
  DString nombre;
  for (int i = 0; i < Campos_Estadisticas.Num_Elems(); ++i) {
    Nombre_Campo(Campos_Estadisticas.Elem(i).Id, nombre);
    ComboBoxCampoBarras->addItem(Q(nombre));
  }
  ComboBoxCampoBarras->setCurrentIndex(0);
  ComboBoxCampoCalendario->clear();
  int actual = -1;
  for (int i = 0; i < Campos_Calendario.Num_Elems(); ++i) {
    Nombre_Campo(Campos_Calendario.Elem(i).Id, nombre);
    ComboBoxCampoCalendario->addItem(Q(nombre));
    if (Campos_Calendario.Elem(i).Id == Campo_Calendario) actual = i;
  }
  // Stays -1 when the stored field is not among those offered, which leaves the box with no choice
  // shown.
  ComboBoxCampoCalendario->setCurrentIndex(actual);
  DateTimePickerStart->setDate(A_QDate(d.Inicio));
  DateTimePickerEnd->setDate(A_QDate(d.Fin));
  ComboBoxIntervalo->clear();
  const char* intervalos[] = {"Year", "Month", "Week", "Day"};
  for (int i = 0; i < 4; ++i) ComboBoxIntervalo->addItem(Q(Linea(Idioma_DorodEDE, 196 + i, intervalos[i])));
  ComboBoxIntervalo->setCurrentIndex(d.Intervalo);
  // Lowered before the call below, which returns at once while the flag is up.
  rellenando_ = false;
  Actualiza_Grafica();
}

// Reads the controls, lets the logbook compute the bars and hands them to the painter. Without a
// valid field the old chart remains. The painting itself comes later, when Qt handles the update
// of the chart widget.
void TFrame_Libro_Vuelo::Actualiza_Grafica() {
  if (rellenando_) return;
  const int q = ComboBoxCampoBarras->currentIndex();
  if (q < 0 || q >= Campos_Estadisticas.Num_Elems()) return;
  TDatosGraficasBarras& d = *Datos_Barras;
  d.Campo = Campos_Estadisticas.Elem(q).Id;
  d.Inicio = De_QDate(DateTimePickerStart->date());
  d.Fin = De_QDate(DateTimePickerEnd->date());
  // A box without a choice gives -1, which becomes 0, the yearly interval; 1 is month, 2 week and
  // 3 day.
  d.Intervalo = std::clamp(ComboBoxIntervalo->currentIndex(), 0, 3);
  TParametrosBarras p;
  p.Campo = d.Campo;
  p.Desde = d.Inicio;
  p.Hasta = d.Fin;
  p.Intervalo = d.Intervalo;
  TBarrasEstadistica barras;
  Libro().Estadistica_Barras(barras, p, nullptr);
  const int n = barras.Num_Barras();
  // The painter learns the number of bars before their values are written, and the old labels go,
  // so that the ones added below line up with the new bars.
  Barras->Inicializa(barras.Campo, n);
  Barras->Etiquetas_Inferiores.Vacia();
  Barras->Etiquetas_Superiores.Vacia();
  for (int i = 0; i < n; ++i) {
    Barras->Valores[i] = barras.Valores[size_t(i)];
    // The label lists may be shorter than the values; missing ones become empty strings, so label
    // i always belongs to bar i.
    Barras->Etiquetas_Inferiores.Inserta(
        new DString(size_t(i) < barras.Etiquetas_Barras.size() ? barras.Etiquetas_Barras[size_t(i)] : DString()));
    Barras->Etiquetas_Superiores.Inserta(
        new DString(size_t(i) < barras.Etiquetas_Valores.size() ? barras.Etiquetas_Valores[size_t(i)] : DString()));
  }
  Barras->Titulo_Superior = barras.Titulo;
  Barras->Titulo_Inferior = barras.Etiqueta_Eje;
  Grafica->update();
}
