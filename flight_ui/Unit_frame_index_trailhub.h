#pragma once
// The frame that shows the Trailhub's index of logbooks as a tree in which
// the user picks one logbook. Each node but the root carries the index entry
// it shows; the tree is rebuilt after every successful read, because the
// entries it points at are replaced.
#include <QWidget>

#include <cstdint>

#include "Dstring.h"
#include "Indice_servidor.h"

class QTreeWidget;
class QTreeWidgetItem;

class TFrame_Index_Trailhub : public QWidget {
 public:
  explicit TFrame_Index_Trailhub(QWidget* owner = nullptr);
  ~TFrame_Index_Trailhub() override;
  TFrame_Index_Trailhub(const TFrame_Index_Trailhub&) = delete;
  TFrame_Index_Trailhub& operator=(const TFrame_Index_Trailhub&) = delete;

  QTreeWidget* TreeViewTrailhub;

  // Reads the index file; on failure false and the tree stays as it was.
  bool Lee(const char* fichero, bool muestra_ocultos);
  // The selected entry's file name; false on none, the root or an empty name.
  bool Libro_Seleccionado(DString& libro) const;
  const TElemIndexTrailhub* Elemento_Seleccionado() const;
  // The index's message for that language, else message 0.
  bool Mensaje(int idioma, DString& texto) const;

  const TIndexTrailhub& Indice() const { return *indice_; }
  uint8_t Muestra_Ocultos = 0;

 private:
  void Rellena_Arbol();
  void Anyade_Nodos(QTreeWidgetItem* padre, const TIndexTrailhub& indice);

  TIndexTrailhub* indice_;
};
