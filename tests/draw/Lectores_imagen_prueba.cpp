// The program installs the picture-file readers at start-up; so do these tests.
#include <gtest/gtest.h>

#include "Lectores_imagen.h"

namespace {

struct Entorno_Lectores : testing::Environment {
  void SetUp() override { Registra_Lectores_Imagen(); }
};

const testing::Environment* const entorno = testing::AddGlobalTestEnvironment(new Entorno_Lectores);

}  // namespace
