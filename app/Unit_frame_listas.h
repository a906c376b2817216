#pragma once
// The element list frame of the main window: the elements of one set of the
// document (a waypoint list, the map set, the track set, the route set or
// the relief set), one line each by name. Choosing a line selects the
// element in the viewer. The list follows the document when asked
// (Refresca) and forgets a set that the document no longer holds.
#include <QWidget>

#include <cstdint>

#include "Unit_frame_cjto_frames.h"

class QListWidget;
class TElementoGPS;
class TVisor_Senderix;

class TFrame_Listas : public QWidget, public TFrameLateral {
 public:
  TFrame_Listas(QWidget* parent, TVisor_Senderix* visor);
  ~TFrame_Listas() override;

  // Shows the set's elements; the type of the set names the list.
  void Muestra(TElementoGPS* cjto);
  // The set's element type (3, 25, 26, 28, 29); -1 without a set.
  int Tipo() const { return tipo_; }
  TElementoGPS* Cjto() const;
  // The lines again from the set, the chosen line kept.
  void Refresca();
  // The element of a line, null when it has gone.
  TElementoGPS* Elemento(int fila) const;

  int Ancho_Preferido() override { return 250; }
  int Alto_Preferido() override { return 200; }

  QListWidget* Lista;

 private:
  TVisor_Senderix* visor_;
  TElementoGPS* cjto_ = nullptr;
  uint64_t id_cjto_ = 0;
  int tipo_ = -1;
};
