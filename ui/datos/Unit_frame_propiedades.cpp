/*
 * Shows the fields of one element as a two-column table, names and values, and writes edits back
 * to it. Muestra, Cambia_Elemento and Cambia_A_Hermano set the element, then Rellena rebuilds
 * filas_; the model and the painting delegate hold no copy and read those rows through the frame.
 * The rows' Alto decides what is visible, so code that folds or unfolds rows calls Aplica_Altos
 * and then, where the total may change, Ajusta_Alto. An element of the document can vanish at any
 * moment, so methods fetch it again through Elemento() instead of using elem_ directly. Typed and
 * pasted values go through Asigna_Valor, which converts units, notes the undo step and reports a
 * refusal; pasted coordinates are written straight into the point.
 */
#include "Unit_frame_propiedades.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <map>

#include "Cache_3di.h"
#include "Cache_bmp.h"
#include "Config_gps.h"
#include "Deshacer.h"
#include "Dialogo_fichero.h"
#include "Dibmask_ig.h"
#include "Elemento_gps.h"
#include "Error_campo.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Objeto3d.h"
#include "Plat_dialogs.h"
#include "Plat_folders.h"
#include "Portapapeles.h"
#include "Punt_coords.h"
#include "Punt_grados.h"
#include "Unidades.h"
#include "Unit_form_pregunta_texto.h"
#include "Valor_campo.h"
#include "Visor_senderix.h"

namespace {

// A null pointer becomes an empty string, so callers need no check of their own.
QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }
QString Q(const DString& t) { return QString::fromUtf8(t.Texto()); }
// Red is in the low byte and blue in the third: 0x00FF8000 gives red 0, green 128, blue 255. The
// top byte is ignored.
QColor Color_Windows(unsigned c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The opener lives in a function-local static, built at first use and shared by the whole program.
// It is returned by reference so that Pon_Abridor can replace it and Abre_Con_Escritorio can test
// whether one is set.
TFrame_Propiedades::TAbridor& Abridor() {
  static TFrame_Propiedades::TAbridor abridor;
  return abridor;
}

// A QImage built over foreign bits does not own them, so copy() is what lets the result outlive
// the bitmap. Without a stated row length, 4 bytes per pixel are assumed, matching Format_RGB32.
QImage Imagen_Bitmap(const TBitmapIG& b) {
  const TDatosDib d = b.Datos_Dib();
  if (!d.bits || d.ancho <= 0) return QImage();
  const int fila = d.bytes_fila > 0 ? d.bytes_fila : d.ancho * 4;
  return QImage(d.bits, d.ancho, d.Alto(), fila, QImage::Format_RGB32).copy();
}

// Converted pictures kept by the address of their source, because the pixel-by-pixel conversion
// would otherwise run at each repaint. The size is compared as well, so a picture with other
// dimensions at a known address is converted again and replaces the old entry.
struct TCacheImagenes {
  std::map<const void*, QImage> imagenes;
  QImage De(const TDibIGyMask* d) {
    if (!d || d->Esta_Vacia()) return QImage();
    auto it = imagenes.find(d);
    if (it != imagenes.end() && it->second.width() == d->Ancho() && it->second.height() == d->Alto())
      return it->second;
    return imagenes[d] = Imagen_Con_Mascara(*d);
  }
};

}  // namespace

// Joins picture and mask into one image with alpha: a mask index other than 0 makes the pixel
// fully transparent, index 0 leaves it opaque. Without a mask the whole picture is opaque.
QImage Imagen_Con_Mascara(const TDibIGyMask& d) {
  const TDibIG& im = d.Imagen_Pintar();
  const TDibIG& ma = d.Mascara_Pintar();
  const int w = d.Ancho(), h = d.Alto();
  QImage q(w, h, QImage::Format_ARGB32);
  // A zero size gives a null image, which is returned before a pixel is touched.
  if (q.isNull()) return q;
  const bool mascara = !ma.Vacio();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (mascara && ma.Get_Indice(x, y) != 0) {
        q.setPixel(x, y, 0);
        continue;
      }
      const TColorIG c = im.Get_Pixel(x, y);
      q.setPixel(x, y, qRgb(c.GetR(), c.GetG(), c.GetB()));
    }
  return q;
}

// ---------------------------------------------------------------- model

class TModeloPropiedades : public QAbstractTableModel {
 public:
  explicit TModeloPropiedades(TFrame_Propiedades* f) : QAbstractTableModel(f), f_(f) {}
  // An element without rows still reports one row, so the row count can exceed Filas().size().
  // That is why data() and paint() compare the row with the real size before they index.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : std::max<int>(1, int(f_->Filas().size())); }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid() || i.row() >= int(f_->Filas().size())) return QVariant();
    const TFilaPropiedad& r = f_->Filas()[size_t(i.row())];
    if (rol == Qt::DisplayRole) return Q(i.column() == 0 ? r.Nombre : r.Valor);
    // The field id travels under UserRole, the same for both columns of a row.
    if (rol == Qt::UserRole) return r.Id;
    return QVariant();
  }
  // Call it only after filas_ has its new contents, since the view reads them through the frame
  // from then on. A reset also drops the view's current cell, so Rellena has to set it again when
  // a row must stay current.
  void Reinicia() {
    beginResetModel();
    endResetModel();
  }
  void Cambiado(int fila) { emit dataChanged(index(fila, 0), index(fila, 1)); }

 private:
  TFrame_Propiedades* f_;
};

// ---------------------------------------------------------------- painting

namespace {

// Paints the cells entirely by itself, without the base class. The image cache is mutable because
// paint() is const yet fills it.
class TDelegadoPropiedades : public QStyledItemDelegate {
 public:
  explicit TDelegadoPropiedades(TFrame_Propiedades* f) : QStyledItemDelegate(f), f_(f) {}
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override;

 private:
  void Pinta_Nombre(QPainter* p, const QRect& r, const TFilaPropiedad& f, bool seleccionada) const;
  void Pinta_Valor(QPainter* p, const QRect& r, const TFilaPropiedad& f, bool seleccionada) const;
  void Pinta_Imagen(QPainter* p, const QRect& r, const QImage& im, const TFilaPropiedad& f) const;
  TFrame_Propiedades* f_;
  mutable TCacheImagenes cache_;
};

void TDelegadoPropiedades::paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const {
  const auto& filas = f_->Filas();
  const bool seleccionada = (op.state & QStyle::State_Selected) != 0;
  const QColor fondo = f_->Vision_Nocturna() ? QColor(Qt::black) : Color_Windows(f_->Color_Fondo());
  // Only the value cell shows the selection colour; the name cell keeps the plain background even
  // when it is the current one.
  p->fillRect(op.rect, seleccionada && i.column() == 1 ? op.palette.highlight().color() : fondo);
  // The placeholder row of an empty list gets its background and nothing more.
  if (i.row() >= int(filas.size())) return;
  const TFilaPropiedad& f = filas[size_t(i.row())];
  p->save();
  // Texts and unscaled pictures can be larger than the cell; the clip keeps them out of the
  // neighbouring ones. The save and restore pair also undoes the pen, brush and font changes of
  // the two painters.
  p->setClipRect(op.rect);
  if (i.column() == 0)
    Pinta_Nombre(p, op.rect, f, seleccionada);
  else
    Pinta_Valor(p, op.rect, f, seleccionada);
  p->restore();
}

// The name may carry leading spaces as indent before the group marker. For "  [+] Abc" the marker
// is at 2, the width of the two spaces places the box, and the caption drawn is what follows the
// marker's 4 characters, "Abc".
void TDelegadoPropiedades::Pinta_Nombre(QPainter* p, const QRect& r, const TFilaPropiedad& f, bool) const {
  const bool noche = f_->Vision_Nocturna();
  QFont fuente = p->font();
  fuente.setBold(f.Grupo);
  p->setFont(fuente);
  p->setPen(noche ? Qt::white : Qt::black);
  const QString nombre = Q(f.Nombre);
  // A group's "[+] " / "[*] " marker is drawn as a box, and its caption
  // follows the box instead of running under it.
  const int marca = f.Grupo ? std::max(nombre.indexOf(QStringLiteral("[+] ")), nombre.indexOf(QStringLiteral("[*] ")))
                            : -1;
  // Plain fields, and groups without a marker, are drawn whole from the cell's left margin.
  if (marca < 0) {
    p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, nombre);
    return;
  }
  // Measured after the bold font was set, so it agrees with the bold caption. Pulsa_Nombre
  // measures the same way to find the box under the mouse; change both together.
  const int sangria = p->fontMetrics().horizontalAdvance(nombre.left(marca));
  const int caja = r.left() + 2 + sangria;
  p->drawText(r.adjusted(caja - r.left() + 17, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              nombre.mid(marca + 4));
  // The box: a minus for an open group, a plus for a closed one.
  const int m = r.top() + r.height() / 2;
  // The box begins 3 pixels after the indent and is 9 wide, which leaves a small gap before the
  // caption at 17.
  const int x0 = caja + 3;
  p->setPen(QColor(100, 100, 100));
  p->setBrush(Qt::white);
  p->drawRect(x0, m - 4, 9, 9);
  p->setPen(Qt::black);
  p->drawLine(x0 + 2, m, x0 + 7, m);
  // The vertical stroke turns the minus into a plus.
  if (!f.Expandido) p->drawLine(x0 + 4, m - 2, x0 + 4, m + 3);
}

// Draws the picture at the left and the file name, without folder or extension, to its right.
// Pictures are only ever shrunk, keeping their proportions: 64 x 48 in a row 24 high becomes 64 *
// 24 / 48 = 32 wide.
void TDelegadoPropiedades::Pinta_Imagen(QPainter* p, const QRect& r, const QImage& im, const TFilaPropiedad& f) const {
  int ancho = 0;
  if (!im.isNull()) {
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (im.height() > r.height()) {
      ancho = im.width() * r.height() / std::max(1, im.height());
      p->drawImage(QRect(r.left(), r.top(), ancho, r.height()), im);
    } else {
      ancho = im.width();
      p->drawImage(r.left() + 1, r.top() + 1, im);
    }
  }
  const DString nombre = TStringNomFitx(f.Valor).Nombre_Sin_Extension();
  // Without a picture the name starts 42 + 10 = 52 pixels in, as if a blank picture 42 wide stood
  // there. Ancho_Valores counts on the same 52.
  const int x = r.left() + ancho + 10 + (im.isNull() ? 42 : 0);
  p->setPen(f_->Vision_Nocturna() ? Qt::white : Qt::black);
  p->drawText(QRect(x, r.top() + 5, std::max(0, r.right() - x), r.height() - 5), Qt::AlignLeft | Qt::AlignTop,
              Q(nombre));
}

// The field id selects the drawing, and the first matching branch wins; plain text is the last
// resort. The edit marker is drawn afterwards so that it lies on top of the value.
void TDelegadoPropiedades::Pinta_Valor(QPainter* p, const QRect& r, const TFilaPropiedad& f, bool seleccionada) const {
  const QColor tinta = f_->Vision_Nocturna() ? QColor(Qt::white) : QColor(Qt::black);
  const QColor fondo = f_->Vision_Nocturna() ? QColor(Qt::black) : Color_Windows(f_->Color_Fondo());
  const int tipo = Tipo_Magnitud_Campo(f.Id);
  // A value equal to this caption stands for no concrete style or colour, so the samples and the
  // colour fill below are left out and only the text appears.
  const bool especial = f.Valor == Idioma_Mapas.Texto(164);
  p->setPen(tinta);
  if (Es_Campo_Texto_Largo(f.Id)) {
    p->setPen(Qt::lightGray);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setPen(tinta);
    p->drawText(r.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Q(f.Valor));
  } else if (Es_Campo_Estilo_Relleno(f.Id)) {
    const int lado = r.height();
    if (!especial) {
      QRect muestra(r.left() + 3, r.top() + 3, lado - 6, lado - 6);
      static const Qt::BrushStyle estilos[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern,    Qt::VerPattern,
                                               Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      // A style outside 0 to 7 is drawn solid instead of reading past the table.
      const Qt::BrushStyle e = f.Estilo >= 0 && f.Estilo < 8 ? estilos[f.Estilo] : Qt::SolidPattern;
      p->setPen(Qt::black);
      p->setBrush(QBrush(Qt::black, e));
      p->drawRect(muestra);
    }
    p->setPen(tinta);
    p->drawText(r.adjusted(lado + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(f.Valor));
  } else if (Es_Campo_Estilo_Linea(f.Id)) {
    // Rows lower than 8 pixels show neither line nor text.
    if (r.height() >= 8) {
      const int centro = r.left() + r.width() / 2;
      if (!especial) {
        static const Qt::PenStyle estilos[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine, Qt::SolidLine};
        // Styles 6 and 7 use the same solid pen as style 0 and differ only in width: 3 and 7
        // pixels against 1.
        const int ancho = f.Estilo == 7 ? 7 : f.Estilo > 5 ? 3 : 1;
        QPen pluma(Qt::black, ancho, f.Estilo >= 0 && f.Estilo < 8 ? estilos[f.Estilo] : Qt::SolidLine);
        p->setPen(pluma);
        const int y = r.top() + r.height() / 2;
        p->drawLine(r.left(), y, centro - 5, y);
      }
      const QRect texto(centro, r.top(), r.right() - centro, r.height());
      p->fillRect(texto, seleccionada ? p->background().color() : fondo);
      p->setPen(tinta);
      p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, Q(f.Valor));
    }
  } else if (Es_Campo_Fraccion(f.Id)) {
    // The fraction becomes a grey level: "0.5" gives int(127.5) = 127. Values outside 0 to 1 are
    // clamped to black or white, and a text that is no number reads as 0, black.
    const int g = int(std::atof(f.Valor.Texto()) * 255);
    const int n = std::clamp(g, 0, 255);
    p->fillRect(r.adjusted(1, 1, -1, -1), QColor(n, n, n));
  } else if (f.Id == kCampo_Icono_3D) {
    TStringNomFitx nombre(f.Valor);
    TObjeto3D* o = Cache_3DI().Objeto(nombre);
    // When the named object cannot be had, the icon configured for the 3D view takes its place; if
    // that fails too, only the name is drawn.
    if (!o && config) o = Cache_3DI().Objeto(TStringNomFitx(config->Nom_Icono_Volando_3D.Copia()));
    Pinta_Imagen(p, r, o ? cache_.De(o->Icono()) : QImage(), f);
  } else if (f.Dato && (f.Id == 703 || f.Id == 903 || f.Id == 2319 || f.Id == 211)) {
    // Dato is untyped and the id alone tells what it points to. An id added to this list must
    // belong to a row whose Dato is a TDibIGyMask.
    Pinta_Imagen(p, r, cache_.De(static_cast<const TDibIGyMask*>(f.Dato)), f);
  } else if (f.Dato && f.Id == 149) {
    // This kind of bitmap bypasses the cache and is converted at each repaint.
    Pinta_Imagen(p, r, Imagen_Bitmap(*static_cast<const TBitmapIG*>(f.Dato)), f);
  } else {
    // For a colour field the text is painted first and then covered by the colour itself. The
    // captions excluded below are words instead of numbers, so they stay readable.
    p->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(f.Valor));
    if (tipo == MAGNITUD_COLOR && f.Valor != Idioma_DorodEDE.Texto(54) && !especial &&
        f.Valor != Idioma_DorodEDE.Texto(163)) {
      // Base 0 accepts both "255" and "0xFF"; either gives pure red. Numbers above 0x0FEFFFFF are
      // not shown as a colour: the cell gets the background instead.
      const unsigned long c = std::strtoul(f.Valor.Texto(), nullptr, 0);
      p->fillRect(r.adjusted(0, 0, -1, -1), c > 0x0FEFFFFFul ? fondo : Color_Windows(unsigned(c)));
    }
  }
  // The element may have gone from the document meanwhile: nothing more of it.
  TElementoGPS* e = nullptr;
  // An exception must not escape from painting, so a failed lookup counts as no element and only
  // the marker is missing.
  try {
    e = f_->Elemento();
  } catch (...) {
    e = nullptr;
  }
  if (!e) return;
  TDibIGyMask* marca = f_->Marca_Edicion();
  if (marca && r.height() > 4 && e->Es_Campo_Editable(f.Id)) {
    const QImage im = cache_.De(marca);
    if (!im.isNull()) {
      // A marker higher than the row is cut at the bottom, not scaled.
      const int h = std::min(im.height(), r.height() - 1);
      p->drawImage(QPoint(r.right() - 2 - im.width(), r.top() + 1), im, QRect(0, 0, im.width(), h));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- frame

void TFrame_Propiedades::Pon_Abridor(TAbridor abridor) { Abridor() = std::move(abridor); }

// An installed opener replaces the desktop completely, and its answer is returned as it is.
// Otherwise the destination is taken as a local path, so a web address would not be understood
// here.
bool TFrame_Propiedades::Abre_Con_Escritorio(const std::string& destino) {
  if (Abridor()) return Abridor()(destino);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(destino)));
}

TFrame_Propiedades::TFrame_Propiedades(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Propiedades");
  setProperty("clase_frame", "TFrame_Propiedades");
  resize(345, 338);
  auto* capas = new QVBoxLayout(this);
  capas->setContentsMargins(0, 0, 0, 0);
  capas->setSpacing(0);

  PanelNom = new QWidget(this);
  PanelNom->setObjectName("PanelNom");
  PanelNom->setFixedHeight(21);
  PanelNom->setAutoFillBackground(true);
  auto* fila = new QHBoxLayout(PanelNom);
  fila->setContentsMargins(4, 0, 0, 0);
  fila->setSpacing(0);
  LabelNom = new QLabel(PanelNom);
  LabelNom->setObjectName("LabelNom");
  QFont negrita = LabelNom->font();
  negrita.setBold(true);
  LabelNom->setFont(negrita);
  fila->addWidget(LabelNom, 1);
  PanelNav = new QWidget(PanelNom);
  PanelNav->setObjectName("PanelNav");
  PanelNav->setFixedWidth(120);
  auto* nav = new QHBoxLayout(PanelNav);
  nav->setContentsMargins(0, 0, 0, 0);
  nav->setSpacing(0);
  BotIzq = new QToolButton(PanelNav);
  BotIzq->setObjectName("BotIzq");
  BotIzq->setArrowType(Qt::LeftArrow);
  BotDer = new QToolButton(PanelNav);
  BotDer->setObjectName("BotDer");
  BotDer->setArrowType(Qt::RightArrow);
  LabelNav = new QLabel(PanelNav);
  LabelNav->setObjectName("LabelNav");
  LabelNav->setAlignment(Qt::AlignCenter);
  LabelNav->installEventFilter(this);
  nav->addWidget(BotIzq);
  nav->addWidget(LabelNav, 1);
  nav->addWidget(BotDer);
  fila->addWidget(PanelNav);
  // Stays hidden until Rellena finds that the element has siblings.
  PanelNav->hide();
  connect(BotIzq, &QToolButton::clicked, this, [this] { BotIzqClick(); });
  connect(BotDer, &QToolButton::clicked, this, [this] { BotDerClick(); });
  capas->addWidget(PanelNom);

  modelo_ = new TModeloPropiedades(this);
  StringGridProps = new QTableView(this);
  StringGridProps->setObjectName("StringGridProps");
  StringGridProps->setModel(modelo_);
  // A view does not own its delegate; the frame, as parent, deletes it.
  StringGridProps->setItemDelegate(new TDelegadoPropiedades(this));
  StringGridProps->horizontalHeader()->hide();
  StringGridProps->verticalHeader()->hide();
  // Row heights come from Alto, so the style's minimum must not limit them.
  StringGridProps->verticalHeader()->setMinimumSectionSize(0);
  StringGridProps->verticalHeader()->setDefaultSectionSize(kAlto_Fila_Defecto);
  StringGridProps->horizontalHeader()->setDefaultSectionSize(128);
  StringGridProps->horizontalHeader()->setSectionsMovable(true);
  StringGridProps->horizontalHeader()->setStretchLastSection(true);
  StringGridProps->setShowGrid(true);
  StringGridProps->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGridProps->setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt's own editing is off: editors open through Edita_Fila, from a double click, a key or
  // Edita_Campo.
  StringGridProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridProps->setContextMenuPolicy(Qt::CustomContextMenu);
  StringGridProps->setMouseTracking(true);
  // Both filters are needed: mouse events arrive at the viewport, key presses at the table itself.
  StringGridProps->viewport()->installEventFilter(this);
  StringGridProps->installEventFilter(this);
  // The table is as high as its rows (its maximum height): what is left of
  // the frame stays below it.
  capas->addWidget(StringGridProps, 1000);
  capas->addStretch(1);
  // setModel creates the selection model, so this connection has to come after it.
  connect(StringGridProps->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (OnCambio) OnCambio();
  });

  // The cell editors lie over the value cell while in use.
  Crea_Editores();
  Oculta_Editores();

  PopupMenuProps = new QMenu(this);
  PopupMenuProps->setObjectName("PopupMenuProps");
  // The actions are created without text; Prepara_Menu gives them their captions.
  MenuExportWEB = PopupMenuProps->addAction(QString());
  MenuExportWEB->setObjectName("MenuExportWEB");
  MenuPredeterninar = PopupMenuProps->addAction(QString());
  MenuPredeterninar->setObjectName("MenuPredeterninar");
  MenuViewExplorer = PopupMenuProps->addAction(QString());
  MenuViewExplorer->setObjectName("MenuViewExplorer");
  MenuCopy = PopupMenuProps->addAction(QString());
  MenuCopy->setObjectName("MenuCopy");
  MenuPaste = PopupMenuProps->addAction(QString());
  MenuPaste->setObjectName("MenuPaste");
  connect(MenuExportWEB, &QAction::triggered, this, [this] { MenuExportWEBClick(); });
  connect(MenuPredeterninar, &QAction::triggered, this, [this] { MenuPredeterninarClick(); });
  connect(MenuViewExplorer, &QAction::triggered, this, [this] { MenuViewExplorerClick(); });
  connect(MenuCopy, &QAction::triggered, this, [this] { MenuCopyClick(); });
  connect(MenuPaste, &QAction::triggered, this, [this] { MenuPasteClick(); });
  connect(StringGridProps, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex i = StringGridProps->indexAt(p);
    // The clicked row becomes current first, because Prepara_Menu and the copy and paste commands
    // work on the current row, not on the mouse position.
    if (i.isValid()) StringGridProps->setCurrentIndex(modelo_->index(i.row(), 1));
    Prepara_Menu();
    PopupMenuProps->popup(StringGridProps->viewport()->mapToGlobal(p));
  });
  Aplica_Colores(false);
}

TFrame_Propiedades::~TFrame_Propiedades() = default;

// The guard is inside the loop, so an editor that throws while hiding does not keep the others on
// screen. Editors not yet created are skipped.
void TFrame_Propiedades::Oculta_Editores() {
  QWidget* editores[] = {ComboBoxIcons, ComboBoxText, EditProp, DateTimePicker, TrackBarProp};
  for (QWidget* w : editores) try {
      if (w) w->hide();
    } catch (...) {
    }
}

// Returns the shown element, or null once the document has dropped it, and then forgets it too.
// The id check catches a new element that happens to occupy the old address. An element of the
// caller's own is returned unchecked, so the caller must keep it alive while it is shown.
TElementoGPS* TFrame_Propiedades::Elemento() {
  if (!elem_) return nullptr;
  if (elem_propio_) return elem_;
  // Found by address without touching it; only an element still held is asked its id.
  if (!visor_ || !visor_->Contiene_Elemento(elem_) || elem_->Id_Elemento() != id_elem_) {
    Olvida_Elemento();
    return nullptr;
  }
  return elem_;
}

// Only the link to the element is cut. The rows stay until the next Rellena clears them.
void TFrame_Propiedades::Olvida_Elemento() {
  elem_ = nullptr;
  id_elem_ = 0;
  elem_propio_ = false;
}

// For an element outside the document: it is not looked up in the viewer and its edits are not
// noted for undo.
void TFrame_Propiedades::Muestra_Elemento_Propio(TElementoGPS* elem, TVisor_Senderix* visor) {
  Muestra(elem, visor, true);
}

void TFrame_Propiedades::Muestra_Elemento(TElementoGPS* elem, TVisor_Senderix* visor) {
  Muestra(elem, visor, false);
}

// Common path of both entry points. FrameExit runs before the members change, so whatever it
// finishes still belongs to the previous element and viewer.
void TFrame_Propiedades::Muestra(TElementoGPS* elem, TVisor_Senderix* visor, bool propio) {
  FrameExit();
  Oculta_Editores();
  visor_ = visor;
  elem_propio_ = propio && elem;
  elem_ = elem;
  id_elem_ = elem ? elem->Id_Elemento() : 0;
  // The old index refers to rows about to be replaced.
  fila_editada_ = -1;
  // Fetched at the first showing and kept; while the lookup yields nothing, it is tried again at
  // the next one.
  if (!marca_) {
    DString f(plat::Program_Folder().c_str());
    f.Anade_Texto("/symbols/internal/modif.bmp");
    marca_ = Cache_Simbolos.Busca_o_Carga(f.Texto());
  }
  Rellena(-1);
  // From here on Cambia_Elemento is obeyed; before the first showing it does nothing.
  mostrado_ = true;
}

// Follows another element with the same viewer. Asking for the element already shown changes
// nothing while it is still held, so an open edit is not disturbed. Olvida_Elemento also clears
// elem_propio_, so the new one is treated as belonging to the document.
void TFrame_Propiedades::Cambia_Elemento(TElementoGPS* elem) {
  if (!mostrado_ || !elem || (elem == elem_ && Elemento() == elem)) return;
  FrameExit();
  Olvida_Elemento();
  Oculta_Editores();
  elem_ = elem;
  id_elem_ = elem->Id_Elemento();
  Rellena(-1);
}

void TFrame_Propiedades::Refresca() {
  FrameExit();
  Oculta_Editores();
  Rellena(-1);
}

// Rebuilds the rows from the element. `fila` is the row to make current afterwards; -1, or an
// index beyond the new rows, leaves none chosen. References into filas_ taken before this call
// must not be used after it.
void TFrame_Propiedades::Rellena(int fila) {
  TElementoGPS* e = Elemento();
  if (!e) {
    // Nothing of the element is kept to draw.
    filas_.clear();
    campos_.Vacia();
    modelo_->Reinicia();
    LabelNom->clear();
    PanelNav->hide();
    return;
  }
  Construye_Filas(*e, campos_, filas_);
  modelo_->Reinicia();
  StringGridProps->setVisible(!filas_.empty());
  Aplica_Altos();
  // No caption is cut: the name column grows to the widest (the user may
  // widen it further).
  if (const int nombres = Ancho_Nombres(); StringGridProps->columnWidth(0) < nombres)
    StringGridProps->setColumnWidth(0, nombres);

  DString nombre;
  e->Nombre(nombre);
  // An unnamed element is titled with its file name.
  if (nombre.Es_Vacia()) nombre = e->Fichero.Nombre();
  LabelNom->setText(Q(nombre));

  if (fila >= 0 && fila < int(filas_.size())) {
    // Muestra_Fila receives the rows and not the table, so the heights are passed on once more
    // before the table scrolls.
    Muestra_Fila(filas_, fila);
    Aplica_Altos();
    StringGridProps->setCurrentIndex(modelo_->index(fila, 1));
    StringGridProps->scrollTo(modelo_->index(fila, 1));
  }

  int indice = -1, cuenta = 0;
  if (Posicion_Hermano(*e, indice, cuenta)) {
    // The index counts from 0 and the label from 1: the first of five shows "1/5", with the left
    // button disabled.
    LabelNav->setText(QString("%1/%2").arg(indice + 1).arg(cuenta));
    BotIzq->setEnabled(indice > 0);
    BotDer->setEnabled(indice < cuenta - 1);
    PanelNav->show();
  } else {
    PanelNav->hide();
  }
  Ajusta_Alto();
  Prepara_Menu();
  if (OnCambio) OnCambio();
}

// Folded rows are measured too, so opening a group does not need a wider column. Groups are
// measured in bold, as they are painted.
int TFrame_Propiedades::Ancho_Nombres() const {
  QFont negrita = StringGridProps->font();
  negrita.setBold(true);
  const QFontMetrics normal(StringGridProps->font()), grupo(negrita);
  int ancho = 0;
  for (const TFilaPropiedad& f : filas_)
    ancho = std::max(ancho, (f.Grupo ? grupo : normal).horizontalAdvance(Q(f.Nombre)));
  // The cell's margins of 2 on each side and the grid line.
  return ancho + 8;
}

int TFrame_Propiedades::Ancho_Valores() const {
  const QFontMetrics fm(StringGridProps->font());
  // The edit marker stands at the cell's right end, over the text's room.
  const int marca = marca_ && !marca_->Esta_Vacia() ? marca_->Ancho() + 4 : 0;
  // The result is never below 128 unless kAncho_Maximo_Valores is smaller, since the upper limit
  // is applied last.
  int ancho = 128;
  for (const TFilaPropiedad& f : filas_) {
    // Wrapped texts, samples and colour cells have no line to keep whole.
    if (Es_Campo_Texto_Largo(f.Id) || Es_Campo_Fraccion(f.Id) || Es_Campo_Estilo_Relleno(f.Id) ||
        Tipo_Magnitud_Campo(f.Id) == MAGNITUD_COLOR || f.Valor.Es_Vacia())
      continue;
    // For a text 80 pixels wide this gives 86, and a line style doubles it to 172 because its text
    // has only the right half of the cell.
    int w = fm.horizontalAdvance(Q(f.Valor)) + 6;
    if (Es_Campo_Estilo_Linea(f.Id)) w *= 2;  // the text starts at the cell's centre
    if (Es_Campo_Icono(f.Id) || Es_Campo_Imagen(f.Id) || f.Id == kCampo_Icono_3D)
      w += 52 + f.Alto_Defecto;  // the picture, or its blank room, before the name
    ancho = std::max(ancho, w + marca);
  }
  return std::min(ancho, kAncho_Maximo_Valores);
}

int TFrame_Propiedades::Ancho_Preferido() const {
  // 300 as the frame was designed, wider when the captions need it.
  if (filas_.empty()) return kAncho_Minimo;
  // Room for the vertical scroll bar is reserved even when it is not showing, so its appearance
  // does not cut the values.
  const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, StringGridProps);
  return std::max(kAncho_Minimo, Ancho_Nombres() + Ancho_Valores() + 2 * StringGridProps->frameWidth() + barra + 2);
}

// Alto 0 marks a folded row. It is hidden in the table instead of sized, so table rows and filas_
// keep the same indices.
void TFrame_Propiedades::Aplica_Altos() {
  QHeaderView* v = StringGridProps->verticalHeader();
  for (size_t i = 0; i < filas_.size(); ++i) {
    const int alto = filas_[i].Alto;
    StringGridProps->setRowHidden(int(i), alto == 0);
    if (alto > 0) v->resizeSection(int(i), alto);
  }
}

// Limits the table to the height of its rows: rows of 18, 18 and a folded 0 give 3 + 19 + 19 = 41,
// one pixel per visible row being the grid line. The space below the title is the upper bound;
// while the frame has no such space, the total stands unbounded.
void TFrame_Propiedades::Ajusta_Alto() {
  int total = 3;
  for (const TFilaPropiedad& f : filas_) total += f.Alto + (f.Alto > 0 ? 1 : 0);
  const int maximo = std::max(0, height() - PanelNom->height());
  StringGridProps->setMaximumHeight(std::min(total, maximo > 0 ? maximo : total));
}

void TFrame_Propiedades::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Ajusta_Alto();
  // An open editor lies over a cell, which may just have moved or changed width.
  Coloca_Editores();
}

// Gives -1 without a current cell, and can give 0 on the placeholder row of an empty list, so
// callers check it against filas_ from both sides.
int TFrame_Propiedades::Fila_Actual() const { return StringGridProps->currentIndex().row(); }

void TFrame_Propiedades::Pon_Fila_Actual(int fila) {
  if (fila >= 0 && fila < int(filas_.size())) StringGridProps->setCurrentIndex(modelo_->index(fila, 1));
}

// A click on a name, with x measured from the column's left edge. On a group's box it folds or
// unfolds the group; elsewhere it only makes the row current.
void TFrame_Propiedades::Pulsa_Nombre(int fila, int x) {
  if (fila < 0 || fila >= int(filas_.size())) return;
  TFilaPropiedad& f = filas_[size_t(fila)];
  if (f.Alto == 0) Muestra_Fila(filas_, fila);
  // The group's box stands after the row's indent.
  int sangria = 0;
  if (f.Grupo) {
    const QString nombre = Q(f.Nombre);
    const int marca = std::max(nombre.indexOf(QStringLiteral("[+] ")), nombre.indexOf(QStringLiteral("[*] ")));
    QFont negrita = StringGridProps->font();
    negrita.setBold(true);
    if (marca > 0) sangria = QFontMetrics(negrita).horizontalAdvance(nombre.left(marca));
  }
  // The 20 pixels span the margin, the box and the gap up to the caption, which starts at 19 plus
  // the indent. With an indent of 10, a click at 29 toggles and one at 30 does not.
  if (f.Grupo && x < 20 + sangria) {
    Expande_Grupo(filas_, fila, !f.Expandido);
    modelo_->Cambiado(fila);
  }
  Aplica_Altos();
  Ajusta_Alto();
  StringGridProps->setCurrentIndex(modelo_->index(fila, 0));
  // Sent explicitly because currentChanged stays silent when the clicked cell was already current,
  // although the group may have folded.
  if (OnCambio) OnCambio();
}

// Enter opens the editor of the current row; a letter or digit opens it and is handed over as the
// first character. False means the key was not used, so the table can handle it, as with the
// arrows.
bool TFrame_Propiedades::Tecla(int codigo, const QString& texto) {
  const int fila = Fila_Actual();
  if (fila < 0 || fila >= int(filas_.size())) return false;
  if (codigo == Qt::Key_Return || codigo == Qt::Key_Enter) return Edita_Fila(fila, false, QChar(), true);
  QChar c;
  if (texto.size() == 1 && texto[0].isLetterOrNumber())
    c = texto[0];
  else if (texto.isEmpty() && ((codigo >= 48 && codigo <= 57) || (codigo >= 65 && codigo <= 90) ||
                               (codigo >= 97 && codigo <= 122)))
    c = QChar(codigo);
  if (c.isNull()) return false;
  return Edita_Fila(fila, true, c, false);
}

// Opens the editor of the first row with this id, unfolding what hides it; an unknown id does
// nothing. The row must be visible and current before Edita_Fila.
void TFrame_Propiedades::Edita_Campo(int id, bool selecciona_todo) {
  for (size_t i = 0; i < filas_.size(); ++i)
    if (filas_[i].Id == id) {
      Muestra_Fila(filas_, int(i));
      Aplica_Altos();
      Pon_Fila_Actual(int(i));
      fila_editada_ = int(i);
      id_editado_ = id;
      if (StringGridProps->isVisible()) {
        Edita_Fila(int(i), false, QChar(), selecciona_todo);
      } else if (!StringGridProps->isHidden()) {
        // A host not shown yet: the editor opens once it shows.
        QTimer::singleShot(0, this, [this, id, selecciona_todo] {
          if (!StringGridProps->isVisible()) return;
          // The row is searched again by id, since the rows may have been rebuilt before the timer
          // fires. With the frame as its context, the timer does not fire after the frame is
          // destroyed.
          for (size_t j = 0; j < filas_.size(); ++j)
            if (filas_[j].Id == id) {
              Edita_Fila(int(j), false, QChar(), selecciona_todo);
              return;
            }
        });
      }
      return;
    }
}

bool TFrame_Propiedades::Texto_Ayuda(std::string& texto, QWidget* control) {
  // For other controls the caller's text stays as it came.
  if (control != StringGridProps && control != StringGridProps->viewport()) return true;
  const QPoint p = StringGridProps->viewport()->mapFromGlobal(QCursor::pos());
  const QModelIndex i = StringGridProps->indexAt(p);
  texto.clear();
  if (!i.isValid() || i.column() != 0 || i.row() >= int(filas_.size())) return true;
  const DString& n = filas_[size_t(i.row())].Nombre;
  std::string s = n.Texto();
  size_t inicio = s.find_first_not_of(' ');
  // Drops the indent and the 4 characters of the group marker: "  [+] Abc" becomes "Abc".
  if (inicio != std::string::npos && s[inicio] == '[') s = s.substr(inicio + 4);
  texto = s;
  return true;
}

bool TFrame_Propiedades::eventFilter(QObject* o, QEvent* e) {
  if (o == LabelNav && e->type() == QEvent::MouseButtonRelease) {
    PanelNavClick();
    return true;
  }
  if (o == StringGridProps->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = StringGridProps->indexAt(m->pos());
    if (m->button() == Qt::LeftButton && i.isValid() && i.column() == 0) {
      // The column's position is subtracted because the table may be scrolled sideways. Returning
      // true keeps the press from the table, so Pulsa_Nombre sets the current cell itself.
      Pulsa_Nombre(i.row(), m->pos().x() - StringGridProps->columnViewportPosition(0));
      return true;
    }
  }
  // A double click on either column edits the row's value.
  if (o == StringGridProps->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = StringGridProps->indexAt(m->pos());
    if (m->button() == Qt::LeftButton && i.isValid()) {
      Pon_Fila_Actual(i.row());
      Edita_Fila(i.row(), false, QChar(), true);
      return true;
    }
  }
  if (o == StringGridProps && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Combinations with Ctrl or Alt are left alone so that shortcuts do not open an editor.
    if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && Tecla(k->key(), k->text())) return true;
  }
  if (Filtra_Editor(o, e)) return true;
  return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------- write-back

bool TFrame_Propiedades::Asigna_Valor(int id, const TValCampo& nuevo) {
  TElementoGPS* e = Elemento();
  if (!e) return false;
  TValCampo actual;
  // Read to compare texts: an unchanged value is still assigned, but without an undo step.
  e->Retorna_Val_Campo_Global(id, actual, false, false);
  // The value to restore is read now, but the step is kept only once the
  // element has taken the new one: a refused edit leaves nothing to undo.
  const bool cambia = visor_ && !(actual.Texto == nuevo.Texto);
  TValCampo anterior;
  if (cambia) e->Retorna_Val_Campo_Global(id, anterior, true, false);
  // Works on a copy, because the number is converted from the user's unit to the element's own
  // before it is assigned.
  TValCampo v = nuevo;
  const int tipo = Tipo_Magnitud_Campo(id);
  try {
    v.valor = Unidades.De_Unidad_Usuario(nuevo.Valor(), tipo);
  } catch (...) {
    // A kind without units: the number stands as it is.
  }
  // Takes and discards an error left by an earlier operation, so the one read after a refusal
  // belongs to this assignment.
  Toma_Error_Campo();
  if (e->Asigna_Val_Campo(id, v)) {
    if (cambia && !elem_propio_) visor_->Undo_Elementos.Anota_Cambio_Campo(e, id, anterior);
    return true;
  }
  const DString error = Toma_Error_Campo();
  // A refusal without a message only returns false.
  if (!error.Es_Vacia()) plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return false;
}

// Returns 0 when the element is valid or there is none, and 1 when it is refused, after showing
// the reason if one was given.
int TFrame_Propiedades::Valida_Modal() {
  TElementoGPS* e = Elemento();
  if (!e) return 0;
  DString error;
  if (e->Valida(error)) return 0;
  if (!error.Es_Vacia()) plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return 1;
}

void TFrame_Propiedades::Aplica_Colores(bool noche) {
  noche_ = noche;
  QPalette p = PanelNom->palette();
  // The day colours come from the frame's palette and not from PanelNom's, which may still hold
  // the black of a previous night mode.
  p.setColor(QPalette::Window, noche ? QColor(Qt::black) : palette().color(QPalette::Button));
  p.setColor(QPalette::WindowText, noche ? QColor(Qt::white) : palette().color(QPalette::WindowText));
  PanelNom->setPalette(p);
  LabelNom->setPalette(p);
  LabelNav->setPalette(p);
  StringGridProps->viewport()->update();
}

// The flag is not used: title and cell background turn white in both directions. Cells in night
// mode stay black, because the delegate tests that first.
void TFrame_Propiedades::Transparencia_Host(bool) {
  fondo_ = 0xFFFFFF;
  QPalette p = PanelNom->palette();
  p.setColor(QPalette::Window, Qt::white);
  PanelNom->setPalette(p);
  StringGridProps->viewport()->update();
}

// ---------------------------------------------------------------- siblings

void TFrame_Propiedades::Cambia_A_Hermano(TElementoGPS* hermano) {
  // Null leaves the current element in place.
  if (!hermano) return;
  elem_ = hermano;
  id_elem_ = hermano->Id_Elemento();
  if (visor_) {
    visor_->Set_Polilinea_Editada(hermano);
    visor_->Ejecuta_Comando_Elemento(123, hermano, 0, nullptr);
  }
  // Last, after the viewer has followed the change. It goes through Elemento() again, so a sibling
  // dropped in the meantime leaves an empty table instead of a dangling pointer.
  Rellena(-1);
}

void TFrame_Propiedades::BotIzqClick() {
  if (TElementoGPS* e = Elemento()) Cambia_A_Hermano(Hermano(*e, -1));
}

void TFrame_Propiedades::BotDerClick() {
  if (TElementoGPS* e = Elemento()) Cambia_A_Hermano(Hermano(*e, 1));
}

void TFrame_Propiedades::PanelNavClick() {
  TElementoGPS* e = Elemento();
  TElementoGPS* padre = e ? e->Padre() : nullptr;
  if (!padre) return;
  VectorP<TElementoGPS> hijos(100, 100, false);
  padre->Lista_Hijos(hijos);
  const int cuenta = hijos.Num_Elems();
  if (cuenta <= 1) return;
  DString pregunta;
  // The question counts from 0, unlike the label: the element labelled "1/5" is reached by
  // answering 0.
  pregunta.Formatea("Itroduce element #, (from 0 to %d)", cuenta - 1);
  DString respuesta;
  if (!Pregunta_Texto(pregunta.Texto(), Idioma_DorodEDE.Texto(1), respuesta, this)) return;
  char* fin = nullptr;
  const long n = std::strtol(respuesta.Texto(), &fin, 10);
  // An answer that does not begin with a number, or lies outside the range, is ignored without a
  // message.
  if (fin == respuesta.Texto() || n < 0 || n >= cuenta) return;
  // The parent may have lost children while the question was open.
  if (!Elemento()) return;
  // The child is looked up again in the parent, because `hijos` was filled before the question was
  // shown.
  Cambia_A_Hermano(Hijo_Indice(*padre, int(n)));
}

// ---------------------------------------------------------------- menu

void TFrame_Propiedades::Prepara_Menu() {
  // Captions are set again at each call, so they follow the language texts currently loaded.
  MenuExportWEB->setText(Q(Idioma_Menu.Texto(51)));
  MenuPredeterninar->setText(Q(Idioma_DorodEDE.Texto(53)));
  MenuViewExplorer->setText(Q(Idioma_DorodEDE.Texto(181)));
  MenuCopy->setText(Q(Idioma_Windows.Texto(24)));
  MenuPaste->setText(Q(Idioma_Windows.Texto(26)));
  TElementoGPS* e = Elemento();
  MenuPredeterninar->setVisible(e && e->Admite_Predeterminar());
  // Only a file name with a folder part, in either separator style, has a folder to open.
  MenuViewExplorer->setVisible(e && std::string(e->Fichero.Texto()).find_first_of("/\\") != std::string::npos);
  const int fila = Fila_Actual();
  const bool editable = e && fila >= 0 && fila < int(filas_.size()) && e->Es_Campo_Editable(filas_[size_t(fila)].Id);
  MenuPaste->setVisible(editable);
  // Paste is hidden on a field that cannot be edited, but only greyed when the clipboard holds no
  // text.
  MenuPaste->setEnabled(editable && visor_ && visor_->Portapapeles && visor_->Portapapeles->Hay_Texto());
  MenuExportWEB->setEnabled(e != nullptr);
}

// Copies the value as displayed. It needs only the row, not the element.
void TFrame_Propiedades::MenuCopyClick() {
  const int fila = Fila_Actual();
  if (fila < 0 || fila >= int(filas_.size()) || !visor_ || !visor_->Portapapeles) return;
  visor_->Portapapeles->Pon_Texto(filas_[size_t(fila)].Valor.Texto());
}

void TFrame_Propiedades::MenuPasteClick() {
  TElementoGPS* e = Elemento();
  const int fila = Fila_Actual();
  if (!e || fila < 0 || fila >= int(filas_.size()) || !visor_ || !visor_->Portapapeles) return;
  std::string texto;
  if (!visor_->Portapapeles->Lee_Texto(texto, 10000) || texto.empty()) return;
  const int id = filas_[size_t(fila)].Id;
  if (!e->Es_Campo_Editable(id)) return;
  // A signed element asks before the edit; refusing leaves element and signature untouched.
  if (e->Estado_Firma() == 2) {
    if (!visor_->Pregunta_Perder_Firma(e, false)) return;
    e->Anula_Firma(2);
  }
  bool cambiado = false;
  if (Tipo_Magnitud_Campo(id) == MAGNITUD_COORDENADA) {
    TValCampo v;
    e->Retorna_Val_Campo_Global(id, v, false, false);
    // Data2 is preferred when the field supplies it; otherwise Data holds the point.
    auto* coord = static_cast<TPuntoCoord*>(v.Data2 ? v.Data2 : v.Data);
    // A text without a digit is no position, whatever letters it holds.
    TPuntoGrados g;
    // Latitude must lie within 90 degrees and longitude within 180 on either side; a pasted
    // latitude of 95 is ignored without a message.
    if (!coord || texto.find_first_of("0123456789") == std::string::npos || !g.Lee_Texto(texto.c_str()) ||
        std::fabs(g.y) > 90 || std::fabs(g.x) > 180)
      return;
    // Noted while the point still has its old position, so undo can return to it.
    if (visor_ && !elem_propio_) visor_->Undo_Elementos.Anota_Edicion(e, UNDO_CAMBIADO);
    // A text of degrees carries no altitude: the point keeps its own.
    const float altitud = coord->Altitud;
    coord->Asigna_Grados(g);
    coord->Altitud = altitud;
    // The point was written directly, without Asigna_Val_Campo, so the element is marked here.
    e->Marca_Modificado();
    cambiado = true;
  } else {
    TValCampo v;
    if (!Valor_De_Texto(id, texto.c_str(), v)) {
      DString error;
      error.Formatea("%s: not a number", texto.c_str());
      plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
      return;
    }
    // Unit conversion, undo note and error message all happen in there.
    cambiado = Asigna_Valor(id, v);
  }
  if (!cambiado) return;
  // The rows are rebuilt because one field can influence others; the pasted row stays current.
  Rellena(fila);
  if (visor_) {
    visor_->Repinta(nullptr);
    visor_->Zoom_Todo(false, nullptr);
  }
}

void TFrame_Propiedades::MenuExportWEBClick() {
  TElementoGPS* e = Elemento();
  if (!e) return;
  TStringNomFitx nombre;
  if (!Dialogo_Fichero(11, nombre, DIALOGO_GUARDAR, Idioma_Menu.Texto(51))) return;
  DString error;
  const DString icono = config ? DString(config->Nom_Icono_Volando_3D.Copia()) : DString();
  // The document may have changed while the file dialog was open, so the element is checked again
  // before `e` is used.
  if (!Elemento()) return;
  if (!Exporta_Web_Propiedades(*e, nombre.Texto(), icono.Texto(), error)) {
    plat::Message_Box(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
    return;
  }
  // Reached only after a successful export, to show the result.
  Abre_Con_Escritorio(nombre.Texto());
}

void TFrame_Propiedades::MenuPredeterninarClick() {
  if (TElementoGPS* e = Elemento()) e->Predetermina();
}

void TFrame_Propiedades::MenuViewExplorerClick() {
  TElementoGPS* e = Elemento();
  if (!e) return;
  TStringNomFitx carpeta(e->Fichero.Directorio());
  // A folder that no longer exists is passed over without a message.
  if (carpeta.Existe_Directorio()) Abre_Con_Escritorio(carpeta.Texto());
}
