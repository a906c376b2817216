#pragma once
// The "Send to" submenu (584). There is no shell Send To folder on Linux:
// its stand-in is the folder "sendto" of the program's user configuration
// folder, holding desktop launchers (freedesktop Desktop Entry files). Each
// launcher becomes an item with its Name and its Icon (16 x 16 from the icon
// theme, or a picture file); choosing one starts the launcher's Exec with the
// current element's file.
#include <QAction>

#include <functional>
#include <string>
#include <vector>

class QMenu;

// One launcher of the folder.
struct TLanzadorEnviarA {
  std::string Fichero;  // the .desktop file
  std::string Nombre, Icono, Exec;
};

// The item of one launcher.
class TMenuItemSendTo : public QAction {
 public:
  TMenuItemSendTo(QObject* owner, TLanzadorEnviarA lanzador) : QAction(owner), Lanzador(std::move(lanzador)) {}
  TLanzadorEnviarA Lanzador;
};

// "<user configuration folder>/sendto".
std::string Carpeta_Enviar_A();
// Reads a launcher: false when the file has no [Desktop Entry] group with a
// Name and an Exec, is hidden, or is not an application.
bool Lee_Lanzador(const std::string& fichero, TLanzadorEnviarA& lanzador);
// Every launcher of the folder, by name.
std::vector<TLanzadorEnviarA> Lanzadores_Enviar_A(const std::string& carpeta);
// The program and its arguments for the file: the Exec line split as
// desktop entries quote it, %f %F %u %U replaced by the file (appended when
// the line names none), %i %c %k dropped, %% a percent sign.
std::vector<std::string> Argumentos_Lanzador(const std::string& exec, const std::string& fichero);

// Starts a program with its arguments, detached (tests record instead).
using TArrancaPrograma = std::function<bool(const std::vector<std::string>& argumentos)>;
void Pon_Arranca_Programa(TArrancaPrograma arranca);

// Empties the menu and adds one item per launcher of the folder; a file name
// that is empty (an element never saved) adds none. Choosing an item starts
// its launcher with the file.
void Llena_Menu_Enviar_A(QMenu* menu, const std::string& carpeta, const std::string& fichero);
