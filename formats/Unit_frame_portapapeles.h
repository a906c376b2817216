#pragma once
// The system clipboard of the interface (Qt) as the element copy and paste
// use it: each format a MIME type of the clipboard's data.
#include <memory>
#include <string>
#include <vector>

#include "Portapapeles.h"

class QMimeData;

class TPortapapelesQt : public IPortapapelesSistema {
 public:
  TPortapapelesQt();
  ~TPortapapelesQt() override;

  // False without a running application. What is put between Abre and
  // Cierra reaches the clipboard at once, on Cierra.
  bool Abre() override;
  void Cierra() override;
  void Vacia() override;
  bool Pon(const std::string& formato, const std::string& datos) override;
  std::vector<std::string> Formatos() override;
  bool Lee(const std::string& formato, std::string& datos) override;

 private:
  std::unique_ptr<QMimeData> nuevos_;
  bool abierto_ = false;
};
