/*
 * Lists the points of a track in a table and lets the user select, edit, delete, zoom to and
 * export them. Carga_Columnas turns the configured fields into columns, Carga_Filas stores the
 * indices of the listed points in filas_, and the model reads each cell from the track when the
 * view draws it. The viewer may drop the track meanwhile, so Track_Valido comes before its use.
 * User selections mark the points in the track and repaint the map; cargando_ mutes the table's
 * signals during reloads. Columns must be loaded before rows, since without fields no row is
 * listed.
 */
#include "Unit_frame_lista_puntos.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "Config_gps.h"
#include "Deshacer.h"
#include "Dialogo_fichero.h"
#include "Dibmask_ig.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Pagina_web_tabla.h"
#include "Plat_dialogs.h"
#include "Plat_shell.h"
#include "Proceso_lento.h"
#include "Proyecciones.h"
#include "Punt_vol.h"
#include "Rect_coord.h"
#include "Unit_form_edit_punttrack.h"
#include "Unit_form_seleccion_campos.h"
#include "Unit_frame_propiedades.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

// The state bit of a point marked from the table.
constexpr uint8_t kMarca_Tabla_Puntos = 0x20;

QString Texto_Qt_Lista(const char* t) { return QString::fromUtf8(t ? t : ""); }

// Language texts may carry a menu's mnemonic mark, which a column title would show as a plain
// character: "&Zone" becomes "Zone".
QString Sin_Ampersand_Lista(const char* t) {
  QString s = Texto_Qt_Lista(t);
  s.remove('&');
  return s;
}

// The configured coordinate system numbers positions in zones.
bool Sistema_Con_Zona(int sistema) {
  if (sistema == 0) return true;
  if (sistema == 1) return false;
  // Other numbers are looked up among the projections; one that is not found counts as having no
  // zone.
  const TProyeccionVirtual* p = Lista_Proyecciones.Busca_Numero(sistema);
  return p && p->Tiene_Zona();
}

// Keeps empty parts, so positions stay aligned: two tabs give three parts even with nothing
// between them, and an empty text gives one empty part.
std::vector<std::string> Partes_Tabuladas(const std::string& texto) {
  std::vector<std::string> r;
  size_t desde = 0;
  for (;;) {
    const size_t tab = texto.find('\t', desde);
    r.push_back(texto.substr(desde, tab == std::string::npos ? std::string::npos : tab - desde));
    if (tab == std::string::npos) break;
    desde = tab + 1;
  }
  return r;
}

}  // namespace

std::string Titulo_Columna_Campo(int id) {
  DString t;
  Nombre_Campo(id, t);
  std::string titulo = t.Texto();
  const char* unidad = Nombre_Unidad_Campo(id);
  // A field "Speed" with unit "km/h" is titled "Speed[km/h]"; a null or empty unit adds no
  // brackets.
  if (unidad && *unidad) titulo += std::string("[") + unidad + "]";
  return titulo;
}

// ---------------------------------------------------------------- model

class TModeloPuntos : public QAbstractTableModel {
 public:
  explicit TModeloPuntos(TFrame_Lista_Puntos* f) : QAbstractTableModel(f), f_(f) {}
  int rowCount(const QModelIndex& p) const override {
    // An empty list still reports one row, which data() leaves blank, so the view has a row to
    // make current and the clamp in Selecciona_Fila has a valid range. A valid parent gets 0
    // because the table has no child rows.
    return p.isValid() ? 0 : std::max(1, f_->Num_Filas_Datos());
  }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(f_->columnas_.size()); }
  QVariant headerData(int s, Qt::Orientation o, int rol) const override {
    if (o == Qt::Horizontal && rol == Qt::DisplayRole && s >= 0 && s < int(f_->columnas_.size()))
      return QString::fromStdString(f_->columnas_[size_t(s)].Titulo);
    return QVariant();
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid() || i.row() >= f_->Num_Filas_Datos()) return QVariant();
    if (rol == Qt::DisplayRole) return QString::fromStdString(f_->Texto_Celda(i.row(), i.column()));
    if (rol == Qt::DecorationRole) {
      if (!f_->Track_Valido()) return QVariant();
      // The column leads to its field through Campo, as the position field takes two or three
      // columns and the two numberings then differ.
      const int id = f_->campos_.Elem_Const(f_->columnas_[size_t(i.column())].Campo).Id;
      if (id != 331 && id != 332) return QVariant();
      TValCampo v;
      f_->track_->Retorna_Val_Campo_Punto(id, f_->Punto_Fila(i.row()), v, false, false);
      const auto* dib = static_cast<const TDibIGyMask*>(v.Data);
      if (!dib || dib->Esta_Vacia()) return QVariant();
      return Imagen_Con_Mascara(*dib);
    }
    return QVariant();
  }
  // A reset makes the view ask again for columns, rows and titles, and drops its selection and
  // current cell; callers that want a row selected must select it afterwards.
  void Reinicia() {
    beginResetModel();
    endResetModel();
  }

 private:
  TFrame_Lista_Puntos* f_;
};

namespace {

// Comments wrap inside their cell; pictures sit at the cell's top-left
// corner, scaled to the cell's height when taller.
class TDelegadoPuntos : public QStyledItemDelegate {
 public:
  TDelegadoPuntos(TFrame_Lista_Puntos* f) : QStyledItemDelegate(f), f_(f) {}
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    const int c = i.column();
    if (c < 0 || c >= int(f_->Columnas().size())) return QStyledItemDelegate::paint(p, op, i);
    const int id = f_->Campos().Elem_Const(f_->Columnas()[size_t(c)].Campo).Id;
    const bool sel = (op.state & QStyle::State_Selected) != 0;
    if (id == TFrame_Lista_Puntos::Campo_Comentario) {
      p->save();
      p->fillRect(op.rect, sel ? op.palette.color(QPalette::Highlight) : QColor(Qt::white));
      p->setPen(sel ? op.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
      p->drawText(op.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                  i.data(Qt::DisplayRole).toString());
      p->restore();
      return;
    }
    if (id == 331 || id == 332) {
      // With an invalid index the base class draws an empty item, so that neither text nor picture
      // is painted twice.
      QStyledItemDelegate::paint(p, op, QModelIndex());
      p->fillRect(op.rect, sel ? op.palette.color(QPalette::Highlight) : op.palette.color(QPalette::Base));
      const QImage img = i.data(Qt::DecorationRole).value<QImage>();
      if (img.isNull()) return;
      if (op.rect.height() < img.height()) {
        const int alto = op.rect.height();
        // The width follows the height in proportion: a picture of 40 by 80 in a row 20 high is
        // drawn 40 * 20 / 80 = 10 wide. The lower limit of 1 keeps a very narrow picture visible.
        const int ancho = std::max(1, img.width() * alto / std::max(1, img.height()));
        p->drawImage(QRect(op.rect.left(), op.rect.top(), ancho, alto), img);
      } else {
        p->drawImage(op.rect.topLeft() + QPoint(1, 1), img);
      }
      return;
    }
    QStyledItemDelegate::paint(p, op, i);
  }

 private:
  TFrame_Lista_Puntos* f_;
};

}  // namespace

// ---------------------------------------------------------------- frame

TFrame_Lista_Puntos::TFrame_Lista_Puntos(QWidget* padre) : QWidget(padre) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  PanelNom = new QLabel(this);
  PanelNom->setAlignment(Qt::AlignCenter);
  PanelNom->setFrameShape(QFrame::Panel);
  l->addWidget(PanelNom);
  StringGridPuntos = new QTableView(this);
  modelo_ = new TModeloPuntos(this);
  StringGridPuntos->setModel(modelo_);
  StringGridPuntos->setItemDelegate(new TDelegadoPuntos(this));
  StringGridPuntos->verticalHeader()->hide();
  StringGridPuntos->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGridPuntos->verticalHeader()->setDefaultSectionSize(Alto_Fila);
  StringGridPuntos->verticalHeader()->setMinimumSectionSize(Alto_Fila);
  StringGridPuntos->horizontalHeader()->setFixedHeight(Alto_Fila + 2);
  StringGridPuntos->horizontalHeader()->setHighlightSections(false);
  StringGridPuntos->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGridPuntos->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGridPuntos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridPuntos->setWordWrap(true);
  StringGridPuntos->setContextMenuPolicy(Qt::CustomContextMenu);
  // Wheel events of a scroll area arrive at its viewport, so the filter goes there and not on the
  // table.
  StringGridPuntos->viewport()->installEventFilter(this);
  l->addWidget(StringGridPuntos, 1);

  PopupMenuPunts = new QMenu(this);
  PopupPuntsEdit = PopupMenuPunts->addAction(QString());
  QFont negrita = PopupPuntsEdit->font();
  negrita.setBold(true);
  PopupPuntsEdit->setFont(negrita);  // the default item
  PopupPuntsSeleccionarCampos = PopupMenuPunts->addAction(QString());
  PopupPuntsDelete = PopupMenuPunts->addAction(QString());
  PopupPuntsZoomToIt = PopupMenuPunts->addAction(QString());
  PopupPuntsExportCSV = PopupMenuPunts->addAction(QString());
  PopupPuntsRoadbook = PopupMenuPunts->addAction(QString());
  PopupPuntsRoadbook->setCheckable(true);
  connect(PopupPuntsEdit, &QAction::triggered, this, [this] { PopupPuntsEditClick(); });
  connect(PopupPuntsSeleccionarCampos, &QAction::triggered, this, [this] { PopupPuntsSeleccionarCamposClick(); });
  connect(PopupPuntsDelete, &QAction::triggered, this, [this] { PopupPuntsDeleteClick(); });
  connect(PopupPuntsZoomToIt, &QAction::triggered, this, [this] { PopupPuntsZoomToItClick(); });
  connect(PopupPuntsExportCSV, &QAction::triggered, this, [this] { PopupPuntsExportCSVClick(); });
  connect(PopupPuntsRoadbook, &QAction::triggered, this, [this] { PopupPuntsRoadbookClick(); });
  connect(StringGridPuntos, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuPunts->popup(StringGridPuntos->viewport()->mapToGlobal(p)); });
  connect(StringGridPuntos, &QAbstractItemView::doubleClicked, this, [this] { PopupPuntsEditClick(); });
  // Connected after setModel, which gives the view a new selection model; a connection made
  // earlier would stay on the old one.
  connect(StringGridPuntos->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!cargando_) Marca_Seleccion();
  });
  connect(StringGridPuntos->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (!cargando_) Anota_Actual();
  });
  connect(StringGridPuntos->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int c, int, int ancho) { Columna_Redimensionada(c, ancho); });
}

TFrame_Lista_Puntos::~TFrame_Lista_Puntos() {
  // The view outlives this frame's members while its base hides the children:
  // it must not ask the model for titles and cells by then.
  StringGridPuntos->setModel(nullptr);
}

void TFrame_Lista_Puntos::Aplica_Alturas() {
  StringGridPuntos->verticalHeader()->setDefaultSectionSize(roadbook_ ? Alto_Fila_Roadbook : Alto_Fila);
}

// The order matters: roadbook_ decides the row height, the field list and which points are listed,
// and the track, its id and the viewer are what Track_Valido tests while the rows are loaded.
void TFrame_Lista_Puntos::Muestra(TVolGPS* track, TVisor_Senderix* visor, bool muestra_nombre, int punto_actual,
                                  bool roadbook) {
  track_ = track;
  id_track_ = track ? track->Id_Elemento() : 0;
  visor_ = visor;
  roadbook_ = roadbook;
  Aplica_Alturas();
  Carga_Columnas();
  Carga_Filas();
  PopupPuntsEdit->setText(Texto_Qt_Lista(Idioma_Vuelos.Texto(241)));
  PopupPuntsSeleccionarCampos->setText(Texto_Qt_Lista(Idioma_Vuelos.Texto(43)));
  PopupPuntsDelete->setText(Texto_Qt_Lista(Idioma_Vuelos.Texto(11)));
  PopupPuntsZoomToIt->setText(Texto_Qt_Lista(Idioma_DorodEDE.Texto(78)));
  PopupPuntsExportCSV->setText("Export point table to web page");
  PopupPuntsRoadbook->setText("Roadbook");
  PopupPuntsRoadbook->setChecked(roadbook_);
  DString nombre;
  if (track_) track_->Nombre(nombre);
  PanelNom->setText(Texto_Qt_Lista(nombre.Texto()));
  PanelNom->setVisible(muestra_nombre);
  // Tested first because Selecciona_Punto would move to a neighbouring row; a point that is not
  // listed leaves the table without a selection.
  if (Fila_Punto(punto_actual) >= 0) Selecciona_Punto(punto_actual);
}

void TFrame_Lista_Puntos::Carga_Columnas() {
  campos_.Vacia();
  if (config) campos_.Lee_Texto((roadbook_ ? config->_Roadbook : config->Lista_Puntos).Copia().Texto());
  columnas_.clear();
  anchos_.clear();
  columna_zona_ = false;
  campo_posicion_ = false;
  const int sistema = config ? config->Sistema.Valor() : 0;
  for (int k = 0; k < campos_.Num_Elems(); ++k) {
    TDatosCampo& c = campos_.Elem(k);
    // A negative width means that none was stored, and the field's default takes its place.
    if (c.Ancho < 0) c.Ancho = Ancho_Columna_Campo(c.Id);
    if (c.Id == Campo_Posicion) {
      campo_posicion_ = true;
      int parte = 0;
      // Parte says which piece of the position text a column shows. With a zone the columns are
      // parts 0, 1 and 2; without one, x and y are parts 0 and 1. They share the field index k, so
      // fields {comment, position} with a zone give four columns.
      if (Sistema_Con_Zona(sistema)) {
        columna_zona_ = true;
        columnas_.push_back({k, parte++, Sin_Ampersand_Lista(Idioma_DorodEDE.Texto(12)).toStdString()});
        anchos_.push_back(Ancho_Zona);
      }
      columnas_.push_back({k, parte++, sistema == 1 ? "LAT" : "x"});
      anchos_.push_back(Ancho_Coordenada);
      columnas_.push_back({k, parte++, sistema == 1 ? "LON" : "y"});
      anchos_.push_back(Ancho_Coordenada);
    } else {
      columnas_.push_back({k, 0, Titulo_Columna_Campo(c.Id)});
      anchos_.push_back(c.Ancho);
    }
  }
  // Setting widths emits sectionResized; without the flag, widths enlarged here to fit a title
  // would be saved as the user's choice. The reset goes first because the sections must exist
  // before they can be sized.
  cargando_ = true;
  modelo_->Reinicia();
  for (size_t i = 0; i < anchos_.size(); ++i)
    StringGridPuntos->setColumnWidth(int(i), Ancho_Con_Titulo(columnas_[i].Titulo, anchos_[i]));
  cargando_ = false;
}

int TFrame_Lista_Puntos::Ancho_Con_Titulo(const std::string& titulo, int ancho) const {
  // Measured as some styles draw titles, in bold, with the header's margins.
  QFont negrita = StringGridPuntos->horizontalHeader()->font();
  negrita.setBold(true);
  // The 16 pixels stand for the margins: a title 70 wide needs 86, so a column of 60 grows to 86
  // and one of 100 stays.
  const int necesario = QFontMetrics(negrita).horizontalAdvance(QString::fromStdString(titulo)) + 16;
  return std::max(ancho, necesario);
}

// The indices come out in ascending order, which the binary searches in Fila_Punto and
// Selecciona_Punto depend on. In roadbook mode just the points with Adjuntos are taken.
std::vector<int> TFrame_Lista_Puntos::Filas_Track() const {
  std::vector<int> filas;
  if (Track_Valido() && campos_.Num_Elems() > 0) {
    const int n = track_->Num_Puntos();
    filas.reserve(size_t(roadbook_ ? 0 : n));
    for (int i = 0; i < n; ++i) {
      if (!track_->Existe_Punto(i)) continue;
      if (roadbook_ && !track_->Punto(i).Adjuntos) continue;
      filas.push_back(i);
    }
  }
  return filas;
}

// Remembers the current point by its time and coordinates, because its index changes when points
// before it are added or removed. Refresca uses them to find it again.
void TFrame_Lista_Puntos::Anota_Actual() {
  const int p = Punto_Fila(Fila_Actual());
  hay_actual_ = p >= 0 && Track_Valido() && track_->Existe_Punto(p);
  if (!hay_actual_) return;
  const TPuntVol& punto = track_->Punto(p);
  hora_actual_ = punto.Hora.Segundos();
  lat_actual_ = punto.Coord.Latitud;
  lon_actual_ = punto.Coord.Longitud;
}

void TFrame_Lista_Puntos::Carga_Filas() {
  plat::Busy_Cursor_Guard ocupado;
  filas_ = Filas_Track();
  // Muted so that the reset neither clears the marks in the track nor replaces the remembered
  // current point, which Refresca still needs after this call.
  cargando_ = true;
  modelo_->Reinicia();
  cargando_ = false;
}

void TFrame_Lista_Puntos::Refresca() {
  const std::vector<int> filas = Filas_Track();
  if (filas == filas_) {
    // The same rows: values are read as cells are drawn.
    StringGridPuntos->viewport()->update();
    return;
  }
  // Read before the reload, which leaves the view without a current row.
  const int actual = Punto_Fila(Fila_Actual());
  const bool con_actual = hay_actual_;
  Carga_Filas();
  if (actual < 0 || filas_.empty()) return;
  if (con_actual)
    for (size_t i = 0; i < filas_.size(); ++i) {
      const TPuntVol& p = track_->Punto(filas_[i]);
      // Exact comparison is right here, as the values were copied from the point itself. If points
      // 0 to 3 went and 10 was current, it is found at index 6; if it was removed or altered, the
      // old index is used instead.
      if (p.Hora.Segundos() == hora_actual_ && p.Coord.Latitud == lat_actual_ && p.Coord.Longitud == lon_actual_)
        return Selecciona_Fila(int(i));
    }
  Selecciona_Punto(actual);
}

// The stored pointer is compared with the viewer's tracks and not followed, since it may point to
// a freed track. The id is compared too, because a new track can take the same address. Without a
// viewer a non-null track is accepted, so its owner must keep it alive.
bool TFrame_Lista_Puntos::Track_Valido() const {
  if (!track_) return false;
  if (!visor_) return true;
  const TVecVuelos& v = visor_->Vuelos;
  for (int i = v.Primer_Indice(); i < v.Primer_Indice() + v.Num_Tracks(); ++i)
    if (v.Existe_Track(i) && &v.Track(i) == track_ && v.Track(i).Id_Elemento() == id_track_) return true;
  return false;
}

std::string TFrame_Lista_Puntos::Texto_Celda(int fila, int columna) const {
  const int punto = Punto_Fila(fila);
  if (punto < 0 || columna < 0 || columna >= int(columnas_.size()) || !Track_Valido() ||
      !track_->Existe_Punto(punto))
    return {};
  const TColumna& c = columnas_[size_t(columna)];
  const int id = campos_.Elem_Const(c.Campo).Id;
  if (id == Campo_Posicion) {
    DString t;
    track_->Punto(punto).Coord.Texto(t, true);
    const std::vector<std::string> partes = Partes_Tabuladas(t.Texto());
    // A system with an optional zone gives two parts where three columns stand.
    const int n = columna_zona_ ? 3 : 2;
    const int sobra = int(partes.size()) - n;
    // Missing parts are taken from the front: two parts for three columns give sobra = -1, so the
    // zone column gets k = -1 and stays blank, while x and y read parts 0 and 1. Surplus parts do
    // not shift anything.
    const int k = c.Parte + std::min(0, sobra);
    return k >= 0 && k < int(partes.size()) ? partes[size_t(k)] : std::string();
  }
  TValCampo v;
  track_->Retorna_Val_Campo_Punto(id, punto, v, false, false);
  return v.Texto.Texto();
}

// With rows for points {2, 5, 9}, point 5 gives row 1 and point 6 gives -1.
int TFrame_Lista_Puntos::Fila_Punto(int punto) const {
  auto it = std::lower_bound(filas_.begin(), filas_.end(), punto);
  if (it != filas_.end() && *it == punto) return int(it - filas_.begin());
  return -1;
}

void TFrame_Lista_Puntos::Selecciona_Fila(int fila) {
  const int n = modelo_->rowCount(QModelIndex());
  // rowCount is at least 1, so the upper limit cannot fall below 0; an index past the end goes to
  // the last row.
  fila = std::clamp(fila, 0, n - 1);
  const QModelIndex i = modelo_->index(fila, 0);
  // Outside a reload this emits the selection signals, so selecting a row from code also marks its
  // point and repaints the map.
  StringGridPuntos->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  StringGridPuntos->scrollTo(i);
}

void TFrame_Lista_Puntos::Selecciona_Punto(int punto) {
  // An unlisted point selects the nearest listed row.
  auto it = std::lower_bound(filas_.begin(), filas_.end(), punto);
  // This is the first listed point at or after the wanted one: with {2, 5, 9}, 6 gives row 2, and
  // 12 gives row 3, which Selecciona_Fila brings back to 2.
  Selecciona_Fila(int(it - filas_.begin()));
}

int TFrame_Lista_Puntos::Fila_Actual() const {
  const QModelIndex i = StringGridPuntos->currentIndex();
  return i.isValid() ? i.row() : -1;
}

std::vector<int> TFrame_Lista_Puntos::Puntos_Seleccionados() const {
  std::vector<int> puntos;
  for (const QModelIndex& i : StringGridPuntos->selectionModel()->selectedRows()) {
    const int p = Punto_Fila(i.row());
    if (p >= 0) puntos.push_back(p);
  }
  // The view's order of selected rows is not relied on: deletion walks the list from the highest
  // index down and takes the first entry as the topmost row.
  std::sort(puntos.begin(), puntos.end());
  return puntos;
}

void TFrame_Lista_Puntos::Marca_Seleccion() {
  if (!Track_Valido()) return;
  const std::vector<int> puntos = Puntos_Seleccionados();
  // The bit is cleared in the whole track first, including points that are not listed, so marks of
  // an earlier selection go. The other bits stay: 0x25 becomes 0x05.
  for (int i = 0; i < track_->Num_Puntos(); ++i)
    if (track_->Existe_Punto(i)) track_->Punto(i).Estado &= uint8_t(~kMarca_Tabla_Puntos);
  for (int p : puntos) track_->Punto(p).Estado |= kMarca_Tabla_Puntos;
  // A Repinta callback replaces the viewer's repaint; the two are not both run.
  if (Repinta)
    Repinta();
  else if (visor_)
    visor_->Pide_Repintado(nullptr);
}

void TFrame_Lista_Puntos::PopupPuntsZoomToItClick() {
  const std::vector<int> puntos = Puntos_Seleccionados();
  if (!Track_Valido() || !visor_ || puntos.empty()) return;
  TRectCoord r;
  for (auto it = puntos.rbegin(); it != puntos.rend(); ++it)
    r.Anyade_Punto(track_->Punto(*it).Coord, puntos.size() == 1 ? Margen_Un_Punto : 0.0);
  visor_->Zoom_a_Zona(r, Margen_Zoom);
  Marca_Seleccion();
}

void TFrame_Lista_Puntos::PopupPuntsDeleteClick() {
  if (!Track_Valido()) return;
  // Asked before anything is touched, so a refusal leaves track and table as they were.
  if (visor_ && !visor_->Pregunta_Perder_Firma(track_, false)) return;
  const std::vector<int> puntos = Puntos_Seleccionados();
  if (puntos.empty()) return;
  // Worked out while filas_ still holds the deleted point; after the reload it could no longer be
  // found.
  const int primera = Fila_Punto(puntos.front());
  // From the last to the first, so that an erased point cannot shift those still to go: for {3,
  // 7}, 7 goes first and 3 keeps its index.
  for (auto it = puntos.rbegin(); it != puntos.rend(); ++it) {
    TPuntVol& p = track_->Punto(*it);
    // The undo record is taken from the point while it still exists and knows its track, so the
    // parent is filled in first.
    if (!p.Padre()) p.Asigna_Padre(track_);
    if (visor_) visor_->Undo_Elementos.Anota_Edicion(&p, UNDO_BORRADO);
    track_->Borra_Punto(*it, false);
  }
  // Done once after the loop, so the track is recalculated for the final set of points and not for
  // each one removed.
  track_->Recalculate(true);
  track_->Marca_Modificado();
  track_->Anula_IGC_Original_Edicion();
  if (visor_) {
    visor_->Datos_Cambiados(track_);
    visor_->Zoom_Todo(false, nullptr);
  }
  Carga_Filas();
  Selecciona_Fila(primera);
}

void TFrame_Lista_Puntos::PopupPuntsEditClick() {
  const int punto = Punto_Fila(Fila_Actual());
  if (punto < 0 || !Track_Valido()) return;
  // Kept because the reload after the edit drops the current row.
  const int fila = Fila_Actual();
  if (!Edita_Punto_Track(this, *track_, punto, visor_)) return;
  if (visor_) visor_->Datos_Cambiados(track_);
  Carga_Filas();
  Selecciona_Fila(fila);
}

void TFrame_Lista_Puntos::Escribe_Campos() {
  if (!config) return;
  DString texto;
  // The same choice between the two lists as in Carga_Columnas, so the roadbook and the normal
  // table keep separate fields and widths.
  campos_.Escribe_Texto(texto);
  (roadbook_ ? config->_Roadbook : config->Lista_Puntos).Set_Valor(texto.Texto());
}

void TFrame_Lista_Puntos::PopupPuntsSeleccionarCamposClick() {
  TCampos disponibles;
  Lista_Campos_Puntos(disponibles);
  TCampos elegidos;
  // The form works on a copy, so cancelling leaves the columns in use untouched.
  elegidos.Copia(campos_);
  TForm_Seleccion_Campos f(this);
  if (!f.Selecciona(elegidos, disponibles, true)) return;
  campos_.Copia(elegidos);
  // Written before Carga_Columnas, which reads the fields back from the configuration and would
  // otherwise bring back the old ones.
  Escribe_Campos();
  Carga_Columnas();
  Carga_Filas();
}

void TFrame_Lista_Puntos::Columna_Redimensionada(int columna, int ancho) {
  // With a position field in the list no width is stored, since its several columns share one
  // field and one width. During a reload the change comes from code and is ignored.
  if (cargando_ || campo_posicion_ || columna < 0 || columna >= int(columnas_.size())) return;
  TDatosCampo& c = campos_.Elem(columnas_[size_t(columna)].Campo);
  anchos_[size_t(columna)] = ancho;
  // An unchanged width does not rewrite the configuration.
  if (c.Ancho == ancho) return;
  c.Ancho = ancho;
  Escribe_Campos();
}

void TFrame_Lista_Puntos::PopupPuntsRoadbookClick() {
  roadbook_ = !roadbook_;
  PopupPuntsRoadbook->setChecked(roadbook_);
  Aplica_Alturas();
  Carga_Columnas();
  Carga_Filas();
}

void TFrame_Lista_Puntos::Rueda(int delta) {
  const int fila = Fila_Actual();
  if (fila < 0 || Num_Filas_Datos() == 0) return;
  // One row per event, whatever the size of the turn: from row 4 a positive delta goes to 5 and a
  // negative one to 3, stopping at both ends.
  Selecciona_Fila(std::clamp(fila + (delta > 0 ? 1 : -1), 0, Num_Filas_Datos() - 1));
}

bool TFrame_Lista_Puntos::eventFilter(QObject* o, QEvent* e) {
  if (o == StringGridPuntos->viewport() && e->type() == QEvent::Wheel && Fila_Actual() >= 0) {
    Rueda(static_cast<QWheelEvent*>(e)->angleDelta().y());
    // Taking the event keeps the view from scrolling as well; with no current row the wheel
    // scrolls as usual.
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Works from the data block alone, as it is handed to the slow-process runner as a function
// pointer. False with an empty error means cancelled or incomplete data; the error holds the file
// name when writing failed.
bool TFrame_Lista_Puntos::Exporta_Tabla_Web(void* datos, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosExportTrack*>(datos);
  if (!d || !d->Track || !d->Campos) return false;
  TPaginaWEBTabla pagina("Track Points");
  for (int k = 0; k < d->Campos->Num_Elems(); ++k) {
    const int id = d->Campos->Elem_Const(k).Id;
    pagina.Anade_Columna(Titulo_Columna_Campo(id).c_str(), Ancho_Columna_Campo(id));
  }
  const int n = d->Track->Num_Puntos();
  if (monitor) monitor->Inicia(n);
  for (int i = 0; i < n; ++i) {
    if (d->Track->Existe_Punto(i)) {
      std::string fila;
      for (int k = 0; k < d->Campos->Num_Elems(); ++k) {
        TValCampo v;
        d->Track->Retorna_Val_Campo_Punto(d->Campos->Elem_Const(k).Id, i, v, false, false);
        std::string t = v.Texto.Texto();
        // A tab separates cells in the row text, so one inside a value would push the following
        // values a column to the right.
        std::replace(t.begin(), t.end(), '\t', ' ');
        fila += t + "\t";
      }
      pagina.Anade_Fila(fila.c_str());
    }
    if (monitor) {
      // Counted for missing points too, because the total given to Inicia is the full number of
      // indices.
      monitor->Avanza(1);
      if (monitor->Cancelado()) return false;
    }
  }
  if (!pagina.Graba(d->Fichero.Texto())) {
    error.Formatea("%s", d->Fichero.Texto());
    return false;
  }
  return true;
}

void TFrame_Lista_Puntos::PopupPuntsExportCSVClick() {
  if (!Track_Valido()) return;
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR)) return;
  // Lives on this stack frame and borrows the track and campos_, so the export has to be finished
  // when the call below returns.
  TDatosExportTrack datos;
  datos.Fichero = nombre.Texto();
  datos.Track = track_;
  datos.Campos = &campos_;
  DString error;
  if (Ejecuta_Proceso_Lento(&TFrame_Lista_Puntos::Exporta_Tabla_Web, &datos, error, Idioma_DorodEDE.Texto(1),
                            "Exporting track data")) {
    plat::Shell_Open(nombre.Texto());
  } else if (!error.Es_Vacia()) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_OK | plat::MB_ICONERROR);
  }
}
