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
// MovingMap, Graphs, VetraPocketComm, Layers, 3D, Fotos, Video; the file
// holds them in the same order (empty ones with "numero=0").
//
// After every load, line 1 of DorodEDE is the product caption, and a brand
// text beginning with "Senderix" replaces "Senderix" in every text. Editions 1
// and 4 speak of tracks: their variant is 1 and %VUELO% / %VUELOS% read
// "track" / "tracks".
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

class TIdiomaFotos : public TIdiomaSeccion {
 public:
  TIdiomaFotos() : TIdiomaSeccion("Fotos", 'W') {}
};

class TIdiomaVideo : public TIdiomaSeccion {
 public:
  TIdiomaVideo() : TIdiomaSeccion("Video", 'X') {}
};

class TIdiomaDefGPS : public TIdiomaDef {
 public:
  TIdiomaDefGPS() : TIdiomaDef("idioma.def") {}
  // Stores the language and the edition's wording (the variant given is
  // replaced by it), registers the sections in their fixed order and loads
  // (new lines allowed).
  bool Pon_Idioma(int idioma, DString& error, int variante = 0) override;
  void Ajusta_Macros(TMacrosIdiomaDef& macros) override;
  void Despues_Lectura(bool ok) override;

  // The edition's wording: 1 for editions 1 and 4, else 0.
  static int Variante_Edicion(int edicion);
  // The brand and edition the loads apply (the build's, unless a test sets others).
  void Pon_Marca(const char* marca) { marca_.Asigna_Texto(marca); }
  void Pon_Edicion(int edicion) { edicion_ = edicion; }
  // Replaces "Senderix" in every line of every registered section by the brand
  // text, when the brand begins with "Senderix".
  void Aplica_Marca(const char* marca);

 private:
  DString marca_;
  int edicion_ = -1;  // the build's
};

// Line 20 of DorodEDE as the last successful load left it.
DString Caption_Linea_20();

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
extern TIdiomaFotos Idioma_Fotos;
extern TIdiomaVideo Idioma_Video;
// The program's one language file object; nothing is read until Pon_Idioma.
extern TIdiomaDefGPS Idioma_Def_GPS;
