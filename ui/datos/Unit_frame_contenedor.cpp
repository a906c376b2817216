/*
 * Keeps an icon list in step with an owner's attachments and runs the commands on them. Muestra
 * comes first: it binds the frame to an owner and turns drops on. Files from the dialog and from
 * drops both end in Anyade_Fichero, which stores the entry and appends its item. Each item carries
 * the address of its entry, and the commands on an entry get it back through Fichero_Enfocado,
 * which checks it against the container. Removing an entry or editing its comment rebuilds the
 * list with Rellena.
 */
#include "Unit_frame_contenedor.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>
#include <string>

#include "Contenedor.h"
#include "Dialogo_fichero.h"
#include "Elemento_gps.h"
#include "Idioma_gps.h"
#include "Nom_fitx.h"
#include "Unit_form_posicion_objeto_3d.h"
#include "Unit_form_pregunta_texto.h"
#include "Unit_frame_propiedades.h"

namespace {

QString TQ(const char* t) { return QString::fromUtf8(t ? t : ""); }

// The default stands in when the language table has no such line.
QString Linea(TIdiomaLinea* l, const char* defecto) { return TQ(l ? l->Texto.Texto() : defecto); }

bool Es_3D(const TFitxCont& f) { return f.Fichero.Es_Extension("3di") || f.Fichero.Es_Extension("3ds"); }

}  // namespace

// Lower case and forward slashes make the folder test independent of how the path is written. The
// search starts at 1, so something must precede the folder: "C:\App\Symbols\GarminTrack\a.bmp"
// matches at 7 and gives ADJUNTO_SIMBOLO, while a path that begins with "symbols" gives 0. A null
// name becomes an empty string, finds nothing and gives 0 before the extension is looked at.
int Tipo_Fichero_Adjunto(const char* nombre) {
  std::string n(nombre ? nombre : "");
  for (char& c : n) {
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\\') c = '/';
  }
  const size_t p = n.find("symbols/garmintrack", 1);
  return p != std::string::npos && p > 0 && TStringNomFitx(nombre).Es_Extension("bmp") ? ADJUNTO_SIMBOLO : 0;
}

TFrame_Contenedor::TFrame_Contenedor(QWidget* padre) : QWidget(padre) {
  setObjectName("Frame_Contenedor");
  auto* capas = new QVBoxLayout(this);
  capas->setContentsMargins(0, 0, 0, 0);
  ListViewFitxs = new QListWidget(this);
  ListViewFitxs->setObjectName("ListViewFitxs");
  ListViewFitxs->setViewMode(QListView::IconMode);
  ListViewFitxs->setResizeMode(QListView::Adjust);
  ListViewFitxs->setContextMenuPolicy(Qt::CustomContextMenu);
  // Delete is typed while the list has the focus, so its key events must be watched from here.
  ListViewFitxs->installEventFilter(this);
  ListViewFitxs->setAcceptDrops(false);
  capas->addWidget(ListViewFitxs, 1);
  PanelBottom = new QWidget(this);
  PanelBottom->setObjectName("PanelBottom");
  auto* abajo = new QHBoxLayout(PanelBottom);
  abajo->setContentsMargins(4, 2, 4, 2);
  BotAddFile = new QPushButton(PanelBottom);
  BotAddFile->setObjectName("BotAddFile");
  abajo->addWidget(BotAddFile);
  abajo->addStretch(1);
  capas->addWidget(PanelBottom);

  PopupMenuFicheros = new QMenu(this);
  MenuRun = PopupMenuFicheros->addAction(QString());
  PopupMenuFicheros->setDefaultAction(MenuRun);
  MenuEditPos = PopupMenuFicheros->addAction(QString());
  MenuEditComment = PopupMenuFicheros->addAction(QString());
  MenuAdd = PopupMenuFicheros->addMenu(QString());
  Add3DI = MenuAdd->addAction(QString());
  AddImage = MenuAdd->addAction(QString());
  AddSound = MenuAdd->addAction(QString());
  AddFile = MenuAdd->addAction(QString());
  MenuRemove = PopupMenuFicheros->addAction(QString());
  PopupMenuBotAdd = new QMenu(this);
  Add3DI_2 = PopupMenuBotAdd->addAction(QString());
  AddImage_2 = PopupMenuBotAdd->addAction(QString());
  AddSound_2 = PopupMenuBotAdd->addAction(QString());
  AddFile_2 = PopupMenuBotAdd->addAction(QString());

  connect(MenuRun, &QAction::triggered, this, [this] { MenuRunClick(); });
  connect(MenuEditPos, &QAction::triggered, this, [this] { MenuEditPosClick(); });
  connect(MenuEditComment, &QAction::triggered, this, [this] { MenuEditCommentClick(); });
  connect(MenuRemove, &QAction::triggered, this, [this] { MenuRemoveClick(); });
  const std::pair<QAction*, int> anyadir[] = {{Add3DI, 10},   {AddImage, 30},   {AddSound, 47},   {AddFile, 44},
                                              {Add3DI_2, 10}, {AddImage_2, 30}, {AddSound_2, 47}, {AddFile_2, 44}};
  for (const auto& [a, tipo] : anyadir) {
    // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
    const int t = tipo;
    connect(a, &QAction::triggered, this, [this, t] { Anyade_Con_Dialogo(t); });
  }
  connect(BotAddFile, &QPushButton::clicked, this,
          [this] { PopupMenuBotAdd->popup(BotAddFile->mapToGlobal(QPoint(0, BotAddFile->height()))); });
  connect(ListViewFitxs, &QListWidget::itemDoubleClicked, this, [this] { MenuRunClick(); });
  connect(ListViewFitxs, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Visibility depends on the current item, so it has to be worked out before the menu opens.
    Prepara_Menu();
    PopupMenuFicheros->popup(ListViewFitxs->viewport()->mapToGlobal(p));
  });
}

// Can be called again for another owner. The address in contenedor is kept, not just its value, so
// it must stay valid while the frame can still add files. The captions are read here, so they
// follow the language in force at each call.
void TFrame_Contenedor::Muestra(TElementoGPS* propietario, TContenedor** contenedor) {
  propietario_ = propietario;
  puntero_ = contenedor;
  // This is a copy of the owner's pointer: if the owner changes its container elsewhere, the frame
  // sees that only after another Muestra.
  contenedor_ = contenedor ? *contenedor : nullptr;
  Modificado = false;
  Rellena();
  setAcceptDrops(true);
  const QString anyadir = Linea(Idioma_Windows.Agregar, "&Agregar") + "..";
  BotAddFile->setText(anyadir);
  MenuAdd->setTitle(anyadir);
  MenuRun->setText(TQ(Idioma_Windows.Texto(22)));
  MenuRemove->setText(Linea(Idioma_Windows.Quitar, "&Quitar"));
  const std::pair<QAction*, QAction*> pares[] = {{Add3DI, Add3DI_2}, {AddImage, AddImage_2}, {AddSound, AddSound_2},
                                                {AddFile, AddFile_2}};
  // Same order as pares, since the loop below matches them by index.
  const QString textos[] = {TQ(Idioma_Vuelos.Texto(175)), TQ(Idioma_DorodEDE.Texto(126)), TQ(Idioma_DorodEDE.Texto(127)),
                            TQ(Idioma_DorodEDE.Texto(128))};
  for (int i = 0; i < 4; ++i) {
    pares[i].first->setText(textos[i]);
    pares[i].second->setText(textos[i]);
  }
  MenuEditPos->setText("Edit 3D Position");
  MenuEditComment->setText("Edit Comment");
  MenuEditComment->setVisible(true);
}

void TFrame_Contenedor::Rellena() {
  ListViewFitxs->clear();
  if (!contenedor_) return;
  // Positions can be vacant, so Existe is asked before Elem.
  for (int i = 0; i < contenedor_->Num_Elems(); ++i)
    if (contenedor_->Existe(i)) Anyade_Item(contenedor_->Elem(i));
}

void TFrame_Contenedor::Anyade_Item(TFitxCont& f) {
  QString texto = TQ(f.Fichero.Nombre().Texto());
  if (!f.Descripcion.Es_Vacia()) texto += " " + TQ(f.Descripcion.Texto());
  static QFileIconProvider iconos;
  auto* item = new QListWidgetItem(iconos.icon(QFileInfo(TQ(f.Fichero.Texto()))), texto, ListViewFitxs);
  item->setData(Qt::UserRole, QVariant::fromValue<void*>(&f));
}

void TFrame_Contenedor::Anyade_Fichero(const char* nombre) {
  if (!nombre || !*nombre || !propietario_) return;
  if (!contenedor_) {
    contenedor_ = new TContenedor(propietario_);
    // Without this the owner would not learn of the container just created.
    if (puntero_) *puntero_ = contenedor_;
  }
  TFitxCont* f = contenedor_->Anyade_Fichero(nombre, nullptr, Tipo_Fichero_Adjunto(nombre));
  Modificado = true;
  Anyade_Item(*f);
}

// Links that are not local files are skipped. The temporary UTF-8 buffer lives until the call
// ends, long enough for Anyade_Fichero to read it.
void TFrame_Contenedor::Suelta(const QMimeData* datos) {
  if (!datos) return;
  for (const QUrl& u : datos->urls())
    if (u.isLocalFile()) Anyade_Fichero(u.toLocalFile().toUtf8().constData());
}

void TFrame_Contenedor::dragEnterEvent(QDragEnterEvent* e) {
  if (acceptDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TFrame_Contenedor::dropEvent(QDropEvent* e) {
  Suelta(e->mimeData());
  e->acceptProposedAction();
}

TFitxCont* TFrame_Contenedor::Fichero_Enfocado() const {
  QListWidgetItem* item = ListViewFitxs->currentItem();
  if (!item || !contenedor_) return nullptr;
  // The stored address may be stale, so it is only compared, and not read through, until a live
  // entry matches it.
  auto* f = static_cast<TFitxCont*>(item->data(Qt::UserRole).value<void*>());
  // Only an entry the container still holds.
  for (int i = 0; i < contenedor_->Num_Elems(); ++i)
    if (contenedor_->Existe(i) && &contenedor_->Elem(i) == f) return f;
  return nullptr;
}

void TFrame_Contenedor::Prepara_Menu() {
  QListWidgetItem* item = ListViewFitxs->currentItem();
  // An item can be current without being selected; opening and removing need both, while the 3D
  // position entry below asks only for the current item.
  const bool enfocado = item && item->isSelected() && Fichero_Enfocado();
  MenuRun->setVisible(enfocado);
  MenuRemove->setVisible(enfocado);
  TFitxCont* f = Fichero_Enfocado();
  MenuEditPos->setVisible(f && Es_3D(*f));
}

void TFrame_Contenedor::MenuRunClick() {
  if (TFitxCont* f = Fichero_Enfocado()) TFrame_Propiedades::Abre_Con_Escritorio(f->Fichero.Texto());
}

// Reached from the menu and from the Delete key, so having no focused entry is normal and does
// nothing.
void TFrame_Contenedor::MenuRemoveClick() {
  TFitxCont* f = Fichero_Enfocado();
  if (!f) return;
  contenedor_->Quita(f);
  Modificado = true;
  // The items hold entry addresses, so the list is rebuilt at once and the removed one goes with
  // it.
  Rellena();
}

void TFrame_Contenedor::MenuEditPosClick() {
  TFitxCont* f = Fichero_Enfocado();
  // Tested again here, as the method is public and can be called without Prepara_Menu.
  if (!f || !Es_3D(*f)) return;
  TForm_Posicion_Objeto_3D dialogo(this);
  dialogo.Muestra(f->Fichero);
}

void TFrame_Contenedor::MenuEditCommentClick() {
  TFitxCont* f = Fichero_Enfocado();
  if (!f) return;
  // The dialog edits a local string; the entry is assigned only once it is accepted.
  DString comentario = f->Descripcion;
  if (!Pregunta_Texto("Enter Comment for file", Idioma_DorodEDE.Texto(1), comentario, this)) return;
  f->Descripcion = comentario;
  Rellena();
}

void TFrame_Contenedor::Anyade_Con_Dialogo(int tipo_datos) {
  TStringNomFitx nombre;
  if (Dialogo_Fichero(tipo_datos, nombre, DIALOGO_ABRIR, Idioma_Menu.Texto(138))) Anyade_Fichero(nombre.Texto());
}

// Acts on the key's release and consumes it; everything else goes on to the base class.
bool TFrame_Contenedor::eventFilter(QObject* o, QEvent* e) {
  if (o == ListViewFitxs && e->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    MenuRemoveClick();
    return true;
  }
  return QWidget::eventFilter(o, e);
}
