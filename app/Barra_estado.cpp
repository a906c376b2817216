#include "Barra_estado.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPolygon>
#include <QStyleOptionMenuItem>

#include <map>
#include <mutex>

std::atomic<int> Porcentaje_Carga_Mapas{0};
std::atomic<int> Segundo_Carga_Mapas{-1};

namespace {

enum : uint32_t { MSG_PROGRESO = 4, MSG_ERROR = 0x4550, MSG_AJUSTA = 0x4554, MSG_INICIO = 0x4555 };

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
  if (porcentaje > 0.1 && porcentaje < 99) {
    const int ancho = int(r.width() * porcentaje * 0.01);
    p.fillRect(QRect(izquierda, arriba + 1, ancho, abajo - 1 - (arriba + 1)), noche ? Qt::blue : Qt::cyan);
  }
  if (segundo >= 0) {
    const int ancho = int(r.width() * segundo * 0.01);
    p.fillRect(QRect(izquierda, abajo - 3, ancho, 2), Qt::red);
  }
  p.setPen(tinta);
  p.setBackgroundMode(Qt::TransparentMode);
  p.drawText(QRect(izquierda + 2, arriba, r.width() - 2, r.height()), Qt::AlignLeft | Qt::AlignVCenter, texto);
}

TPanelCarga::TPanelCarga(QWidget* padre) : QLabel(padre) {}

void TPanelCarga::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool noche = palette().color(QPalette::Window) == QColor(40, 40, 40);
  Dibuja_Panel_Carga(p, rect(), Porcentaje_Carga_Mapas.load(), Segundo_Carga_Mapas.load(), text(), noche,
                     palette().color(QPalette::WindowText));
}

// ---------------------------------------------------------------------------------------
// The loading report

void Informe_Carga_Mapas(plat::Handle ventana, int tipo, const char* texto, uint64_t valor) {
  switch (tipo) {
    case 1: Envia(ventana, MSG_INICIO, valor); break;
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

void Dibuja_Item_Menu_Noche(QPainter& p, const QRect& r, const TItemMenuNoche& item) {
  const int izquierda = r.x(), arriba = r.y(), derecha = r.x() + r.width(), abajo = r.y() + r.height();
  const int medio = (arriba + abajo) / 2;
  p.save();
  p.fillRect(r, item.Seleccionado ? Qt::blue : Qt::black);
  if (item.Icono && !item.Icono->isNull() && !item.Gris) p.drawPixmap(izquierda + 3, arriba + 2, *item.Icono);
  if (item.Defecto) {
    QFont f("Arial");
    f.setPixelSize(15);
    f.setWeight(QFont::Bold);
    p.setFont(f);
  }
  const QColor tinta = item.Gris ? QColor(Qt::darkGray) : QColor(Qt::white);
  p.setPen(tinta);
  p.setBackgroundMode(Qt::TransparentMode);
  if (item.Separador) {
    p.setPen(Qt::white);
    p.drawLine(izquierda + 2, medio, derecha - 2 - 1, medio);
    p.restore();
    return;
  }
  const QPoint origen = item.Barra_Menu ? QPoint(izquierda + 2, arriba + 2) : QPoint(izquierda + 29, arriba + 4);
  p.drawText(QRect(origen, QPoint(derecha - 1, abajo - 1)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextShowMnemonic,
             item.Texto);
  if (!item.Atajo.isEmpty())
    p.drawText(QRect(origen, QPoint(derecha - 6 - 1, abajo - 1)), Qt::AlignRight | Qt::AlignBottom, item.Atajo);
  if (!item.Barra_Menu && item.Con_Submenu && !item.Seleccionado) {
    const QPolygon triangulo({QPoint(derecha - 3, medio), QPoint(derecha - 6, medio - 3), QPoint(derecha - 6, medio + 3)});
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    p.drawPolygon(triangulo);
  }
  p.restore();
}

TEstiloMenuNoche::TEstiloMenuNoche() = default;

void TEstiloMenuNoche::drawControl(ControlElement elemento, const QStyleOption* opcion, QPainter* p,
                                   const QWidget* w) const {
  // The empty areas come with a plain option.
  if (elemento == CE_MenuEmptyArea || elemento == CE_MenuBarEmptyArea) {
    p->fillRect(opcion->rect, Qt::black);
    return;
  }
  const auto* o = qstyleoption_cast<const QStyleOptionMenuItem*>(opcion);
  if (!o || (elemento != CE_MenuItem && elemento != CE_MenuBarItem)) {
    QProxyStyle::drawControl(elemento, opcion, p, w);
    return;
  }
  TItemMenuNoche item;
  const int tab = o->text.indexOf('\t');
  item.Texto = tab < 0 ? o->text : o->text.left(tab);
  if (tab >= 0) item.Atajo = o->text.mid(tab + 1);
  item.Seleccionado = (o->state & State_Selected) && (o->state & State_Enabled);
  item.Gris = !(o->state & State_Enabled);
  item.Defecto = o->menuItemType == QStyleOptionMenuItem::DefaultItem;
  item.Separador = o->menuItemType == QStyleOptionMenuItem::Separator;
  item.Barra_Menu = elemento == CE_MenuBarItem;
  item.Con_Submenu = o->menuItemType == QStyleOptionMenuItem::SubMenu;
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

QStyle* Estilo_Menu_Noche() {
  // Shared by every night menu for the program's life.
  static auto* estilo = new TEstiloMenuNoche();
  return estilo;
}

// ---------------------------------------------------------------------------------------
// Flags of coded error texts

namespace {
std::mutex mutex_flags;
std::map<uint64_t, std::weak_ptr<std::atomic<int>>> flags;
uint64_t siguiente_flag = 1;
}  // namespace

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
  auto f = i->second.lock();
  if (!f) {
    flags.erase(i);
    return false;
  }
  f->store(1);
  return true;
}
