/*
 * Checks window lookup by key, message posting from another thread, the busy cursor's nesting
 * depth and the loading of two layered-window functions. The window list, the cursor depth and the
 * offered functions outlive a single object, so the tests count from a starting value, check that
 * the depth is back at zero, or depend on the order of their steps.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Plat_dialogs.h"
#include "Plat_messages.h"
#include "Ventanas.h"

namespace {

struct Anota : plat::Receiver {
  std::vector<std::pair<uint32_t, int64_t>> recibidos;
  void Receive(plat::Message& m) override { recibidos.emplace_back(m.number, m.lparam); }
};

TEST(ListaVentanas, WindowsListThemselvesAndAreFoundByKey) {
  // Counts are compared with this starting value, so windows already listed do not matter.
  int base = Num_Ventanas_Programa();
  int k1 = 0, k2 = 0, k3 = 0;
  auto* a = new TWindowQOR(&k1, 0);
  auto* b = new TWindowQOR(&k2, 0);
  TWindowQOR c(&k1, 0);  // a second window with the same key
  EXPECT_EQ(Num_Ventanas_Programa(), base + 3);
  // With a duplicate key the window listed first is found; c turns up only once a is deleted.
  EXPECT_EQ(Busca_Ventana(&k1), a);
  EXPECT_EQ(Busca_Ventana(&k2), b);
  EXPECT_EQ(Busca_Ventana(&k3), nullptr);
  EXPECT_EQ(a->Numero, 0);
  delete a;
  EXPECT_EQ(Busca_Ventana(&k1), &c);
  delete b;
  EXPECT_EQ(Busca_Ventana(&k2), nullptr);
  EXPECT_EQ(Num_Ventanas_Programa(), base + 1);
}

TEST(ListaVentanas, PostsFromAnyThreadAndDoesNotPileUp) {
  Anota r;
  plat::Handle h = plat::Register_Receiver(&r);
  int clave = 0;
  TWindowQOR v(&clave, h);
  std::thread t([&] {
    EXPECT_TRUE(v.Envia(0x0401, 0, 11));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(v.Envia_Si_No_Pendiente(0x0402, 0, i));
  });
  // Joining before the pump keeps the first 0x0402 pending during all five posts. Each call
  // returns true, yet only the one with i = 0 is delivered.
  t.join();
  plat::Pump_Messages();
  ASSERT_EQ(r.recibidos.size(), 2u);
  EXPECT_EQ(r.recibidos[0], (std::pair<uint32_t, int64_t>(0x0401, 11)));
  EXPECT_EQ(r.recibidos[1], (std::pair<uint32_t, int64_t>(0x0402, 0)));
  plat::Unregister_Receiver(h);
  EXPECT_FALSE(v.Envia(0x0401));  // the receiver is gone
}

TEST(RelojTierra, ShowsAndRestoresOnce) {
  ASSERT_EQ(plat::Busy_Cursor_Depth(), 0);
  {
    TRelojTierra sin(false);
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 0);
  }
  EXPECT_EQ(plat::Busy_Cursor_Depth(), 0);
  {
    TRelojTierra r(true);
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 1);
    r.Activa();  // already shown: no second level
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 1);
    TRelojTierra otro(true);
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 2);
    r.Restaura();
    r.Restaura();  // a second restore leaves the other holder's cursor alone
    EXPECT_EQ(plat::Busy_Cursor_Depth(), 1);
  }
  EXPECT_EQ(plat::Busy_Cursor_Depth(), 0);
}

bool Capa(void*, uint32_t, uint8_t, uint32_t) { return true; }

TEST(WinExFunc, LoadingFailsForGoodWithoutTheInterfaceFunctions) {
  TWinExFunc pronto;
  EXPECT_FALSE(pronto.Carga());
  EXPECT_TRUE(pronto.Fallido());
  // The functions must be offered after pronto has failed, otherwise its first load would not
  // fail. The second may be null and loading still succeeds.
  TWinExFunc::Ofrece_Funciones(Capa, nullptr);
  EXPECT_FALSE(pronto.Carga());  // failure is final
  TWinExFunc tarde;
  EXPECT_TRUE(tarde.Carga());
  EXPECT_TRUE(tarde.Carga());
  EXPECT_EQ(tarde.SetLayeredWindowAttributes, &Capa);
  EXPECT_EQ(tarde.UpdateLayeredWindow, nullptr);
}

}  // namespace
