/*
 * Edits one track point in a modal window and brings the track up to date afterwards. Edita binds
 * the point to punto_, fills the controls and runs the window. Date, time, icon and comment go
 * into the point as soon as they change, the position when the window closes, and the altitude
 * after exec returns. There is thus no cancel that restores the point. The flag rellenando_
 * silences the handlers while code fills the controls, and cambiado_ gathers whether anything was
 * changed, which Edita_Punto_Track uses to mark and recalculate the track.
 */
#include "Unit_form_edit_punttrack.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Config_gps.h"
#include "Contenedor.h"
#include "Dibmask_ig.h"
#include "Dstring.h"
#include "Idioma_gps.h"
#include "Idc_canvas.h"
#include "Objetos_idc.h"
#include "Punt_vol.h"
#include "Unit_form_fuente.h"
#include "Unit_form_textos.h"
#include "Unit_frame_contenedor.h"
#include "Unit_frame_coordenadas.h"
#include "Visor_senderix.h"
#include "Vol_gps.h"

namespace {

QString Texto_Qt_Punto(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The icon bitmaps at the item's height: scaled down with their proportions
// when taller, else at their own size 1 pixel in; item 0 is the no-icon text.
class TDelegadoIcono : public QStyledItemDelegate {
 public:
  // Keeps a pointer to the form's folder text, not a copy, so a folder read later by Rellena_Icono
  // is used at the next paint. The text must outlive the delegate.
  TDelegadoIcono(QObject* padre, const QString* carpeta) : QStyledItemDelegate(padre), carpeta_(carpeta) {}
  // Draws the background first, then either the text of item 0 or the bitmap named by the item.
  // The file is read on each paint, and one that cannot be read or is empty leaves just the
  // background.
  void paint(QPainter* p, const QStyleOptionViewItem& op, const QModelIndex& i) const override {
    const bool sel = (op.state & QStyle::State_Selected) != 0;
    auto color = [](const QColor& c) { return TColorIG::TColorIG_RGB(c.red(), c.green(), c.blue()); };
    const TColorIG fondo = sel ? color(op.palette.color(QPalette::Highlight)) : TColorIG::Blanco();
    const QRect& r = op.rect;
    TCanvasPintor canvas(p);
    IDCdir_Canvas dc(&canvas);
    dc.Set_Brocha(fondo);
    dc.Set_Pluma(fondo, 1);
    dc.Pinta_Rectangulo(TRectIG(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
    const QString texto = i.data(Qt::DisplayRole).toString();
    if (i.row() == 0) {
      dc.Set_Modo_Fondo(TRANSPARENT);
      dc.Set_Color_Texto(sel ? color(op.palette.color(QPalette::HighlightedText)) : TColorIG::Negro());
      dc.Set_Alineacion_Texto(TA_LEFT | TA_TOP);
      dc.Escribe_Texto(r.left() + 10, r.top() + 2, texto.toUtf8().constData());
      return;
    }
    TDibIGyMask icono;
    DString error;
    if (!icono.Lee(QDir(*carpeta_).filePath(texto).toUtf8().constData(), error) || icono.Esta_Vacia() ||
        icono.Alto() <= 0)
      return;
    const TRectIG origen(0, 0, icono.Ancho(), icono.Alto());
    if (icono.Alto() > r.height()) {
      // Width follows the height in whole pixels: a 32 by 48 icon in a row 16 high is drawn 32 *
      // 16 / 48 = 10 wide. The minimum of 1 keeps a very narrow icon from vanishing.
      const int ancho = std::max(1, icono.Ancho() * r.height() / icono.Alto());
      icono.Pinta(dc, TRectIG(r.left(), r.top(), r.left() + ancho, r.top() + r.height()), origen);
    } else {
      icono.Pinta_En(dc, TPointIG(r.left() + 1, r.top() + 1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(80, 16); }

 private:
  const QString* carpeta_;
};

// Segundo carries a fraction, which QTime takes only as milliseconds: 12.5 becomes 12500 ms added
// to the hour and minute. UTC is given explicitly so that no local time shift enters.
QDateTime Fecha_Hora_Qt(const TTemps& t) {
  const int ms = int(std::lround(double(t.Segundo) * 1000.0));
  return QDateTime(QDate(t.Anyo, t.Mes, t.Dia), QTime(t.Hora, t.Minuto, 0).addMSecs(ms), Qt::UTC);
}

}  // namespace

// Makes the window without a point; captions and values are set in Edita. The container frame is
// also made there, so handlers that can run earlier test Frame_Contenedor for null.
TForm_Edit_PuntTrack::TForm_Edit_PuntTrack(QWidget* padre) : QDialog(padre) {
  auto* l = new QVBoxLayout(this);
  PageControlTrackPoint = new QTabWidget(this);
  l->addWidget(PageControlTrackPoint, 1);
  TabSheetCoords = new QWidget;
  auto* c = new QVBoxLayout(TabSheetCoords);
  Frame_Coordenadas_Punt = new TFrame_Coordenadas(TabSheetCoords);
  c->addWidget(Frame_Coordenadas_Punt);
  auto* tiempo = new QHBoxLayout;
  LabelTiempo = new QLabel(TabSheetCoords);
  PickerFecha = new QDateEdit(TabSheetCoords);
  // Both pickers work in UTC, like the date and time they receive from Fecha_Hora_Qt.
  PickerFecha->setTimeSpec(Qt::UTC);
  PickerFecha->setDisplayFormat("yyyy-MM-dd");
  PickerHora = new QTimeEdit(TabSheetCoords);
  PickerHora->setTimeSpec(Qt::UTC);
  PickerHora->setDisplayFormat("HH:mm:ss");
  tiempo->addWidget(LabelTiempo);
  tiempo->addWidget(PickerFecha);
  tiempo->addWidget(PickerHora);
  tiempo->addStretch(1);
  c->addLayout(tiempo);
  auto* icono = new QHBoxLayout;
  LabelIcon = new QLabel(TabSheetCoords);
  ComboBoxIcon = new QComboBox(TabSheetCoords);
  ComboBoxIcon->setItemDelegate(new TDelegadoIcono(ComboBoxIcon, &carpeta_iconos_));
  ComboBoxIcon->setMinimumWidth(120);
  LabelComment = new QLabel(TabSheetCoords);
  EditComment = new QLineEdit(TabSheetCoords);
  icono->addWidget(LabelIcon);
  icono->addWidget(ComboBoxIcon);
  icono->addWidget(LabelComment);
  icono->addWidget(EditComment, 1);
  c->addLayout(icono);
  c->addStretch(1);
  PageControlTrackPoint->addTab(TabSheetCoords, QString());
  TabSheetContenedor = new QWidget;
  auto* cont = new QVBoxLayout(TabSheetContenedor);
  cont->setContentsMargins(0, 0, 0, 0);
  PageControlTrackPoint->addTab(TabSheetContenedor, QString());
  auto* botones = new QHBoxLayout;
  BotCerrar = new QPushButton(this);
  botones->addStretch(1);
  botones->addWidget(BotCerrar);
  l->addLayout(botones);
  connect(BotCerrar, &QPushButton::clicked, this, &QDialog::accept);
  // These signals also fire when code sets a new value, which is why each handler looks at
  // rellenando_ first. The comment uses textEdited, sent only for typing by the user.
  connect(PickerFecha, &QDateEdit::dateChanged, this, [this] { PickerFechaChange(); });
  connect(PickerHora, &QTimeEdit::timeChanged, this, [this] { PickerHoraChange(); });
  connect(ComboBoxIcon, &QComboBox::currentIndexChanged, this, [this] { ComboBoxIconChange(); });
  connect(EditComment, &QLineEdit::textEdited, this, [this] { ComboBoxIconChange(); });
  // Either page can change the same attachments, so the page being shown is filled again from the
  // point.
  connect(PageControlTrackPoint, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 0) Rellena_Icono();
    else if (Frame_Contenedor) Frame_Contenedor->Rellena();
  });
  // The position is only noted as changed here; FormClose reads it once, when the window closes.
  Frame_Coordenadas_Punt->OnCambio = [this] {
    if (rellenando_) return;
    cambiado_ = true;
    posicion_cambiada_ = true;
  };
  Aplica_Fuente_Form(this, nullptr, 0);
}

// Answers whether the point was changed. The point is used by reference through punto_ until the
// window closes, so it must stay in place for the whole call.
bool TForm_Edit_PuntTrack::Edita(TPuntVol& punto, const TRelievesAltitud* relieves) {
  punto_ = &punto;
  cambiado_ = false;
  posicion_cambiada_ = false;
  rellenando_ = true;
  setWindowTitle(Texto_Qt_Punto(Idioma_Vuelos.Texto(241)));
  BotCerrar->setText(ui_textos::Estandar(Idioma_Windows.Cerrar, "&Cerrar"));
  // Made once and kept for later calls on the same form; Muestra then ties it to the current point
  // and its attachments.
  if (!Frame_Contenedor) {
    Frame_Contenedor = new TFrame_Contenedor(TabSheetContenedor);
    TabSheetContenedor->layout()->addWidget(Frame_Contenedor);
  }
  Frame_Contenedor->Muestra(&punto, &punto.Adjuntos);
  PageControlTrackPoint->setTabText(0, Texto_Qt_Punto(Idioma_Vuelos.Texto(244)));
  PageControlTrackPoint->setTabText(1, Texto_Qt_Punto(Idioma_DorodEDE.Texto(124)));
  PageControlTrackPoint->setCurrentIndex(0);
  TPuntoCoordProy p(punto.Coord);
  altitud_inicial_ = punto.Altitud();
  // The entry gets the altitude given by Altitud() instead of the one inside Coord, and the same
  // number is kept for the comparison after the window closes.
  p.Coord.Altitud = altitud_inicial_;
  Frame_Coordenadas_Punt->Asigna_Relieves(relieves);
  Frame_Coordenadas_Punt->Inicializa(p, -1, false, -1, 0, nullptr, 0, 0);
  LabelTiempo->setText(Texto_Qt_Punto(Idioma_Vuelos.Texto(26)) + " (UTC)");
  const QDateTime hora = Fecha_Hora_Qt(punto.Hora);
  PickerFecha->setDate(hora.date());
  PickerHora->setTime(hora.time());
  Rellena_Icono();
  rellenando_ = false;
  exec();
  // The entry shows altitudes rounded: a small difference is that rounding.
  TPuntoCoordProy leido;
  // The altitude is written only when the entry can be read, lies above -1000 and differs from the
  // initial one by more than Umbral_Altitud. Otherwise the stored altitude stays exact.
  if (Frame_Coordenadas_Punt->Lee_Punto(leido, false) && leido.Coord.Altitud > -1000 &&
      std::fabs(double(leido.Coord.Altitud) - altitud_inicial_) > Umbral_Altitud) {
    punto.Pon_Altitudes(float(leido.Coord.Altitud));
    cambiado_ = true;
  }
  // Changes made inside the container frame do not pass through this form's handlers, so its own
  // flag is added here.
  if (Frame_Contenedor->Modificado) cambiado_ = true;
  // The handlers test punto_, so from here on they do nothing and cannot reach a point that may be
  // gone.
  punto_ = nullptr;
  return cambiado_;
}

// Checks the entry and moves the point; false means that the coordinates cannot be read and the
// window has to stay. Called from done, while punto_ is still set.
bool TForm_Edit_PuntTrack::FormClose() {
  TPuntoCoordProy leido;
  if (!Frame_Coordenadas_Punt->Lee_Punto(leido, true)) return false;
  // An untouched entry is not read back: its rounding would move the point.
  if (punto_ && posicion_cambiada_) {
    // Latitude and longitude come from the entry, but the old altitude is put back: Edita decides
    // later, with its threshold, whether to change it through Pon_Altitudes.
    const float altitud = punto_->Coord.Altitud;
    punto_->Coord = leido.Coord;
    punto_->Coord.Altitud = altitud;
  }
  return true;
}

// QDialog brings accept, reject, the Escape key and the window's close button through here, so an
// unreadable position keeps the window open in all these cases.
void TForm_Edit_PuntTrack::done(int r) {
  if (!FormClose()) return;
  QDialog::done(r);
}

void TForm_Edit_PuntTrack::PickerFechaChange() {
  if (rellenando_ || !punto_) return;
  const QDate d = PickerFecha->date();
  punto_->Hora.Anyo = d.year();
  punto_->Hora.Mes = d.month();
  punto_->Hora.Dia = d.day();
  cambiado_ = true;
}

void TForm_Edit_PuntTrack::PickerHoraChange() {
  if (rellenando_ || !punto_) return;
  const QTime t = PickerHora->time();
  punto_->Hora.Hora = t.hour();
  punto_->Hora.Minuto = t.minute();
  // Milliseconds become the fraction of the second: 12 s and 500 ms are stored as 12.5.
  punto_->Hora.Segundo = float(t.second()) + float(t.msec()) / 1000.f;
  cambiado_ = true;
}

// Fills the icon list and the comment from the point's symbol attachment. Without one, the no-icon
// item is chosen and the comment is empty.
void TForm_Edit_PuntTrack::Rellena_Icono() {
  if (!punto_) return;
  // The earlier value is restored at the end instead of false, because Edita calls this in the
  // middle of its own fill.
  const bool antes = rellenando_;
  rellenando_ = true;
  QString icono, comentario;
  if (punto_->Adjuntos)
    if (TFitxCont* f = punto_->Adjuntos->Busca_Tipo(ADJUNTO_SIMBOLO); f && f->Tipo_Fichero == ADJUNTO_SIMBOLO) {
      // Just the file name is kept, since the list holds names without their folder.
      icono = QFileInfo(Texto_Qt_Punto(f->Fichero.Texto())).fileName();
      comentario = Texto_Qt_Punto(f->Descripcion.Texto());
    }
  LabelIcon->setText(Texto_Qt_Punto(Idioma_Vuelos.Texto(24)));
  LabelComment->setText(Texto_Qt_Punto(Idioma_Balizas.Texto(5)));
  carpeta_iconos_ = config ? Texto_Qt_Punto(config->CouseTrackIcons.Copia().Texto()) : QString();
  ComboBoxIcon->clear();
  ComboBoxIcon->addItem(Texto_Qt_Punto(Idioma_Balizas.Texto(26)));
  int elegido = 0;
  const QStringList ficheros =
      QDir(carpeta_iconos_).entryList({"*.BMP", "*.bmp"}, QDir::Files, QDir::Unsorted | QDir::IgnoreCase);
  for (const QString& f : ficheros) {
    ComboBoxIcon->addItem(f);
    // Names are compared without regard to case, so a stored name matches a file that differs only
    // in capitals. The index is count() - 1 because the item has just been added after the no-icon
    // text.
    if (!icono.isEmpty() && f.compare(icono, Qt::CaseInsensitive) == 0) elegido = ComboBoxIcon->count() - 1;
  }
  ComboBoxIcon->setCurrentIndex(elegido);
  EditComment->setText(comentario);
  rellenando_ = antes;
}

// Serves both the icon list and the comment, as Pon_Icono takes the two together. Item 0 gives an
// empty path, while any other item gives its name joined to the icon folder.
void TForm_Edit_PuntTrack::ComboBoxIconChange() {
  if (rellenando_ || !punto_) return;
  const int i = ComboBoxIcon->currentIndex();
  const QString fichero = i > 0 ? QDir(carpeta_iconos_).filePath(ComboBoxIcon->itemText(i)) : QString();
  cambiado_ = true;
  if (Frame_Contenedor && Frame_Contenedor->Modificado) cambiado_ = true;
  punto_->Pon_Icono(fichero.toUtf8().constData(), EditComment->text().toUtf8().constData());
  // The container may have gone or been made: the frame must not keep the old one.
  if (Frame_Contenedor) Frame_Contenedor->Muestra(punto_, &punto_->Adjuntos);
}

// True when the point was changed. The question about the signature comes before the window opens,
// so a refusal leaves the track untouched.
bool Edita_Punto_Track(QWidget* padre, TVolGPS& track, int punto, TVisor_Senderix* visor) {
  if (!track.Existe_Punto(punto)) return false;
  if (visor && !visor->Pregunta_Perder_Firma(&track, true)) return false;
  TForm_Edit_PuntTrack f(padre);
  // Position and time are copied before editing, because the window writes straight into the
  // track's point and the old values would be lost.
  const TPuntoCoord antes = track.Punto(punto).Coord;
  const double hora = track.Punto(punto).Hora.Segundos();
  if (!f.Edita(track.Punto(punto), visor ? &visor->Relieves : nullptr)) return false;
  track.Marca_Modificado();
  track.Descarta_IGC_Original();
  // A point moved in space or time changes the track's distances, speeds and extent.
  const TPuntVol& p = track.Punto(punto);
  // Exact comparison is enough: an untouched position or time is never written back, so rounding
  // cannot pass for a move. A change of icon or comment alone skips the recalculation.
  if (p.Coord.Latitud != antes.Latitud || p.Coord.Longitud != antes.Longitud || p.Hora.Segundos() != hora)
    track.Recalculate(true);
  return true;
}
