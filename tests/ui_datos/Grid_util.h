#pragma once
// Shared by the data-frame tests: a real viewer with the language file, a
// waypoint list in it, and an in-memory clipboard.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../view/Visor_util.h"
#include "Baliza.h"
#include "Balizas.h"
#include "Dialogos_guion.h"
#include "Portapapeles.h"
#include "Test_util.h"

namespace datos_test {

class Memoria : public IPortapapelesSistema {
 public:
  bool Abre() override { return true; }
  void Cierra() override {}
  void Vacia() override {
    datos.clear();
    orden.clear();
  }
  bool Pon(const std::string& f, const std::string& d) override {
    if (!datos.count(f)) orden.push_back(f);
    datos[f] = d;
    return true;
  }
  std::vector<std::string> Formatos() override { return orden; }
  bool Lee(const std::string& f, std::string& d) override {
    auto it = datos.find(f);
    if (it == datos.end()) return false;
    d = it->second;
    return true;
  }
  std::map<std::string, std::string> datos;
  std::vector<std::string> orden;
};

class Entorno : public visor_test::Entorno {
 protected:
  mapa_test::Mapa dc{400, 300, 10.0};
  visor_test::Visor_Prueba visor{&dc};
  test::Guion_Instalado guion;
  Memoria memoria;
  TBalizas* lista = nullptr;

  void SetUp() override {
    visor_test::Entorno::SetUp();
    mapa_test::Carga_Datums();
    visor.Portapapeles = std::make_unique<TPortapapeles>(memoria);
    lista = &visor.Balizas_Activas();
  }
  void TearDown() override {
    visor.Portapapeles.reset();
    visor_test::Entorno::TearDown();
  }
  // A waypoint of the viewer's list, n metres east of the fixtures' point.
  TBaliza* Baliza(const char* nombre, double este = 0, TBaliza* b = nullptr) {
    if (!b) b = new TBaliza(lista);
    b->Nombre_Baliza = nombre;
    b->Coord = mapa_test::En_Metros(este, 0);
    b->Coord.Altitud = 100;
    lista->Inserta_Baliza(b, -1, false);
    return b;
  }
};

}  // namespace datos_test
