#pragma once
// The data tree: everything the document holds, the document at the root,
// then its maps, reliefs, tracks, waypoint lists, routes and the rest, each
// element with the children it reports itself. Children are listed when a
// node is first opened; which nodes are open is kept in the elements (their
// expanded flag), so a rebuilt tree opens the same ones. Check boxes show
// and hide elements; Alt+Up and Alt+Down reorder children; a drag moves an
// element into another container (Ctrl copies), carries the element's id as
// "application/x-senderix-elemento" to other windows (the map takes it), and
// a container that refuses the element leaves it where it was.
//
// Nodes name their elements by id as well as by address: a node whose
// element the document no longer holds is never read, and goes at the next
// refresh.
#include <QPoint>
#include <Qt>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDrag;
class QIcon;
class QMenu;
class QMimeData;
class QModelIndex;
class QTreeView;
class TElementoGPS;
class TModeloArbolDatos;
class TVectorComandas;
class TVisor_Senderix;

class TFrame_Arbol_Datos : public QWidget {
 public:
  // Children beyond this many under one element give the node no children.
  static constexpr int Max_Hijos = 1000;
  // A drag starts after this many pixels (horizontal plus vertical).
  static constexpr int Umbral_Arrastre = 3;
  // Near the bottom edge a hovering drag scrolls down one node.
  static constexpr int Margen_Scroll = 20;
  // The element types whose captions never carry the modified mark (mobile,
  // viewer, the sets).
  static bool Sin_Marca_Modificado(int tipo);

  explicit TFrame_Arbol_Datos(QWidget* padre = nullptr);
  ~TFrame_Arbol_Datos() override;

  void Inicializa(TVisor_Senderix* visor);
  void Reconstruye();
  // After a data change; the element that changed when known.
  void Actualiza(TElementoGPS* elem = nullptr);
  // Opens the path to the element and selects its node; false when not found.
  bool Selecciona(TElementoGPS* elem);
  // The hint over the tree: the element's information text under the last
  // mouse point.
  bool Texto_Ayuda(std::string& texto, QWidget* control);
  // Night vision: black with white text.
  void Aplica_Colores(bool noche);
  // The floating host's bold mode (its 0x5569).
  void Pon_Negrita(bool negrita);

  // The caption of an element as its node shows it.
  static std::string Caption(TElementoGPS* elem);

  // ---- what tests and the main window use
  QTreeView* TreeViewDatos;
  TModeloArbolDatos* Modelo() const { return modelo_; }
  TVisor_Senderix* Visor() const { return visor_; }
  // The element of a node; null for none, for the placeholder and for an
  // element the document no longer holds.
  TElementoGPS* Elemento(const QModelIndex& i) const;
  QModelIndex Indice(TElementoGPS* elem) const;
  // The element's parent as the tree sees it: its node's parent element,
  // else the element's own parent.
  TElementoGPS* Padre_De(const QModelIndex& i) const;

  // Check box click: toggles, or with Ctrl shows the one and hides its
  // siblings (or shows all when none of them is shown).
  void Click_Casilla(const QModelIndex& i, bool ctrl);
  // Moves the selected element one place (-1 up, +1 down); false when its
  // parent refused.
  bool Mueve_Seleccion(int paso);

  // The drag protocol, step by step (the mouse handlers call these).
  void Pulsa(const QPoint& p, bool izquierdo, bool ctrl, bool doble);
  // True when the move started the drag.
  bool Mueve_Raton(const QPoint& p, bool izquierdo, bool ctrl);
  void Suelta_Boton();
  bool Arrastre_Armado() const { return armado_; }
  // Whether a drop on the node would be taken, and as what: 0 refused,
  // 1 move, 2 copy, 3 reorder.
  int Evalua_Destino(const QModelIndex& destino);
  // Drops the dragged element on the node; true when something changed.
  bool Suelta_En(const QModelIndex& destino);
  // A drag hovering at p and dropped at p, as the platform's events bring them.
  int Arrastre_Sobre(const QPoint& p, Qt::KeyboardModifiers mods, const QMimeData* datos);
  bool Soltar(const QPoint& p, Qt::KeyboardModifiers mods);
  // The id of the element being dragged, as other windows read it.
  QMimeData* Datos_Arrastre() const;
  // Starts the platform's drag; tests replace it.
  std::function<void(QDrag*)> Ejecuta_Arrastre;

  // The context menu for the selected element; false when there is none.
  bool Prepara_Menu();
  QMenu* PopupMenuNew;

  // After the selection changed (the main window shows the property grid).
  std::function<void()> OnCambioSeleccion;
  // Fills a menu with commands (the main window's builder; its items post
  // the command). Without it plain items post through OnComanda.
  std::function<void(QMenu*, const TVectorComandas&)> OnLlenaMenu;
  std::function<void(int)> OnComanda;
  // The repaint notice a floating host listens to (the frame's 0x5568).
  std::function<void()> OnRepintado;
  // An element's icon by list index or from a file (the shared image list).
  // An element icon: by the shared list's index, and a file added to that list (its index, -1 when it cannot).
  std::function<QIcon(int indice)> OnIcono;
  std::function<int(const std::string& fichero)> OnIconoFichero;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class TModeloArbolDatos;
  void Seleccion_Cambiada();
  void Notifica_Repintado();
  void Datos_Cambiados();
  void Muestra_Error(const std::string& texto);
  // A target that refused an element: its reason, or a general text.
  void Muestra_Rechazo(TElementoGPS* e, TElementoGPS* destino);
  void Limpia_Arrastre();
  bool Reordena(const QModelIndex& destino);
  // Gives a released element back after the target refused it.
  void Devuelve(TElementoGPS* e, TElementoGPS* viejo, int posicion);

  TVisor_Senderix* visor_ = nullptr;
  TModeloArbolDatos* modelo_;
  QPoint pulsado_;
  QPoint ultimo_;
  TElementoGPS* arrastrado_ = nullptr;
  uint64_t id_arrastrado_ = 0;
  bool armado_ = false;
  bool arrastrando_ = false;
  bool copia_ = false;
  bool ctrl_click_ = false;
  int reordenar_fila_ = -1;  // the reorder target's row under the dragged node's parent
  bool construyendo_ = false;
  // Elements dropped nowhere that no container would take back.
  std::vector<std::unique_ptr<TElementoGPS>> apartados_;
};
