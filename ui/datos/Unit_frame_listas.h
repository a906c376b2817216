#pragma once
// The lists of loaded objects: one kind of object of the document as a
// table (the waypoints of one list, the maps, the tracks, the routes or the
// reliefs) with the kind's columns, a column of command buttons beside it, a
// count line below it and a menu of commands for the selected rows. Rows are
// shown through the map list frame's element table.
//
// The set is named by id: a set the document no longer holds is forgotten,
// never read.
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMenu;
class QTableView;
class TCampos;
class TElementoGPS;
class TFrame_Lista_Elementos;
class TFrame_Lista_Mapas;
class TVectorComandas;
class TVisor_Senderix;

// A push button that carries a command id.
class TButtonGlobs : public QPushButton {
 public:
  TButtonGlobs(int id, QWidget* padre) : QPushButton(padre), Id(id) {}
  const int Id;
};

class TFrame_Listas : public QWidget {
 public:
  static constexpr int Ancho_Botones = 203;
  static constexpr int Alto_Fila_Waypoints = 18;
  static constexpr int Alto_Fila = 32;
  static constexpr int Alto_Titulos = 18;

  TFrame_Listas(QWidget* padre, TVisor_Senderix* visor);
  ~TFrame_Listas() override;

  // Shows the set's elements; the type of the set names the kind.
  void Muestra(TElementoGPS* cjto);
  // The set's element type (3, 25, 26, 28, 29); -1 without a set.
  int Tipo() const { return tipo_; }
  TElementoGPS* Cjto() const;
  // The rows again from the set, `seleccion` (else the current row's element) kept current.
  void Rellena(TElementoGPS* seleccion = nullptr);
  void Refresca() { Rellena(nullptr); }
  void Selecciona(TElementoGPS* elem);
  // The element of a row, null when it has gone.
  TElementoGPS* Elemento(int fila) const;
  int Num_Filas() const;
  // The elements of the selected rows, in row order.
  std::vector<TElementoGPS*> Seleccionados() const;

  // The kind's buttons and menu commands.
  static std::vector<int> Botones_Tipo(int tipo);
  // The kind's help topic.
  static int Tema_Ayuda(int tipo);
  // The kind's columns: its configured fields, or the defaults.
  static void Campos_Tipo(int tipo, TCampos& campos);
  // The menu for the selected rows (command ids, 10 a separator).
  void Comandas_Menu(TVectorComandas& comandas);
  // Builds and shows the menu at p (the table's coordinates); false without one.
  bool Prepara_Menu(const QPoint& p);
  // Runs a button's or menu item's command.
  void Ejecuta(int id);
  // The selection of the table goes to the viewer.
  void Sincroniza_Seleccion();

  // The table beside the 203-pixel button column.
  int Ancho_Preferido() { return 450; }
  int Alto_Preferido() { return 200; }
  void Aplica_Colores(bool noche);
  // The floating host switched its layered transparency: the button column
  // and the title go white.
  void Transparencia_Host(bool activa);

  QLabel* Panel1;
  QWidget* Panel2;
  QWidget* PanelBots;
  TFrame_Lista_Mapas* Frame_Lista_Mapas;
  TFrame_Lista_Elementos* Frame_Lista_ElemMapas;
  QLabel* StatusBarListas;
  QMenu* PopupMenuNew;
  QTableView* Tabla() const;

  // A command's caption and state from the main window's tables.
  std::function<void(int id, std::string& caption, bool& visible, bool& activo)> OnInfoComanda;
  // Fills a menu with commands (the main window's builder); without it,
  // plain items run Ejecuta.
  std::function<void(QMenu*, const TVectorComandas&)> OnLlenaMenu;
  // A command for the main window.
  std::function<void(int id)> OnComanda;
  // The help topic of the kind.
  std::function<void(int tema)> OnAyuda;
  // The field chooser; false on Cancel.
  std::function<bool(const TCampos& ofrecidos, TCampos& elegidos)> OnEligeCampos;
  // The modal properties of one element; false on Cancel.
  std::function<bool(TElementoGPS* elem, const std::string& titulo)> OnPropiedadesModal;
  // The save question of a modified element; false when the user cancelled.
  std::function<bool(TElementoGPS& elem)> OnPreguntaGuardar;
  // The repaint notice a floating host listens to.
  std::function<void()> OnRepintado;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Pon_Columnas();
  void Pon_Botones();
  void Pon_Titulo();
  void Propiedades_Waypoints();
  void Une_Tracks();
  void Elige_Columnas();
  void Importa_Waypoints();
  void Guarda_Seleccion_Waypoints();

  TVisor_Senderix* visor_;
  TElementoGPS* cjto_ = nullptr;
  uint64_t id_cjto_ = 0;
  int tipo_ = -1;
};
