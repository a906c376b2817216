#pragma once
// What start-up installed in this folder's hooks, for the program's check of
// its start-up wiring.

// Whether TShapesDBFParser::Pon_Escritor_Icono installed an icon writer.
bool Hay_Escritor_Icono_Shapes();
