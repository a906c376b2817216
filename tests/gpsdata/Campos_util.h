#pragma once
// Shared by the field tests: a configuration of its own (units, edition) in a
// fresh folder, installed as the program's, and the shipped language file
// loaded in English.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Config_gps.h"
#include "Test_util.h"

namespace campos_test {

class Entorno : public ::testing::Test {
 protected:
  void SetUp() override { Usa(""); }
  void TearDown() override {
    config = anterior_;
    cfg_.reset();
  }
  // A gps.ini holding these lines (sections included).
  void Usa(const std::string& ini);
  // The shipped language file, loaded in English.
  static void Carga_Idioma();

  test::Temp_Dir dir;

 private:
  TConfig* anterior_ = config;
  std::unique_ptr<TConfig> cfg_;
};

}  // namespace campos_test
