#pragma once
// The options dialog: the option pages the caller asked for, in a tree beside
// the page area (or one page on its own tab), driven through the page
// protocol. The dialog knows no setting: each page loads its controls from
// the configuration, applies them back, names its title and opens its help.
//
// Pages are made through a registry: each page class registers its maker
// under its class name, and the page sets take the makers in their fixed
// order, leaving out a class that has none.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dstring.h"

class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDatos_DorodEDEwin;
class TFrame_3D;
class TFrame_Graficas_2005;
class TSimulador;
struct TRegeneracion3D;

// The messages of the page protocol; they name its operations.
inline constexpr int MSG_OPCIONES_CARGAR = 0x2531;
inline constexpr int MSG_OPCIONES_APLICAR = 0x2532;
inline constexpr int MSG_OPCIONES_TITULO = 0x2533;
inline constexpr int MSG_OPCIONES_AYUDA = 0x2534;
inline constexpr int MSG_OPCIONES_SELECCIONA_PAGINA = 0x2934;

// What every page frame answers. A page frame that does not implement it
// answers nothing: no title, nothing loaded or applied.
class TPaginaOpciones {
 public:
  virtual ~TPaginaOpciones() = default;
  // Fills the controls from the configuration.
  virtual void Carga() {}
  // Writes the controls back (each variable writes gps.ini at once).
  virtual void Aplica() {}
  // Stores the page's title.
  virtual void Titulo(DString& titulo) { (void)titulo; }
  // Opens the page's help topic.
  virtual void Ayuda() {}
};

// Repaints the graph frame the dialog was given; the program installs it at
// start-up (the graphs sit above the option pages).
extern std::function<void(TFrame_Graficas_2005*)> Repinta_Frame_Graficas;

// What the page sets hand to the makers; each page takes what it needs.
struct TArgsPagina {
  TDatos_DorodEDEwin* Visor = nullptr;
  TFrame_3D* Frame_3D = nullptr;
  TFrame_Graficas_2005* Graficas = nullptr;
  // The caller's rebuild-command-bars byte.
  uint8_t* Cambio_Barras = nullptr;
  TRegeneracion3D* Regeneracion = nullptr;
  TSimulador* Simulador = nullptr;
  // The keys page's set kind shown first.
  int Indice = 1;
  // The animation page: its 3D variant.
  bool Variante_3D = false;
  // The international page's change callback.
  std::function<void()> Cambio;
};

// A page maker: the page frame (a widget, usually implementing
// TPaginaOpciones) made with `owner` as its owner.
using TFabricaPagina = std::function<QWidget*(QWidget* owner, const TArgsPagina& args)>;

// Registers (or replaces, or with an empty maker removes) the maker of a
// page class.
void Registra_Pagina_Opciones(const char* clase, TFabricaPagina fabrica);
bool Pagina_Opciones_Registrada(const char* clase);
// Forgets every maker (tests).
void Olvida_Paginas_Opciones();

// The page classes of the full dialog in their order, each with the index in
// this list of its parent page (-1: the root).
struct TPaginaCompleta {
  const char* Clase;
  int Padre;
};
const std::vector<TPaginaCompleta>& Paginas_Completas();
// The 3D pages in their order (under a parent page, or at top level after
// the animation page in its 3D variant).
const std::vector<const char*>& Paginas_3D();

class TForm_Opciones : public QDialog {
 public:
  explicit TForm_Opciones(QWidget* owner = nullptr);
  ~TForm_Opciones() override;

  // The entry points; each empties the dialog, adds its pages and shows it
  // modally. True when it closed with OK; without any page made, nothing shows.
  bool Ejecuta_Completo(TDatos_DorodEDEwin* visor, TFrame_3D* frame_3d, TFrame_Graficas_2005* graficas,
                        uint8_t* cambio_barras, const char* pagina = nullptr);
  bool Ejecuta();
  bool Ejecuta_3D(TFrame_3D* frame_3d, TRegeneracion3D* regeneracion, TSimulador* simulador);
  // Shown modally when `modal`, else shown without waiting (false then).
  bool Ejecuta_Teclas(int indice, uint8_t* cambio_barras, bool modal);
  bool Ejecuta_Simulador(TSimulador* simulador);
  bool Ejecuta_Relieves(TDatos_DorodEDEwin* visor);
  bool Ejecuta_Track_MovingMap();

  // The page sets.
  void Crea_Paginas(const TArgsPagina& args);
  void Crea_Paginas_3D(QWidget* padre, const TArgsPagina& args);
  // Makes a registered page and adds it; its sheet, null without a maker.
  QWidget* Crea_Pagina(const char* clase, QWidget* padre, bool activa, const TArgsPagina& args);
  // The communications page alone, active.
  void Crea_Pagina_Comm();

  void Vacia_Paginas();
  // Adds a page frame; its sheet, which later pages name as their parent.
  QWidget* Anyade_Pagina(QWidget* frame, const char* clase, QWidget* padre, bool activa);
  void Muestra_Arbol(bool on);
  // Shows the page of exactly that class, with its tree node selected; an
  // unknown class changes nothing.
  void Selecciona_Pagina(const char* clase);
  // A page asks for another page: selected once control returns to the loop.
  void Pide_Pagina(const char* clase);
  QTreeWidgetItem* Busca_Nodo_Pagina(QWidget* hoja) const;

  // Once per entry point, when first shown or activated: the caption, the
  // button texts and every page loaded.
  void FormActivate();
  void BotonOkClick();
  void BotHelpClick();
  void TreeViewOpcionesChange();
  void ChangeFormOpt() {}

  // The pages in list order.
  int Num_Paginas() const { return int(paginas_.size()); }
  QWidget* Pagina(int i) const { return paginas_[size_t(i)].Frame; }
  TPaginaOpciones* Protocolo(int i) const { return paginas_[size_t(i)].Protocolo; }
  const std::string& Clase_Pagina(int i) const { return paginas_[size_t(i)].Clase; }
  QWidget* Hoja(int i) const { return paginas_[size_t(i)].Hoja; }
  // The class of the active page ("" without pages).
  std::string Clase_Activa() const;
  QTreeWidgetItem* Raiz() const { return raiz_; }

  // Called with the dialog shown, before it waits (tests drive it here).
  static std::function<void(TForm_Opciones&)> Al_Mostrar;

  // The tree's width for every page title at every level, without a
  // horizontal scroll bar.
  int Ancho_Arbol() const;
  // The tree takes that width; the dialog grows so that the page area keeps
  // at least the width it was designed with.
  void Ajusta_Arbol();
  static constexpr int kAncho_Diseno = 639, kAlto_Diseno = 363, kAncho_Paginas = 480;
  static constexpr int kAncho_Minimo = 420, kAlto_Minimo = 260;

  QTreeWidget* TreeViewOpciones;
  QSplitter* SplitterOpciones;
  QWidget* PanelClient;
  QTabWidget* PageControlOpciones;
  QWidget* PanelInferior;
  QPushButton* BotHelp;
  QPushButton* BotonOk;
  QPushButton* BotonCancel;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  struct TPagina {
    QWidget* Frame;
    TPaginaOpciones* Protocolo;
    std::string Clase;
    QWidget* Hoja;
  };
  bool Muestra_Modal();
  void Nueva_Ejecucion();
  // The full dialog opens at the size the user last left it (gps.ini
  // [Windows] Options_Width and Options_Height, whole pixels) and keeps it
  // when it closes.
  void Restaura_Tamanyo();
  void Guarda_Tamanyo();

  std::vector<TPagina> paginas_;
  QTreeWidgetItem* raiz_ = nullptr;
  bool cargado_ = true;
  bool completo_ = false;
};
