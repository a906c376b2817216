#pragma once
// Workspaces: which files were open and which part of the map was in view, kept
// as a small line-oriented text file (extension CJT or PRF) so that the state
// can be restored. The program's own last state is the workspace default.cjt.
// Workspaces in GPX, KML or KMZ form are documents and are not handled here.
#include "Dstring.h"
#include "Nom_fitx.h"
#include "Rect_coord.h"
#include "Vectorq.h"

class TElementoGPS;

// One map entry: the name, and a visible flag and a value that the file does
// not store.
class TFitxPerfil : public TStringNomFitx {
 public:
  TFitxPerfil() = default;
  explicit TFitxPerfil(const char* nombre) : TStringNomFitx(nombre) {}
  bool Visible = true;
  double Valor = 1.0;
};

class TPerfil {
 public:
  // The format version written; files of a higher version are refused.
  static constexpr int kVersion = 8;

  TPerfil();
  ~TPerfil();
  TPerfil(const TPerfil&) = delete;
  TPerfil& operator=(const TPerfil&) = delete;

  VectorP<TFitxPerfil> Mapas;
  TRectCoord Vista;  // the visible zone; Vista.Valido when both corners read
  bool Hay_Vista = false;
  VectorP<TStringNomFitx> Tracks;
  VectorP<TStringNomFitx> Balizas;
  VectorP<TStringNomFitx> Relieves;
  VectorP<TStringNomFitx> Rutas;
  TStringNomFitx Reservado1, Reservado2;  // never filled; kept as two lines
  TStringNomFitx Fichero_Extra;           // one more file to open
  VectorP<TElementoGPS> Elementos;         // not part of the file
  Vector<TStringNomFitx> Fotos;            // photo folders
  TStringNomFitx Libro;                    // the flight logbook

  // By extension, without regard to case: CJT or PRF in this text form; GPX
  // writes nothing and answers false with no text; anything else answers false
  // with "Unknown file format: " and the name. Entries of files that are gone
  // are dropped first.
  static bool Graba(TPerfil& perfil, const char* fichero, DString& error);
  // As Graba; TXT is also refused without a text.
  static bool Lee(TPerfil& perfil, const char* fichero, DString& error);

  // The text form, written through a safe save. False with language text 51
  // (the file name) when the file cannot be created.
  static bool Graba_CJT(TPerfil& perfil, const char* fichero, DString& error);
  // Reads every version 1 to 8; false with language text 50 when the file
  // cannot be opened and text 49 for a version above 8. A corner that is not a
  // valid UTM position leaves the view unset; the rest is still read. Lists
  // stop at the end of the file whatever their count line says.
  static bool Lee_CJT(TPerfil& perfil, const char* fichero, DString& error);

  // Drops the entries of files that do not exist; maps named by an address
  // ("http://", "ecwp://") stay. Photos, the names and the logbook stay.
  static void Limpia(TPerfil& perfil);
};
