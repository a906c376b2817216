#pragma once
// The program's language file (data/idioma.def) and its sections. The section
// named [X] in the file is the object Idioma_X here; code looks its texts up as
// Idioma_X.Texto(n) with a literal n, so that a test can find every lookup and
// check that the shipped file holds it.
//
// Sections are registered, and so read from the file, in the program's fixed
// order, which also gives their letters (A for the first): the language list,
// Windows, Printer, Macros, DorodEDE, Competicion, Opciones, Menu, Vuelos,
// Rutas, Mapas, Balizas, Comunicaciones, Relieves, Race, OLC, TrailHub,
// MovingMap, Graphs, VetraPocketComm, Layers, 3D, Fotos, Video. Those up to
// 3D exist so far; a later one comes with every one before it (empty
// ones with "numero=0" in the file), registered here and in the file in order.
#include "Fichero_idioma.h"

// The program's general texts.
class TIdiomaGPS : public TIdiomaSeccion {
 public:
  TIdiomaGPS() : TIdiomaSeccion("DorodEDE", 'E') {}
};

// Texts of maps and projections.
class TIdiomaMapas : public TIdiomaSeccion {
 public:
  TIdiomaMapas() : TIdiomaSeccion("Mapas", 'K') {}
};

class TIdiomaDefGPS : public TIdiomaDef {
 public:
  TIdiomaDefGPS() : TIdiomaDef("idioma.def") {}
  // Stores language and variant, registers the sections in their fixed order
  // and loads (new lines allowed).
  bool Pon_Idioma(int idioma, DString& error, int variante = 0) override;
};

extern TIdiomaWindows Idioma_Windows;
extern TIdiomaPrinter Idioma_Printer;
extern TIdiomaSeccion Idioma_Macros;
extern TIdiomaGPS Idioma_DorodEDE;
extern TIdiomaSeccion Idioma_Competicion;
extern TIdiomaSeccion Idioma_Opciones;
extern TIdiomaSeccion Idioma_Menu;
extern TIdiomaSeccion Idioma_Vuelos;
extern TIdiomaSeccion Idioma_Rutas;
extern TIdiomaMapas Idioma_Mapas;
extern TIdiomaSeccion Idioma_Balizas;
extern TIdiomaSeccion Idioma_Comunicaciones;
extern TIdiomaSeccion Idioma_Relieves;
extern TIdiomaSeccion Idioma_Race;
extern TIdiomaSeccion Idioma_OLC;
extern TIdiomaSeccion Idioma_TrailHub;
extern TIdiomaSeccion Idioma_MovingMap;
extern TIdiomaSeccion Idioma_Graphs;
extern TIdiomaSeccion Idioma_VetraPocketComm;
extern TIdiomaSeccion Idioma_Layers;
extern TIdiomaSeccion Idioma_3D;
// The program's one language file object; nothing is read until Pon_Idioma.
extern TIdiomaDefGPS Idioma_Def_GPS;
