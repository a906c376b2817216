#pragma once
// What start-up installed in this folder's hooks, for the program's check of
// its start-up wiring.
namespace vol_gps {
// Whether Pon_Verificador_Firma installed an IGC signature check.
bool Hay_Verificador_Firma();
}  // namespace vol_gps
