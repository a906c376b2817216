// Tracks coloured by a data field: the field menus (the legend's pop-up menu
// on the map frame and 711's drop-down), their check marks, the colouring
// switch (711, 772) and the colour range of the current field.
#include <QAction>
#include <QMenu>
#include <QWidget>

#include <string>

#include "Campos.h"
#include "Config_gps.h"
#include "Ejecutor_comandas.h"
#include "Idioma_gps.h"
#include "Registra.h"
#include "Unit_form_alarmas_campos.h"
#include "Unit_form_principal.h"
#include "Unit_form_recursos.h"
#include "Unit_frame_2d.h"
#include "Visor_senderix.h"

namespace {

// A field item: the field it colours by.
class TMenuItemColorV : public QAction {
 public:
  TMenuItemColorV(const QString& texto, int campo, QObject* padre) : QAction(texto, padre), Campo(campo) {}
  int Campo;
};

// The fields that may colour a track, in the catalogue's order.
std::vector<int> Campos_Color() {
  // Indices start at Primer_Indice and may have gaps, so absent ones are skipped. The resulting
  // order matters: Set_Check_Color_Degradado2 pairs these ids with menu items by position alone.
  TCampos campos;
  Lista_Campos_Colorear(campos);
  std::vector<int> ids;
  for (int i = campos.Primer_Indice(); i < campos.Primer_Indice() + campos.Num_Elems(); ++i)
    if (campos.Existe(i)) ids.push_back(campos.Elem(i).Id);
  return ids;
}

// Any negative value means no colouring; a missing configuration counts as that too.
int Campo_Coloreado() { return config ? config->Colorear.Valor() : -1; }

}  // namespace

// Appends to whatever the menu already holds, without clearing it. A caller that passes
// con_ninguno as false has to put its own none item just before the fields, because the marks
// expect it there.
void TAForm_DorodEDE::Crea_Menu_Campos_Color(QMenu* menu, bool con_ninguno, bool con_imagenes) {
  if (!menu) return;
  if (con_ninguno) {
    QAction* ninguno = menu->addAction(QString::fromUtf8(Idioma_Menu.Texto(66)));
    ninguno->setCheckable(true);
    connect(ninguno, &QAction::triggered, this, [this] { MenuDegrNingunoClick(); });
  }
  TForm_Recursos& recursos = TForm_Recursos::Global();
  for (int id : Campos_Color()) {
    DString nombre;
    Nombre_Campo(id, nombre);
    auto* item = new TMenuItemColorV(QString::fromUtf8(nombre.Texto()), id, menu);
    item->setCheckable(true);
    if (con_imagenes) item->setIcon(recursos.ImageListCampos16.Icono(Icono_Campo(id)));
    connect(item, &QAction::triggered, this, [this, id] { Pon_Campo_Color(id); });
    menu->addAction(item);
  }
}

void TAForm_DorodEDE::Llena_Menu_Colores(QMenu* menu, bool en_popup) {
  if (!menu) return;
  Crea_Menu_Campos_Color(menu, true, true);
  // The main menu's is the third field menu the marks keep; a context menu
  // lives while it shows.
  if (!en_popup) Menu_Campos_Color_3 = menu;
  // The menu is also the connection's context object, so the lambda goes away with the menu it
  // captures.
  connect(menu, &QMenu::aboutToShow, menu, [this, menu] { Set_Check_Color_Degradado2(menu, 0); });
  Set_Check_Color_Degradado2(menu, 0);
}

// iniciales is the index of the none item, and the fields follow it in Campos_Color order. With
// iniciales 0 and three fields, none is item 0 and the fields are items 1 to 3. A menu that is too
// short is traced and its marks stay as they were.
bool TAForm_DorodEDE::Set_Check_Color_Degradado2(QMenu* menu, int iniciales) {
  if (!menu) return false;
  const std::vector<int> campos = Campos_Color();
  const QList<QAction*> items = menu->actions();
  if (int(items.size()) < iniciales + int(campos.size())) {
    Traza("Error in Set_Check_Color_Degradado2, Menu->Count error!");
    return false;
  }
  const int campo = Campo_Coloreado();
  bool marcado = false;
  for (int i = 0; i < int(campos.size()); ++i) {
    const int indice = iniciales + i + 1;
    // The count test above does not include the none item, so a menu one item short still gets
    // here; the loop then stops at the last action.
    if (indice >= int(items.size())) break;
    const bool este = campos[size_t(i)] == campo;
    // Qt ignores setChecked on an action that is not checkable, so this comes first.
    items[indice]->setCheckable(true);
    items[indice]->setChecked(este);
    marcado = marcado || este;
  }
  items[iniciales]->setCheckable(true);
  // None is marked whenever no field matched, which covers both -1 and a configured id that the
  // list lacks.
  items[iniciales]->setChecked(!marcado);
  return true;
}

void TAForm_DorodEDE::Set_Check_Color_Degradado() {
  // Tells the trace which menu was being marked when an exception came: tr=2 is
  // PopupMenuColorVariable.
  int menu = 1;
  try {
    Set_Check_Color_Degradado2(PopupMenuLeyendaColores, Items_Iniciales_Leyenda);
    menu = 2;
    if (PopupMenuColorVariable) Set_Check_Color_Degradado2(PopupMenuColorVariable, 0);
    menu = 3;
    if (Menu_Campos_Color_3) Set_Check_Color_Degradado2(Menu_Campos_Color_3, 0);
  } catch (...) {
    Traza(("Undef Error in Set_Check_Color_Degradado() tr=" + std::to_string(menu)).c_str());
  }
}

// The marks are read from config->Colorear, which this method does not write itself; they are set
// after the viewer's call.
void TAForm_DorodEDE::Pon_Campo_Color(int campo) {
  visor_->Colorea_Por_Campo(campo);
  Set_Check_Color_Degradado();
  Actu_Checks_Global();
  Refresca_Vista(nullptr);
}

void TAForm_DorodEDE::Pon_Campo_Fijo(int campo) {
  // Stored before the marks are set, since they are read back from this value.
  if (config) config->Colorear.Set_Valor(campo);
  Set_Check_Color_Degradado();
  visor_->Colorea_Por_Campo(campo);
  Refresca_Vista(nullptr);
}

void TAForm_DorodEDE::MenuDegrNingunoClick() {
  // Keeps the last real field for the 711 switch. From field 4 this stores 4, and a second click
  // on none finds -1 and leaves the 4 in place.
  if (config && config->Colorear.Valor() >= 0) config->ColorearOld.Set_Valor(config->Colorear.Valor());
  if (config) config->Colorear.Set_Valor(-1);
  Pon_Campo_Color(-1);
}

// Swaps between the current field and the remembered one. With field 4 on, ColorearOld becomes 4
// and Colorear -1; the next call brings 4 back. If the remembered value is negative too, colouring
// stays off.
void TAForm_DorodEDE::Click_Command_Vuelos_ColorVariable() {
  if (!config) return;
  if (config->Colorear.Valor() < 0) {
    config->Colorear.Set_Valor(config->ColorearOld.Valor());
  } else {
    config->ColorearOld.Set_Valor(config->Colorear.Valor());
    config->Colorear.Set_Valor(-1);
  }
  Set_Check_Color_Degradado();
  Actu_Checks_Global();
  visor_->Colorea_Por_Campo(config->Colorear.Valor());
  Refresca_Vista(nullptr);
}

void TAForm_DorodEDE::PopupDegradRangosClick() {
  const int campo = Campo_Coloreado();
  if (campo >= 0) {
    // The field's own limits are loaded before the dialog edits them, and they are written only
    // when Edita returns true.
    visor_->Carga_Escala_Color(campo);
    TForm_Alarmas_Campos f(this);
    // The limits are kept per field with the sound part left out.
    if (f.Edita(visor_->Escala_Color, campo, false)) visor_->Escala_Color.Graba();
  }
  Actu_Checks_Global();
  // Runs after a cancelled dialog as well, and passes -1 when no field is coloured.
  visor_->Colorea_Por_Campo(campo);
  Refresca_Vista(nullptr);
}

void TAForm_DorodEDE::Instala_Comandas_Colores() {
  ejecutor_.Pon_Manejador({711, 772}, [this](const TPeticionComanda&) -> TElementoGPS* {
    Click_Command_Vuelos_ColorVariable();
    return nullptr;
  });
  // The legend's menu: the range dialog, a separator, none, then the fields.
  PopupMenuLeyendaColores = new QMenu(this);
  PopupMenuLeyendaColores->setObjectName("PopupMenuLeyendaColores");
  QAction* rangos = PopupMenuLeyendaColores->addAction(QStringLiteral("&Rangos..."));
  rangos->setObjectName("PopupDegradRangos");
  connect(rangos, &QAction::triggered, this, [this] { PopupDegradRangosClick(); });
  PopupMenuLeyendaColores->addSeparator();
  QAction* ninguno = PopupMenuLeyendaColores->addAction("&" + QString::fromUtf8(Idioma_DorodEDE.Texto(163)));
  ninguno->setObjectName("PopupDegradNone5");
  ninguno->setCheckable(true);
  connect(ninguno, &QAction::triggered, this, [this] { MenuDegrNingunoClick(); });
  // The none item was added by hand above, so it is not asked for again. It sits at index 2, after
  // the range item and the separator, and Items_Iniciales_Leyenda must agree with that position.
  Crea_Menu_Campos_Color(PopupMenuLeyendaColores, false, true);
  PopupMenuColorVariable = new QMenu(this);
  PopupMenuColorVariable->setObjectName("PopupMenuColorVariable");
  // Here none is the first item, which is why this menu is marked with an offset of 0.
  Crea_Menu_Campos_Color(PopupMenuColorVariable, true, true);
  // The marks follow the configuration each time a menu opens.
  for (QMenu* m : {PopupMenuLeyendaColores, PopupMenuColorVariable})
    connect(m, &QMenu::aboutToShow, this, [this] { Set_Check_Color_Degradado(); });
  if (frame_2d_ && frame_2d_->Panel_ColorV) {
    QWidget* leyenda = frame_2d_->Panel_ColorV;
    // Qt emits customContextMenuRequested only under this policy; its point is in the widget's
    // coordinates, while popup needs global ones.
    leyenda->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(leyenda, &QWidget::customContextMenuRequested, this,
            [this, leyenda](const QPoint& p) { PopupMenuLeyendaColores->popup(leyenda->mapToGlobal(p)); });
  }
  Set_Check_Color_Degradado();
}
