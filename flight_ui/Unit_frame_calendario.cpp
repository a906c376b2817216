/*
 * Keeps a day's flights in Entradas, sorted by take-off, and shows each as a label whose object
 * name carries its index. The expected order is Inicializa, then Anyade_Vuelo for the flights,
 * then Crea_Etiquetas, because the names are fixed when the labels are made. The cell filters its
 * labels' mouse events, turns the name back into an index and passes that flight's header to the
 * viewer or to the callbacks.
 */
#include "Unit_frame_calendario.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "Cabecera_vol.h"
#include "Calendario_libro.h"
#include "Visor_senderix.h"

TFrame_Dia_Calendario_Libro::TFrame_Dia_Calendario_Libro(QWidget* propietario) : QFrame(propietario) {
  setFrameShape(QFrame::Box);
  setObjectName("Frame_Dia_Calendario_Libro");
  LabelNum = new QLabel(this);
  LabelNum->setObjectName("LabelNum");
  LabelNum->move(2, 1);
  LabelDescr = new QLabel(this);
  LabelDescr->setObjectName("LabelDescr");
  LabelDescr->hide();
  PopupMenuNew = new QMenu(this);
}

void TFrame_Dia_Calendario_Libro::Inicializa(TVisor_Senderix* visor, int dia) {
  Visor = visor;
  LabelNum->setText(QString::number(dia));
  LabelNum->adjustSize();
  LabelDescr->clear();
  // The first line starts 3 pixels below the number: with the number at y = 1 and 15 pixels high,
  // at 1 + 15 + 3 = 19. Crea_Etiquetas moves this value down line by line.
  Siguiente_Arriba = LabelNum->y() + LabelNum->height() + 3;
  Resaltada = nullptr;
}

void TFrame_Dia_Calendario_Libro::Anyade_Vuelo(TCabeceraVol* cabecera, bool seleccionado, const char* texto) {
  // Null headers are kept out here, since the other methods use Entradas' headers without testing
  // them.
  if (!cabecera) return;
  std::vector<TTemps> despegues;
  for (const TElemTrackDia& e : Entradas) despegues.push_back(e.Cabecera->Despegue);
  const int i = calendario_libro::Posicion_En_Dia(despegues, cabecera->Despegue);
  TElemTrackDia e;
  e.Cabecera = cabecera;
  e.Texto = texto ? texto : "";
  e.Seleccionado = seleccionado;
  Entradas.insert(Entradas.begin() + i, e);
}

void TFrame_Dia_Calendario_Libro::Crea_Etiquetas() {
  for (size_t i = 0; i < Entradas.size(); ++i) {
    TElemTrackDia& e = Entradas[i];
    auto* l = new QLabel(this);
    // Indice_Etiqueta reads the line's index back from this name, so the prefix must keep its five
    // letters.
    l->setObjectName(QString("Label%1").arg(i));
    const QString texto = QString::fromUtf8(e.Texto.Texto());
    l->setToolTip(texto);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet("color: blue;");
    l->setCursor(Qt::PointingHandCursor);
    const int ancho = std::max(1, width() - 4);
    l->setText(l->fontMetrics().elidedText(texto, Qt::ElideRight, ancho));
    // The label itself holds only the shortened text; resizeEvent needs the full one to shorten it
    // again for a new width.
    l->setProperty("texto_completo", texto);
    // Run for the height alone: the next line keeps it and replaces the width with the cell's.
    l->adjustSize();
    l->setGeometry(2, Siguiente_Arriba, ancho, l->height());
    l->installEventFilter(this);
    // Qt leaves a child hidden when it is added to a parent that is already visible, hence the
    // explicit call.
    l->show();
    e.Etiqueta = l;
    Siguiente_Arriba += l->height() + 3;
    if (e.Seleccionado) Resalta(l);
  }
}

void TFrame_Dia_Calendario_Libro::Resalta(QLabel* etiqueta) {
  if (!etiqueta) return;
  etiqueta->setAutoFillBackground(true);
  etiqueta->setStyleSheet("color: white; background-color: palette(highlight);");
  Resaltada = etiqueta;
}

void TFrame_Dia_Calendario_Libro::Quita_Resalte() {
  if (Resaltada) {
    Resaltada->setAutoFillBackground(false);
    Resaltada->setStyleSheet("color: blue;");
  }
  Resaltada = nullptr;
}

void TFrame_Dia_Calendario_Libro::Selecciona_Vuelo(TCabeceraVol* cabecera) {
  // Every highlighted line goes back to plain, not only the last one.
  for (TElemTrackDia& e : Entradas) {
    e.Seleccionado = false;
    if (e.Etiqueta) {
      e.Etiqueta->setAutoFillBackground(false);
      e.Etiqueta->setStyleSheet("color: blue;");
    }
  }
  Resaltada = nullptr;
  if (!cabecera) return;
  // The loop does not stop at the first match, so a header present in several lines highlights
  // them all.
  for (TElemTrackDia& e : Entradas)
    if (e.Cabecera == cabecera) {
      e.Seleccionado = true;
      Resalta(e.Etiqueta);
    }
}

int TFrame_Dia_Calendario_Libro::Indice_Etiqueta(const QObject* etiqueta) const {
  if (!etiqueta) return -1;
  const QString nombre = etiqueta->objectName();
  if (nombre.size() <= 5) return -1;
  bool ok = false;
  const int i = nombre.mid(5).toInt(&ok);
  return ok && i >= 0 && i < int(Entradas.size()) ? i : -1;
}

void TFrame_Dia_Calendario_Libro::Click_Linea(int i) {
  if (i < 0 || i >= int(Entradas.size()) || !Visor) return;
  Visor->Pon_Activo(Entradas[size_t(i)].Cabecera);
  Visor->Selecciona_Elemento(Entradas[size_t(i)].Cabecera);
}

void TFrame_Dia_Calendario_Libro::Doble_Click_Linea(int i) {
  // Calling an empty std::function would throw, so a double click does nothing until the callback
  // is set.
  if (i < 0 || i >= int(Entradas.size()) || !Abre_Vuelo) return;
  Abre_Vuelo(Entradas[size_t(i)].Cabecera);
}

bool TFrame_Dia_Calendario_Libro::Menu_Contextual(int i, const QPoint& posicion) {
  if (Entradas.empty()) return false;
  // A right click beside the lines acts on the first one, the day's earliest flight.
  if (i < 0 || i >= int(Entradas.size())) i = 0;
  // The flight has to be current before Llena_Menu runs, because the menu's commands are those of
  // the current element.
  if (Visor) Visor->Pon_Activo(Entradas[size_t(i)].Cabecera);
  PopupMenuNew->clear();
  if (Llena_Menu) Llena_Menu(PopupMenuNew);
  // popup() returns at once, while the menu is still open. An empty menu is not shown, but the
  // click still counts as handled.
  if (!PopupMenuNew->actions().isEmpty())
    PopupMenuNew->popup(posicion.x() > 0 && posicion.y() > 0 ? mapToGlobal(posicion) : posicion);
  return true;
}

void TFrame_Dia_Calendario_Libro::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  for (TElemTrackDia& en : Entradas)
    if (en.Etiqueta) {
      const int ancho = std::max(1, width() - 4);
      en.Etiqueta->resize(ancho, en.Etiqueta->height());
      en.Etiqueta->setText(en.Etiqueta->fontMetrics().elidedText(en.Etiqueta->property("texto_completo").toString(),
                                                                  Qt::ElideRight, ancho));
    }
}

void TFrame_Dia_Calendario_Libro::contextMenuEvent(QContextMenuEvent* e) {
  // Ignoring the event lets it go on to the parent widget when the day has no flights.
  if (Menu_Contextual(-1, e->pos())) e->accept();
  else e->ignore();
}

bool TFrame_Dia_Calendario_Libro::eventFilter(QObject* objeto, QEvent* e) {
  const int i = Indice_Etiqueta(objeto);
  if (i >= 0) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) Click_Linea(i);
        // The press continues to the label. In a double click Qt delivers a normal press first, so
        // the line is already selected when Doble_Click_Linea opens it.
        return false;
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) Doble_Click_Linea(i);
        return true;
      case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(e);
        // The event's position is relative to the label, whereas Menu_Contextual expects the
        // cell's coordinates. Returning true then keeps the event from reaching contextMenuEvent,
        // which would choose the first line instead.
        const QPoint p = static_cast<QWidget*>(objeto)->mapTo(this, c->pos());
        Menu_Contextual(i, p);
        return true;
      }
      default: break;
    }
  }
  return QFrame::eventFilter(objeto, e);
}
