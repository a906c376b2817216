// No command of the main window's table is silent once the program has
// started: every id has a handler, is empty on purpose ("Vacio" or no name),
// or is on the checked-in list of commands whose subsystem comes later
// (comandas_pendientes.txt beside this file). A listed id that gained a
// handler fails too, so that the list only shrinks.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Ejecutor_comandas.h"
#include "Programa_prueba.h"
#include "Unit_form_principal.h"

namespace {

// The ids of the list: the first number of each line; "#" starts a comment.
std::set<int> Pendientes() {
  std::set<int> ids;
  std::ifstream f(std::string(SENDERIX_SOURCE_DIR) + "/tests/app_ui/comandas_pendientes.txt");
  EXPECT_TRUE(f.good());
  std::string linea;
  while (std::getline(f, linea)) {
    linea = linea.substr(0, linea.find('#'));
    std::istringstream l(linea);
    int id = 0;
    if (l >> id) EXPECT_TRUE(ids.insert(id).second) << "listed twice: " << id;
  }
  return ids;
}

TEST(ComandasSilenciosas, EveryCommandOfTheTableActsOrWaitsForItsSubsystem) {
  prueba::Prepara_Programa();
  auto cajas = prueba::Cajas::Instala();
  const std::set<int> pendientes = Pendientes();
  ASSERT_FALSE(pendientes.empty());
  {
    TAForm_DorodEDE w;
    w.Activa_Menus();
    const TEjecutorComandas& e = w.Ejecutor();
    std::set<int> silenciosas;
    for (int id : e.Ids()) {
      const std::string& nombre = e.Nombre_Manejador(id);
      if (!e.Construida(id) && !nombre.empty() && nombre != "Vacio") silenciosas.insert(id);
    }
    for (int id : silenciosas)
      EXPECT_TRUE(pendientes.count(id)) << "command " << id << " (" << e.Nombre_Manejador(id) << ") does nothing";
    for (int id : pendientes)
      EXPECT_TRUE(silenciosas.count(id)) << "command " << id << " (" << e.Nombre_Manejador(id)
                                         << ") is built or gone: remove it from comandas_pendientes.txt";
  }
  cajas->Quita();
}

}  // namespace
