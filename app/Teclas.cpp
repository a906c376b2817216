/*
 * Finds the command bound to a key code, classifies keys by their number and converts between map
 * scale and zoom bar position. The two conversions are inverses over the bar's range.
 */
#include "Teclas.h"

#include <cmath>

#include "Config_gps.h"
#include "Vector_comandas.h"

namespace {

constexpr double kEscala_Min = 0.00001;
constexpr double kEscala_Max = 10.0;

}  // namespace

bool Comando_Tecla(int codigo, const TVectorComandas* teclas, int& id, std::string& texto) {
  id = -1;
  texto.clear();
  if (teclas)
    for (int i = 0; i < teclas->Num_Elems(); ++i) {
      if (!teclas->Existe(i)) continue;
      const TItemComanda& item = teclas->Elem_Const(i);
      if (item.Tecla != codigo) continue;
      id = item.Id;
      texto = item.Parametro.Texto();
      // A matching item with a negative id ends the search without trying the function keys.
      return id >= 0;
    }
  // Modifier bits push the code past VK_F12 (Ctrl+F1 is 0x4070), so only bare keys pass.
  if (codigo < VK_F1 || codigo > VK_F12 || !config) return false;
  TintConfig* f[] = {&config->F1, &config->F2, &config->F3, &config->F4,  &config->F5,  &config->F6,
                     &config->F7, &config->F8, &config->F9, &config->F10, &config->F11, &config->F12};
  id = f[codigo - VK_F1]->Valor();
  return id >= 0;
}

bool Tecla_Propia(int codigo) {
  const int k = codigo & ~Tecla_Shift;
  return (k >= 0x30 && k <= 0x39) || (k >= 0x41 && k <= 0x5A) || (k >= 0x60 && k <= 0x69) || k == VK_F1;
}

bool Tecla_Operador_Numerico(int codigo) {
  const int k = codigo & 0x1FFF;
  return k == 0x6A || k == 0x6B || k == 0x6D || k == 0x6E || k == 0x6F;
}

double Posicion_Barra_Zoom(double s) {
  if (s < 0.0000001) return 0;
  // Scale 0.01 lies 3 of the 6 decades up, giving 50.
  return 100.0 * (std::log(s) - std::log(kEscala_Min)) / (std::log(kEscala_Max) - std::log(kEscala_Min));
}

double Escala_Barra_Zoom(double p) {
  return std::exp(std::log(kEscala_Min) + (std::log(kEscala_Max) - std::log(kEscala_Min)) * p * 0.01);
}
