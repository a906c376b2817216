/*
 * Paints the map-loading panel, the night look of menus and tool bars, and passes loading progress
 * and error flags between parts of the program. The panel reads two atomic values at each paint,
 * while loading reports travel to a window as posted messages. The menu style translates Qt's
 * options into a plain item record that one drawing function paints through the program's own
 * canvas. Flags are found by number in a locked table that doesn't keep them alive.
 */
#include "Barra_estado.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QStyleOption>
#include <QStyleOptionMenuItem>

#include <map>
#include <mutex>

#include "Color_ig.h"
#include "Idc_canvas.h"
#include "Objetos_idc.h"

// Storing a value here repaints nothing by itself; the panel picks it up at its next paint. The
// starting values, 0 and -1, draw neither bar.
std::atomic<int> Porcentaje_Carga_Mapas{0};
std::atomic<int> Segundo_Carga_Mapas{-1};

namespace {

enum : uint32_t { MSG_PROGRESO = 4, MSG_ERROR = 0x4550, MSG_AJUSTA = 0x4554, MSG_INICIO = 0x4555 };

// The text is copied into a payload that the message then owns, so the caller's buffer may go as
// soon as this returns. Without text the message carries no payload.
void Envia(plat::Handle ventana, uint32_t numero, uint64_t valor, const char* texto = nullptr) {
  std::unique_ptr<plat::Payload> carga;
  if (texto) carga = std::make_unique<plat::Value_Payload<std::string>>(texto);
  plat::Post_Message(ventana, numero, valor, 0, std::move(carga));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Panel 2

void Dibuja_Panel_Carga(QPainter& p, const QRect& r, int porcentaje, int segundo, const QString& texto, bool noche,
                        const QColor& tinta) {
  // Edges as the panel rectangle gives them: the bottom one lies outside.
  const int izquierda = r.x(), arriba = r.y(), abajo = r.y() + r.height();
  TCanvasPintor canvas(&p);
  IDCdir_Canvas dc(&canvas);
  // With whole percentages this means 1 to 98, so the bar vanishes at 99 rather than staying full.
  // A panel 150 wide at 33 gives 49.5, cut to 49 pixels.
  if (porcentaje > 0.1 && porcentaje < 99) {
    const int ancho = int(r.width() * porcentaje * 0.01);
    const TColorIG barra = noche ? TColorIG::TColorIG_RGB(0, 0, 255) : TColorIG::TColorIG_RGB(0, 255, 255);
    dc.Set_Brocha(barra);
    dc.Set_Pluma(barra, 1);
    dc.Pinta_Rectangulo(TRectIG(izquierda, arriba + 1, izquierda + ancho, abajo - 1));
  }
  // Zero counts as a value here, unlike above; only negatives hide the strip. It is drawn after
  // the main bar, over its lower edge, and nothing caps it: above 100 it passes the panel's right
  // side.
  if (segundo >= 0) {
    const int ancho = int(r.width() * segundo * 0.01);
    const TColorIG rojo = TColorIG::TColorIG_RGB(255, 0, 0);
    dc.Set_Brocha(rojo);
    dc.Set_Pluma(rojo, 1);
    dc.Pinta_Rectangulo(TRectIG(izquierda, abajo - 3, izquierda + ancho, abajo - 1));
  }
  // The caption is written over the bars, so its background must stay transparent or it would
  // cover them.
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Color_Texto(TColorIG::TColorIG_RGB(tinta.red(), tinta.green(), tinta.blue()));
  TRectIG caja(izquierda + 2, arriba, r.x() + r.width(), abajo);
  const QByteArray t = texto.toUtf8();
  dc.Escribe_Texto_Rect(t.constData(), caja, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

TPanelCarga::TPanelCarga(QWidget* padre) : QLabel(padre) {}

void TPanelCarga::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Night is recognised by this exact window colour. Another dark shade in the palette would bring
  // back the day bar.
  const bool noche = palette().color(QPalette::Window) == QColor(40, 40, 40);
  Dibuja_Panel_Carga(p, rect(), Porcentaje_Carga_Mapas.load(), Segundo_Carga_Mapas.load(), text(), noche,
                     palette().color(QPalette::WindowText));
}

// ---------------------------------------------------------------------------------------
// The loading report

void Informe_Carga_Mapas(plat::Handle ventana, int tipo, const char* texto, uint64_t valor) {
  switch (tipo) {
    case 1: Envia(ventana, MSG_INICIO, valor); break;
    // An error sends three messages in this order: the text, then the same pair that kind 3 sends.
    // A null text becomes "NULL", so the error message always has a payload.
    case 2:
      Envia(ventana, MSG_ERROR, valor, texto ? texto : "NULL");
      Envia(ventana, MSG_AJUSTA, valor);
      Envia(ventana, MSG_PROGRESO, valor);
      break;
    case 3:
      Envia(ventana, MSG_AJUSTA, valor);
      Envia(ventana, MSG_PROGRESO, valor);
      break;
    case 4: Envia(ventana, MSG_PROGRESO, valor); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------
// Night-vision menu items

namespace {

// A picture drawn by its alpha over a plain colour, as an image list draws
// its masked images over the item's background.
void Pinta_Icono(IDC& dc, int x, int y, const QPixmap& icono, TColorIG fondo) {
  // The conversion guarantees the 32-bit pixels described below. The image must live until the
  // drawing call ends, because the bitmap record only points into its memory.
  const QImage im = icono.toImage().convertToFormat(QImage::Format_ARGB32);
  if (im.isNull()) return;
  TDatosDib dib;
  dib.ancho = im.width();
  dib.alto = -im.height();  // top row first
  dib.bits_por_pixel = 32;
  dib.bytes_fila = int32_t(im.bytesPerLine());
  dib.bits = im.constBits();
  TOpcionesDib opciones;
  opciones.flags = 1;
  opciones.fondo = fondo;
  dc.Pinta_Dib_Opciones(TRectIG(x, y, x + im.width(), y + im.height()), TRectIG(0, 0, im.width(), im.height()), dib,
                        &opciones);
}

}  // namespace

// Paints from back to front: background, icon, then either the separator line or the texts. A
// separator returns early, so its caption and shortcut are ignored.
void Dibuja_Item_Menu_Noche(QPainter& p, const QRect& r, const TItemMenuNoche& item) {
  const int izquierda = r.x(), arriba = r.y(), derecha = r.x() + r.width(), abajo = r.y() + r.height();
  const int medio = (arriba + abajo) / 2;
  // Drawn through a context over the menu's own painter; the painter comes
  // back as it was when the canvas goes.
  TCanvasPintor canvas(&p);
  IDCdir_Canvas dc(&canvas);
  const TColorIG fondo = item.Seleccionado ? TColorIG::TColorIG_RGB(0, 0, 255) : TColorIG::Negro();
  const TColorIG blanco = TColorIG::Blanco();
  dc.Set_Brocha(fondo);
  dc.Set_Pluma(fondo, 1);
  dc.Set_Color_Fondo(fondo);
  dc.Pinta_Rectangulo(TRectIG(izquierda, arriba, derecha, abajo));
  // Greyed items lose their icon altogether instead of showing a dimmed one.
  if (item.Icono && !item.Icono->isNull() && !item.Gris) Pinta_Icono(dc, izquierda + 3, arriba + 2, *item.Icono, fondo);
  if (item.Defecto) dc.Set_Fuente("Arial", -15, FW_BOLD);
  dc.Set_Color_Texto(item.Gris ? TColorIG::TColorIG_RGB(128, 128, 128) : blanco);
  dc.Set_Modo_Fondo(TRANSPARENT);
  if (item.Separador) {
    dc.Set_Pluma(blanco, 1);
    dc.Pinta_Linea(izquierda + 2, medio, derecha - 2, medio);
    return;
  }
  // Items in a drop-down leave 29 pixels on the left for the icon, which starts at 3 and is asked
  // for at 16 wide; menu bar items show their text almost at the edge.
  TRectIG caja = item.Barra_Menu ? TRectIG(izquierda + 2, arriba + 2, derecha, abajo)
                                 : TRectIG(izquierda + 29, arriba + 4, derecha, abajo);
  const QByteArray texto = item.Texto.toUtf8();
  // Prefix handling stays on here, so an ampersand marks the access key. The shortcut below turns
  // it off and shows ampersands as they are.
  dc.Escribe_Texto_Rect(texto.constData(), caja, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  if (!item.Atajo.isEmpty()) {
    TRectIG atajo(caja.left, caja.top, derecha - 6, abajo);
    const QByteArray t = item.Atajo.toUtf8();
    dc.Escribe_Texto_Rect(t.constData(), atajo, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (!item.Barra_Menu && item.Con_Submenu && !item.Seleccionado) {
    // With the right edge at 200 and the middle at 50, the corners are (197,50), (194,47) and
    // (194,53): a small arrow pointing right.
    const TPointIG triangulo[] = {{derecha - 3, medio}, {derecha - 6, medio - 3}, {derecha - 6, medio + 3}};
    dc.Set_Pluma(blanco, 1);
    dc.Set_Brocha(blanco);
    dc.Pinta_Poligono(triangulo, 3);
  }
}

TEstiloMenuNoche::TEstiloMenuNoche() = default;

void TEstiloMenuNoche::drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* p,
                                   const QWidget* w) const {
  // The empty areas come with a plain option.
  if (elemento == CE_MenuEmptyArea || elemento == CE_MenuBarEmptyArea) {
    p->fillRect(opcion->rect, Qt::black);
    return;
  }
  // The cast gives null when the option is of another type; such calls, and other control
  // elements, go to the base style.
  const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(opcion);
  if (!o || (elemento != CE_MenuItem && elemento != CE_MenuBarItem)) {
    QProxyStyle::drawControl(elemento, opcion, p, w);
    return;
  }
  TItemMenuNoche item;
  // Qt puts the shortcut after a tab in the same string: "Open\tCtrl+O" becomes "Open" and
  // "Ctrl+O". Without a tab the shortcut stays empty.
  const int tab = o->text.indexOf('\t');
  item.Texto = tab < 0 ? o->text : o->text.left(tab);
  if (tab >= 0) item.Atajo = o->text.mid(tab + 1);
  // A disabled item under the cursor isn't highlighted; it keeps the black background and grey
  // text.
  item.Seleccionado = (o->state & State_Selected) && (o->state & State_Enabled);
  item.Gris = !(o->state & State_Enabled);
  item.Defecto = o->menuItemType == QStyleOptionMenuItem::DefaultItem;
  item.Separador = o->menuItemType == QStyleOptionMenuItem::Separator;
  item.Barra_Menu = elemento == CE_MenuBarItem;
  item.Con_Submenu = o->menuItemType == QStyleOptionMenuItem::SubMenu;
  // Declared outside the block because the item keeps only a pointer to it, used by the drawing
  // call below.
  QPixmap icono;
  if (!o->icon.isNull()) {
    icono = o->icon.pixmap(16, 16);
    item.Icono = &icono;
  }
  Dibuja_Item_Menu_Noche(*p, opcion->rect, item);
}

void TEstiloMenuNoche::drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcion, QPainter* p,
                                     const QWidget* w) const {
  if (elemento == PE_PanelMenu || elemento == PE_FrameMenu || elemento == PE_PanelMenuBar) {
    p->fillRect(opcion->rect, Qt::black);
    return;
  }
  QProxyStyle::drawPrimitive(elemento, opcion, p, w);
}

// Callers must not delete the result. Setting it on a widget doesn't transfer ownership either.
QStyle* Estilo_Menu_Noche() {
  // Shared by every night menu for the program's life.
  static auto* estilo = new TEstiloMenuNoche();
  return estilo;
}

const QColor TEstiloBarras::Color_Linea_Noche(40, 40, 40);

void TEstiloBarras::drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* p,
                                const QWidget* w) const {
  const auto* o = qstyleoption_cast<const QStyleOptionToolBar*>(opcion);
  if (elemento != CE_ToolBar || !o) {
    QProxyStyle::drawControl(elemento, opcion, p, w);
    return;
  }
  const QRect& r = o->rect;
  // The style's own fill takes the brush's plain colour, which a gradient
  // has not: the brush is laid here, the style draws only its lines.
  p->fillRect(r, o->palette.window());
  if (!noche_) {
    // Works on a copy, as the caller's option is constant. The transparent colours keep the base
    // style's fill from hiding the brush just laid.
    QStyleOptionToolBar lineas(*o);
    lineas.palette.setColor(QPalette::Window, Qt::transparent);
    lineas.palette.setColor(QPalette::Button, Qt::transparent);
    QProxyStyle::drawControl(elemento, &lineas, p, w);
    return;
  }
  // Saved and restored so that the night pen doesn't leak into whatever the caller paints next.
  p->save();
  p->setPen(Color_Linea_Noche);
  // The line on the side that faces the map.
  switch (o->toolBarArea) {
    case Qt::TopToolBarArea: p->drawLine(r.bottomLeft(), r.bottomRight()); break;
    case Qt::BottomToolBarArea: p->drawLine(r.topLeft(), r.topRight()); break;
    case Qt::LeftToolBarArea: p->drawLine(r.topRight(), r.bottomRight()); break;
    case Qt::RightToolBarArea: p->drawLine(r.topLeft(), r.bottomLeft()); break;
    default: break;
  }
  p->restore();
}

// Day and night are separate objects, so changing mode means setting the other style on the bar.
QStyle* Estilo_Barras(bool noche) {
  // Shared by every bar for the program's life.
  static auto* dia = new TEstiloBarras(false);
  static auto* oscuro = new TEstiloBarras(true);
  return noche ? oscuro : dia;
}

// ---------------------------------------------------------------------------------------
// Flags of coded error texts

namespace {
// Guards both the table and the counter below.
std::mutex mutex_flags;
// Weak references leave the flag's lifetime to its holders. Numbers start at 1 and grow, so a
// number whose flag has gone doesn't come to mean a newer one.
std::map<uint64_t, std::weak_ptr<std::atomic<int>>> flags;
uint64_t siguiente_flag = 1;
}  // namespace

// The caller gets the only strong reference: once it and its copies are dropped, the number can no
// longer be marked. The flag starts at 0.
TFlagAviso Nuevo_Flag_Aviso(uint64_t& id) {
  auto f = std::make_shared<std::atomic<int>>(0);
  std::lock_guard<std::mutex> l(mutex_flags);
  // Flags whose owners are gone are forgotten as new ones come.
  for (auto i = flags.begin(); i != flags.end();) i = i->second.expired() ? flags.erase(i) : std::next(i);
  id = siguiente_flag++;
  flags[id] = f;
  return f;
}

bool Marca_Flag_Aviso(uint64_t id) {
  std::lock_guard<std::mutex> l(mutex_flags);
  auto i = flags.find(id);
  if (i == flags.end()) return false;
  // Locking takes a share of the flag, so it can't be destroyed between this check and the store.
  // An expired entry is removed and answered like an unknown number, with false; marking twice is
  // harmless.
  auto f = i->second.lock();
  if (!f) {
    flags.erase(i);
    return false;
  }
  f->store(1);
  return true;
}
