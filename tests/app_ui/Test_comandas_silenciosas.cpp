// No command of the main window's table is silent once the program has
// started: every id has a handler or is empty on purpose ("Vacio" or no
// name). The checked-in list of waiting commands (comandas_pendientes.txt
// beside this file) stays empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

TEST(ComandasSilenciosas, EveryCommandOfTheTableActs) {
  prueba::Prepara_Programa();
  auto cajas = prueba::Cajas::Instala();
  const std::set<int> pendientes = Pendientes();
  EXPECT_TRUE(pendientes.empty()) << pendientes.size() << " commands listed as waiting";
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
      ADD_FAILURE() << "command " << id << " (" << e.Nombre_Manejador(id) << ") does nothing";
    // The ids that were last to gain a handler, or to be empty on purpose.
    for (int id : {551, 1020, 1607, 1609, 1622, 1623, 1628}) {
      const std::vector<int> ids = e.Ids();
      EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id << " left the table";
      EXPECT_TRUE(e.Construida(id) || e.Nombre_Manejador(id) == "Vacio") << id;
    }
  }
  cajas->Quita();
}

}  // namespace
