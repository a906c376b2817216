/*
 * Watches the running interface in two ways and turns what it sees into trace lines. An event
 * filter on the application catches show events and writes menus, windows and frames one turn of
 * the event loop later, when they have their layout and title. A timer collects the visible bars,
 * tree rows and map areas into one text and writes it only when it differs from the last one.
 * Neither exists unless the trace could be opened, and both live in one object owned by the
 * application.
 */
#include "Traza_ventanas.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "Traza_comandas.h"
#include "Unit_form_menus_principal.h"
#include "Unit_frame_cjto_frames.h"

namespace {

std::string Texto(const QString& q) { return Campo_Traza(q.toStdString()); }

// r is in w's own coordinates; only its corner needs converting to the screen, the size stays as
// it is.
std::string Rect(const QWidget* w, const QRect& r) {
  const QPoint p = w->mapToGlobal(r.topLeft());
  return std::to_string(p.x()) + "\t" + std::to_string(p.y()) + "\t" + std::to_string(r.width()) + "\t" +
         std::to_string(r.height());
}

// Only the command entries run a command by their id; others act by themselves.
int Id_Accion(const QAction* a) {
  const auto* item = dynamic_cast<const TMenuItemVetra*>(a);
  return item ? item->Comanda : 0;
}

// The menu's place: the captions of the entries that open it, from the bar down.
QString Ruta_Menu(const QMenu* menu) {
  QString ruta;
  // Climbs from the menu to its parent, putting each caption in front: a menu "Recent" opened from
  // "File" gives "File > Recent". The menu bar is no QMenu, so the cast below yields null there
  // and ends the climb; eight levels are the upper limit.
  for (int vez = 0; menu && vez < 8; ++vez) {
    const QWidget* padre = menu->parentWidget();
    const QAction* abre = nullptr;
    if (padre)
      for (const QAction* a : padre->actions())
        if (a->menu() == menu) abre = a;
    // A menu that no entry of its parent opens, such as a context menu, is named by its own title.
    const QString t = abre ? abre->text() : menu->title();
    if (t.isEmpty()) break;
    ruta = ruta.isEmpty() ? t : t + " > " + ruta;
    menu = qobject_cast<const QMenu*>(padre);
  }
  return ruta;
}

void Traza_Menu(const QMenu* menu) {
  // The call comes late, from a timer, and the menu may have closed again by then.
  if (!menu->isVisible()) return;
  Escribe_Traza_Comandas("menu\t" + Rect(menu, menu->rect()) + "\t" + Texto(Ruta_Menu(menu)));
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    const QRect r = menu->actionGeometry(a);
    if (r.isEmpty()) continue;
    // Qt allows a shortcut text after a tab in the caption; only the part before it is the
    // caption, the key has its own field.
    std::string l = "entry\t" + std::to_string(Id_Accion(a)) + "\t" + Rect(menu, r) + "\t" +
                    (a->isEnabled() ? "1" : "0") + "\t" + Texto(a->text().section('\t', 0, 0)) + "\t" +
                    Texto(a->shortcut().toString(QKeySequence::PortableText));
    // A submenu takes precedence: an entry that opens one is marked "sub" even when it is
    // checkable.
    l += a->menu() ? "\tsub" : a->isCheckable() ? "\tcheck" : "";
    Escribe_Traza_Comandas(l);
  }
  Escribe_Traza_Comandas("end");
}

const char* Clase_Ventana(const QWidget* w) {
  // QFileDialog and QMessageBox are QDialogs too, so they have to be tested before the general
  // case.
  if (const auto* f = qobject_cast<const QFileDialog*>(w)) {
    if (f->fileMode() == QFileDialog::Directory) return "folder";
    return f->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
  }
  if (qobject_cast<const QMessageBox*>(w)) return "message";
  if (qobject_cast<const QDialog*>(w)) return "dialog";
  return "window";
}

// A frame of the side panels or a floating one: its class and caption.
bool Es_Frame(const QWidget* w) {
  return w->property("clase_frame").isValid() || dynamic_cast<const TFrameLateral*>(w) != nullptr;
}

QString Caption_Frame(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (const auto* t = qobject_cast<const QTabWidget*>(p)) {
      // Looks for the tab whose page is the frame or contains it. Only the nearest tab widget
      // counts; if no tab matches, the window title is used.
      for (int i = 0; i < t->count(); ++i)
        if (t->widget(i) == w || t->widget(i)->isAncestorOf(w)) return t->tabText(i);
      break;
    }
  return w->windowTitle();
}

void Linea_Frame(const QWidget* w) {
  const QVariant c = w->property("clase_frame");
  const QString clase = c.isValid() ? c.toString() : QString(w->metaObject()->className());
  Escribe_Traza_Comandas("frame\t" + Texto(clase) + "\t" + Texto(Caption_Frame(w)));
}

class TFiltroTraza : public QObject {
 public:
  // Parent ownership ties the timer to this filter, so no call can reach it after its destruction.
  explicit TFiltroTraza(QObject* padre) : QObject(padre) {
    auto* t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] { Instantanea(); });
    t->start(400);
  }

  // Returns false on every path, so the event goes on to its receiver and tracing does not alter
  // the program's behaviour.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (auto* m = qobject_cast<QMenu*>(w)) {
      // Laid out once shown.
      QPointer<QMenu> p = m;
      QTimer::singleShot(0, this, [p] {
        if (p) Traza_Menu(p);
      });
      return false;
    }
    const bool ventana = w->isWindow() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup &&
                         w->windowType() != Qt::Desktop;
    if (!ventana && !Es_Frame(w)) return false;
    // Written once the window has handled its show: many set their title then.
    QPointer<QWidget> p = w;
    // The guarded pointer turns null if the window is deleted before the timer fires. A frame that
    // is itself a window gets both lines.
    QTimer::singleShot(0, this, [p, ventana] {
      if (!p) return;
      if (ventana)
        Escribe_Traza_Comandas(std::string("window\t") + Clase_Ventana(p) + "\t" + Texto(p->windowTitle()));
      if (Es_Frame(p)) Linea_Frame(p);
    });
    return false;
  }

 private:
  // The bars' buttons and the tree's rows, written again when they change.
  void Instantanea() {
    std::string t;
    for (QWidget* v : QApplication::topLevelWidgets()) {
      if (!v->isVisible()) continue;
      for (QMenuBar* b : v->findChildren<QMenuBar*>()) {
        if (!b->isVisible()) continue;
        for (QAction* a : b->actions()) {
          const QRect r = b->actionGeometry(a);
          if (!a->isVisible() || a->isSeparator() || r.isEmpty()) continue;
          t += "title\t" + std::to_string(Id_Accion(a)) + "\t" + Rect(b, r) + "\t" + (a->isEnabled() ? "1" : "0") +
               "\t" + Texto(a->text()) + (a->menu() ? "\tsub" : "") + "\n";
        }
      }
      for (QToolBar* b : v->findChildren<QToolBar*>()) {
        if (!b->isVisible()) continue;
        t += "bar\t" + Texto(b->objectName().isEmpty() ? b->windowTitle() : b->objectName()) + "\n";
        for (QToolButton* k : b->findChildren<QToolButton*>()) {
          // The id is derived from the button's object name; buttons that give no positive id,
          // such as those Qt adds by itself, are left out.
          const int id = Comanda_De_Nombre(k->objectName());
          if (!k->isVisible() || id <= 0) continue;
          t += "button\t" + std::to_string(id) + "\t" + Rect(k, k->rect()) + "\t" + (k->isEnabled() ? "1" : "0") +
               "\t" + Texto(k->text().isEmpty() ? k->toolTip() : k->text()) + "\n";
        }
      }
      for (QTreeView* a : v->findChildren<QTreeView*>()) {
        if (!a->isVisible() || !a->model()) continue;
        Filas(a, QModelIndex(), 0, t);
      }
      // Where the map is drawn: what a check reads there lies inside.
      for (QWidget* m : v->findChildren<QWidget*>("PaintBoxGPS"))
        if (m->isVisible()) t += "map\t" + Rect(m, m->rect()) + "\n";
    }
    // An empty text is also compared, so nothing is written while no window has been shown, but a
    // bare "snapshot" and "end" follow when everything disappears.
    if (t == ultima_) return;
    ultima_ = t;
    Escribe_Traza_Comandas("snapshot");
    if (!t.empty()) {
      // The writer adds a line end itself, so the last one is removed to avoid an empty line.
      t.pop_back();
      Escribe_Traza_Comandas(t);
    }
    Escribe_Traza_Comandas("end");
  }

  // Goes depth first through the expanded rows, so each row precedes its children and the depth
  // rebuilds the tree.
  void Filas(QTreeView* a, const QModelIndex& padre, int nivel, std::string& t) {
    const QAbstractItemModel* m = a->model();
    for (int i = 0; i < m->rowCount(padre); ++i) {
      const QModelIndex x = m->index(i, 0, padre);
      const QRect r = a->visualRect(x);
      // visualRect is relative to the viewport, hence the mapping through it. Rows scrolled out of
      // view are not written, but their children are still visited, since these may be in view.
      if (r.isValid() && a->viewport()->rect().intersects(r))
        t += "node\t" + Rect(a->viewport(), r) + "\t" + std::to_string(nivel) + "\t" +
             (a->isExpanded(x) ? "open" : "closed") + "\t" + Texto(m->data(x).toString()) + "\n";
      if (a->isExpanded(x)) Filas(a, x, nivel + 1, t);
    }
  }

  std::string ultima_;
};

}  // namespace

void Instala_Traza_Ventanas(QApplication& app) {
  // Without a trace neither filter nor timer is created, so a normal run bears no cost.
  if (!Abre_Traza_Comandas()) return;
  app.installEventFilter(new TFiltroTraza(&app));
}

void Traza_Frame_Delante(const QWidget* frame) {
  // The trace is tested first so that the line is not built for nothing.
  if (frame && Traza_Comandas_Activa()) Linea_Frame(frame);
}
