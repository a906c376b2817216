// Drawing a waypoint list on the map.
#include "Balizas.h"
#include "Idc_senderix.h"

void TBalizas::Pinta(IDC_Senderix& dc, int flags, int) {
  if (flags == 4) Pinta_Balizas(dc, false);
}

void TBalizas::Pinta_Balizas(IDC_Senderix& dc, bool reducido) {
  if (!Es_Visible()) return;
  const int n = Num_Balizas();
  if (dc.Moviendo && n > 500) return;
  bool etiquetas = !reducido;
  if (dc.Moviendo && n > 100) etiquetas = false;
  if (reducido && n > 20) return;
  bool completas = true;
  // Counting stops at 5001, which is enough to know the limit is passed. With 3000 visible the
  // marks stay complete but lose their labels; at 5001 both are reduced. Lists of up to 1000 skip
  // the count.
  if (n > 1000) {
    int visibles = 0;
    for (int i = 0; i < n && visibles <= 5000; ++i)
      if (Balizas.Existe(i) && Elem(i).Es_Visible(dc)) ++visibles;
    if (visibles > 100) etiquetas = false;
    if (visibles > 5000) completas = false;
  }
  for (int i = 0; i < n; ++i)
    if (Balizas.Existe(i)) Elem(i).Pinta_Baliza(dc, etiquetas, etiquetas, 0, completas);
}
