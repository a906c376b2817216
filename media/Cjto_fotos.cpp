/*
 * Places photos on the map by the GPS position in their Exif tags, and holds them in a tree:
 * TCjtoFotos keeps folders, TFotos keeps photos and subfolders, and TFoto is one picture. Opening
 * a folder or a list file makes a TFoto per picture, which reads its tags, position and preview.
 * Drawing, searching, limits and datum changes enter at the top and are passed down the tree.
 * Pinta stores the half size of the thumbnail it draws, and Busca_Foto uses it to find the photo
 * under the mouse, so painting has to come first. Moving a photo changes only memory until
 * Gravate_Como writes the tags.
 */
#include "Cjto_fotos.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Avisos.h"
#include "Baliza.h"
#include "Cache_bmp.h"
#include "Campos.h"
#include "Config_gps.h"
#include "Dibujo_gps.h"
#include "Fichero_idioma.h"
#include "Fichero_qor.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Jpeg_png_ig.h"
#include "Plat_folders.h"
#include "Rect_coord.h"
#include "Vector_comandas.h"
#include "Vista_previa_foto.h"

namespace {

constexpr int kAlto_Vista_Previa = 120;

// Thumbnails are the choice when there is no configuration. Drawing and mouse search both ask
// here, so the area that reacts matches what is painted.
bool Pinta_Miniaturas() { return !config || config->Pinta_thumbnail.Valor(); }

// The file name without folder and extension under a rectangle.
void Escribe_Nombre(IDC_Senderix& dc, const TStringNomFitx& fichero, int x, int y) {
  if (!config || !config->Pinta_Nom_Fotos.Valor()) return;
  LOGFONT fuente;
  config->Fuente_Balizas.Get_Fuente(fuente);
  // The letter height follows the scale factor of the drawing context, so names grow with the rest
  // of the picture.
  fuente.lfHeight *= dc.factor;
  dibujo_gps::Selecciona_Fuente(dc, fuente, false);
  dc.Set_Color_Texto(TColorIG(uint32_t(config->Color_Balizas.Valor())));
  dc.Set_Modo_Fondo(TRANSPARENT);
  dc.Set_Alineacion_Texto(TA_CENTER | TA_TOP);
  dc.Escribe_Texto(x, y, fichero.Nombre_Sin_Extension().Texto());
}

}  // namespace

// --------------------------------------------------------------------- TFoto

TFoto::TFoto(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_FOTO, padre) {
  // A text from the language file stands in as the name until Abre sets the real one.
  Fichero.Asigna(Idioma_Fotos.Texto(27));
}

TFoto::~TFoto() = default;

// Takes over the name and the position only; the tags and the preview of the source are not
// copied.
void TFoto::Copia_Datos(const TFoto& origen) {
  Fichero = origen.Fichero;
  Posicion = origen.Posicion;
}

// Shrinks the width in steps of 1/1.1 until it fits the limit, 64 for mode 2 and 32 for mode 3;
// other modes keep the full size. A preview of 160 x 120 in mode 2 goes 160, 145, 131 and so on to
// 65 and 59, and the height becomes 120 * 59 / 160 = 44. Truncation makes the width fall at each
// step, so the loop ends.
void TFoto::Tamano_Miniatura(int ancho, int alto, int modo, int& w, int& h) {
  w = ancho;
  const int limite = modo == 2 ? 64 : modo == 3 ? 32 : 0;
  if (limite > 0)
    while (w > limite) w = int(std::trunc(w * 0.9090909090909091));
  // A width of zero gives a height of zero instead of a division by zero.
  h = w > 0 ? int(std::trunc(alto / (double(ancho) / double(w)))) : 0;
}

// Prefers the small picture stored in the tags, which spares decoding the whole photo. If that is
// absent or unreadable, the photo itself is reduced. Only the second way writes to error, because
// a bad embedded picture is not yet a failure.
bool TFoto::Carga_Vista_Previa(DString& error) {
  Vista_Previa.Libera();
  std::vector<uint8_t> miniatura;
  DString e;
  if (Exif.Lee_Miniatura(miniatura) && Lee_JPEG_Memoria(miniatura.data(), miniatura.size(), Vista_Previa, e) &&
      Vista_Previa.Ancho() > 0)
    return true;
  Vista_Previa.Libera();
  return Reduce_JPEG(Fichero.Texto(), kAlto_Vista_Previa, Vista_Previa, error);
}

// Succeeds only if both the tags and a preview can be read. A photo without a GPS position still
// opens; it is just not drawn on the map.
bool TFoto::Abre(const char* nombre, DString& error, TMonitorProc*) {
  try {
    Fichero.Asigna(nombre ? nombre : "");
    if (!Exif.Lee(Fichero.Texto(), error)) return false;
    DString sin_gps;
    Posicion = TPuntoCoord();
    // The message in sin_gps is dropped on purpose, and the position is reset in case the failed
    // read left part of one behind.
    if (!Exif.Lee_Posicion(Posicion, sin_gps)) Posicion = TPuntoCoord();
    if (!Carga_Vista_Previa(error)) return false;
    Desmarca_Modificado();
    return true;
  } catch (...) {
    // An exception ends as a plain false, possibly with an empty error, so callers should not
    // count on a text.
    return false;
  }
}

// Writes the position into the tags of the named file. Under the photo's own name the file is
// updated in place; under another name the photo is copied first and the tags go into the copy.
bool TFoto::Gravate_Como(const char* nombre, DString& error, TMonitorProc*) {
  if (!nombre || !*nombre) return false;
  // An undefined position is no place: the GPS tags are left as they are.
  if (Tiene_Posicion()) Exif.Pon_Posicion(Posicion);
  const bool propio = Fichero.Igual(nombre);
  if (!propio) {
    std::error_code ec;
    // With copy_options::none an existing target is an error, so saving under another name does
    // not overwrite a file.
    if (!std::filesystem::copy_file(Fichero.Texto(), nombre, std::filesystem::copy_options::none, ec) || ec) {
      error.Asigna_Texto("Error saving file");
      return false;
    }
  }
  const TStringNomFitx original = Fichero;
  const bool ok = Exif.Graba(nombre, error);
  // The tags still describe the photo's own file.
  Exif.Fichero = original;
  // Saving a copy leaves the photo marked as modified, because its own file does not yet hold the
  // new position.
  if (ok && propio) Desmarca_Modificado();
  return ok;
}

// Bit 1 of flags draws a red mark and bit 2 a blue one around a thumbnail. Without thumbnails a
// symbol is drawn over a red disc for either bit, and bit 1 adds black rings.
void TFoto::Pinta(IDC_Senderix& dc, int flags, int) {
  TPointIG p;
  if (!Tiene_Posicion() || !dc.Coord_a_Pixel(Posicion, p)) return;
  if (Pinta_Miniaturas()) {
    // Without a usable preview nothing is drawn, not even the symbol or the name.
    if (Vista_Previa.Ancho() <= 5) return;
    int w = 0, h = 0;
    Tamano_Miniatura(Vista_Previa.Ancho(), Vista_Previa.Alto(), config ? config->Thumbnail.Valor() : 0, w, h);
    // Centred on the position. The right and bottom edges are counted from the left and top ones,
    // so an odd size loses no pixel: a width of 59 runs from p.x - 29 to p.x + 30.
    const TRectIG r(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
    dc.Set_Modo_Stretch(COLORONCOLOR);
    dc.Pinta_Dib(r, TRectIG(0, 0, Vista_Previa.Ancho(), Vista_Previa.Alto()), Vista_Previa);
    dc.Set_Pluma(TColorIG::Negro(), 2);
    dc.Pinta_Marco_Rect(r);
    // TFotos::Busca_Foto compares the mouse distance with these halves, so they must follow the
    // size actually drawn.
    Medio_Ancho = w / 2;
    Medio_Alto = h / 2;
    Escribe_Nombre(dc, Fichero, p.x, r.bottom);
    // Three pixels outside the picture, so the selection frame does not cover the black one. With
    // both bits set, blue is drawn last on the same rectangle and covers the red.
    const TRectIG marco(r.left - 3, r.top - 3, r.right + 3, r.bottom + 3);
    if (flags & 1) {
      dc.Set_Pluma(TColorIG::Rojo(), 3);
      dc.Pinta_Marco_Rect(marco);
    }
    if (flags & 2) {
      dc.Set_Pluma(TColorIG::Azul(), 3);
      dc.Pinta_Marco_Rect(marco);
    }
    return;
  }
  if (flags & 3) {
    dc.Set_Pluma(TColorIG::Rojo(), 1);
    dc.Set_Brocha(TColorIG::Rojo());
    dc.Pinta_Circulo(p, 12);
  }
  if (flags & 1) {
    dc.Set_Pluma(TColorIG::Negro(), 1);
    for (int radio : {12, 10, 8}) dc.Pinta_Circunferencia(p, radio);
  }
  const std::string simbolo = plat::Program_Folder() + "/symbols/internal/foto.bmp";
  if (TDibIGyMask* b = Cache_Simbolos.Busca_o_Carga(simbolo.c_str())) {
    b->Pinta_En(dc, p);
    Escribe_Nombre(dc, Fichero, p.x, p.y + b->Alto() / 2);
  }
}

// A photo without a position leaves rect alone and says so with false, so it cannot stretch the
// limits to a meaningless place.
bool TFoto::Anyade_Limites(TRectCoord& rect) {
  if (!Tiene_Posicion()) return false;
  rect.Anyade_Punto(Posicion);
  return true;
}

bool TFoto::Copia_En(int, TElementoGPS* destino) {
  auto* f = dynamic_cast<TFoto*>(destino);
  if (!f || destino->Tipo != TIPO_ELEM_FOTO) return false;
  f->Copia_Datos(*this);
  return true;
}

// Answers only for a drop, not for other ways of adding. Flights and waypoints are accepted, but
// Anyade_Elemento below takes in waypoints alone.
bool TFoto::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  return soltando && elem && (elem->Tipo == TIPO_ELEM_VUELO || elem->Tipo == TIPO_ELEM_BALIZA);
}

// Marking the photo as modified is what brings it into Lista_Fotos_Modificadas; the file itself is
// not touched here.
void TFoto::Mueve_a(const TPuntoCoord& coord) {
  Posicion = coord;
  Marca_Modificado();
}

void TFoto::Punto_Pantalla(IDC_Senderix& dc, TPointIG& punto) {
  TPointIG p;
  if (!dc.Coord_a_Pixel(Posicion, p)) return;
  dc.Set_Pluma(TColorIG::Negro(), 1);
  dc.Pinta_Segmento(p, punto);
}

// Dropping a waypoint gives the photo its coordinates and uses the waypoint up. A return of 1
// means elem has been deleted and the caller must not use it again; with 0 it is untouched and
// still the caller's.
int TFoto::Anyade_Elemento(TElementoGPS* elem, int) {
  auto* b = dynamic_cast<TBaliza*>(elem);
  if (!b || elem->Tipo != TIPO_ELEM_BALIZA) return 0;
  Posicion = b->Coord;
  Marca_Modificado();
  // The altitude is rounded to hundredths: 123.4567 becomes 12345.67, then 12346, then 123.46.
  Posicion.Altitud = float(std::round(double(Posicion.Altitud) * 100.0) / 100.0);
  delete b;
  return 1;
}

bool TFoto::Crea_Menu_Contextual(TVectorComandas& m, int) {
  m.Anyade_Comanda(2350, true);
  for (int id : {151, 123, 581, 582}) m.Anyade_Comanda(id);
  return true;
}

// Offers three fixed fields and one for each tag the photo has. A tag field is registered under a
// key made from its number, such as "Exif::271", which Retorna_Val_Campo_Global takes apart again.
void TFoto::Retorna_Lista_Campos(TCampos& campos) {
  campos.Anyade_Campo(CAMPO_FOTO_NOMBRE);
  campos.Anyade_Campo(CAMPO_FOTO_COORDENADAS);
  campos.Anyade_Campo(CAMPO_FOTO_IMAGEN);
  for (const TTifTag* t : Exif.Tags) {
    if (!t) continue;
    const std::string clave = "Exif::" + std::to_string(t->Clave);
    campos.Anyade_Campo(Registra_Campo(clave.c_str(), t->Nombre(), 0));
  }
}

bool TFoto::Retorna_Val_Campo_Global(int id, TValCampo& valor, bool, bool) {
  switch (id) {
    case CAMPO_FOTO_NOMBRE:
      valor.Texto = Fichero.Nombre();
      return true;
    case CAMPO_FOTO_COORDENADAS:
      Posicion.Texto(valor.Texto, false);
      // Data points into this photo, here and for the image below, so it is valid only while the
      // photo exists and shows later changes to it.
      valor.Data = &Posicion;
      return true;
    case CAMPO_FOTO_IMAGEN:
      valor.Texto.Asigna_Texto("");
      valor.Data = &Vista_Previa;
      return true;
    default: break;
  }
  DString clave;
  if (!Clave_Campo_Registrado(id, clave) || std::strncmp(clave.Texto(), "Exif::", 6) != 0) return false;
  // Skips the six characters of "Exif::" and reads the tag number put there by
  // Retorna_Lista_Campos.
  const int k = std::atoi(clave.Texto() + 6);
  for (const TTifTag* t : Exif.Tags)
    if (t && t->Clave == k) {
      t->Texto_Valor(valor.Texto);
      break;
    }
  return false;
}

// -------------------------------------------------------------------- TFotos

TFotos::TFotos(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_FOTOS, padre) {
  Fichero.Asigna(Idioma_Fotos.Texto(27));
}

TFotos::~TFotos() = default;

void TFotos::Anyade_Foto(TFoto* foto) {
  foto->Asigna_Padre(this);
  Fotos.Inserta(foto);
}

// A folder of photos has no file of its own to write, so this only reports failure; photos are
// saved one by one through TFoto::Gravate_Como.
bool TFotos::Gravate(DString& error, TMonitorProc*) {
  error.Asigna_Texto("!!! TFotos::Gravate");
  return false;
}

// Opens either a list file with the extension FGRP or a folder, replacing what was held before. It
// succeeds when at least one photo was read, and photos that fail are left out and reported
// together.
bool TFotos::Abre(const char* nombre, DString& error, TMonitorProc* monitor) {
  Fichero.Asigna(nombre ? nombre : "");
  Fotos.Vacia();
  Subcarpetas.Vacia();
  DString ultimo_error;
  std::vector<std::string> fuera;  // the photos that did not read
  // Keeps a photo that opens and deletes one that does not. The last error that has a text is
  // remembered for the case where no photo is left.
  auto abre_foto = [&](const char* fichero) {
    auto* f = new TFoto(this);
    DString e;
    if (f->Abre(fichero, e, monitor)) {
      Fotos.Inserta(f);
    } else {
      if (!e.Es_Vacia()) ultimo_error = e;
      fuera.emplace_back(TStringNomFitx(fichero).Nombre().Texto());
      delete f;
    }
  };
  if (Fichero.Extension().Compara_Sin_Mayusculas("FGRP") == 0) {
    TFicheroQOR g;
    DString texto;
    if (!g.Abre(Fichero.Texto(), MODO_LEER | MODO_BINARIO) || !g.Lee_Todo(texto)) {
      error = Formatea_Idioma(Idioma_DorodEDE.Texto(50), Fichero.Texto());
      return false;
    }
    const std::string todo = texto.Texto();
    size_t i = 0;
    while (i < todo.size()) {
      // Cuts at either line character, so a CR LF pair yields an extra empty line, which the check
      // below skips.
      size_t j = todo.find_first_of("\r\n", i);
      if (j == std::string::npos) j = todo.size();
      const std::string linea = todo.substr(i, j - i);
      i = j + 1;
      // The key must be exactly "foto", in lower case and without spaces around it; other lines
      // are ignored without an error.
      const size_t igual = linea.find('=');
      if (linea.empty() || igual == std::string::npos || linea.compare(0, igual, "foto") != 0) continue;
      TStringNomFitx foto(linea.substr(igual + 1));
      if (foto.Es_Vacio()) continue;
      // Paths in the list may be relative and are resolved against the list file, so a list can
      // move together with its photos.
      foto.Hace_Absoluto(Fichero);
      abre_foto(foto.Texto());
    }
  } else {
    const std::string patron = std::string(Fichero.Texto()) + "/*.*";
    {
      TIteradorFitx it(patron.c_str());
      while (it.Siguiente()) {
        const DString n = it.Nombre.Nombre();
        if (it.Es_Directorio || std::strcmp(n.Texto(), ".") == 0 || std::strcmp(n.Texto(), "..") == 0) continue;
        // Case does not matter, but only the extension jpg is taken; a file ending in jpeg is
        // passed over.
        if (it.Nombre.Extension().Compara_Sin_Mayusculas("jpg") == 0) abre_foto(it.Nombre.Texto());
      }
    }
    // Subfolders are read only if this folder has a photo of its own, so a folder holding nothing
    // but subfolders does not open. The same rule applies at each level below, since the call is
    // recursive.
    if (Fotos.Num_Elems() > 0 && config && config->Abre_Subdirectorios_Fotos.Valor()) {
      TIteradorFitx it(patron.c_str());
      while (it.Siguiente()) {
        const DString n = it.Nombre.Nombre();
        if (!it.Es_Directorio || std::strcmp(n.Texto(), ".") == 0 || std::strcmp(n.Texto(), "..") == 0) continue;
        auto* sub = new TFotos(this);
        DString e;
        // A subfolder without readable photos is dropped silently; its error stays in the local e
        // and does not spoil the result of this folder.
        if (sub->Abre(it.Nombre.Texto(), e, monitor)) Subcarpetas.Inserta(sub);
        else delete sub;
      }
    }
  }
  if (Fotos.Num_Elems() > 0) {
    if (!fuera.empty()) {
      // Once per folder: the count and the first names.
      constexpr size_t kNombrados = 3;
      std::string nombres;
      // With five failures the text lists the first three names followed by ", ...", while the
      // count passed to the message stays five.
      for (size_t i = 0; i < fuera.size() && i < kNombrados; ++i) nombres += (i ? ", " : "") + fuera[i];
      if (fuera.size() > kNombrados) nombres += ", ...";
      Envia_Aviso(Aviso_Fotos_Fuera,
                  Formatea_Idioma(Idioma_Fotos.Texto(51), Fichero.Texto(), int(fuera.size()), nombres.c_str()).Texto(),
                  0);
    }
    Desmarca_Modificado();
    return true;
  }
  // The last photo's own error says more than the general text, which is used only when no photo
  // gave a reason.
  if (!ultimo_error.Es_Vacia()) error = ultimo_error;
  else error.Asigna_Texto(Idioma_Fotos.Texto(50));
  return false;
}

void TFotos::Pinta(IDC_Senderix& dc, int, int) {
  // Returning here hides the subfolders too, whatever their own visibility.
  if (!Es_Visible()) return;
  for (TFoto* f : Fotos)
    if (f) f->Pinta(dc, 0, 0);
  for (TFotos* s : Subcarpetas)
    if (s) s->Pinta(dc, 0, 0);
}

// Returns the first photo in list order under the point, trying its own photos before the
// subfolders. It does not test its own visibility, so callers check Es_Visible first, as done here
// for the subfolders.
TFoto* TFotos::Busca_Foto(IDC_Senderix& dc, const TPointIG& punto) {
  const bool miniaturas = Pinta_Miniaturas();
  for (TFoto* f : Fotos) {
    TPointIG p;
    if (!f || !f->Tiene_Posicion() || !dc.Coord_a_Pixel(f->Posicion, p)) continue;
    const int dx = std::abs(punto.x - p.x), dy = std::abs(punto.y - p.y);
    // With thumbnails the area is the size last painted; with symbols it is a fixed square
    // reaching 15 pixels to each side.
    if (miniaturas ? (dx < f->Medio_Ancho && dy < f->Medio_Alto) : (dx < 16 && dy < 16)) return f;
  }
  for (TFotos* s : Subcarpetas)
    if (s && s->Es_Visible())
      if (TFoto* f = s->Busca_Foto(dc, punto)) return f;
  return nullptr;
}

// Hidden folders are included, so a changed photo is still listed when it is not on the map.
void TFotos::Lista_Fotos_Modificadas(VectorP<TElementoGPS>& lista) {
  for (TFoto* f : Fotos)
    if (f && f->Esta_Modificado()) lista.Inserta(f);
  for (TFotos* s : Subcarpetas)
    if (s) s->Lista_Fotos_Modificadas(lista);
}

bool TFotos::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  // The call is made for each photo even once hay is true, because it also widens rect; stopping
  // early would leave photos outside the limits.
  for (TFoto* f : Fotos)
    if (f && f->Anyade_Limites(rect)) hay = true;
  for (TFotos* s : Subcarpetas)
    if (s && s->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TFotos::Copia_En(int, TElementoGPS* destino) {
  auto* d = dynamic_cast<TFotos*>(destino);
  if (!d || destino->Tipo != TIPO_ELEM_FOTOS) return false;
  // The destination loses its photos before the copies go in. Its subfolders and its name stay as
  // they were, as only the photos are copied.
  d->Fotos.Vacia();
  for (TFoto* f : Fotos) {
    if (!f) continue;
    auto* n = new TFoto(d);
    n->Copia_Datos(*f);
    d->Fotos.Inserta(n);
  }
  return true;
}

// Searches below this folder and does not count the folder itself; callers compare that pointer on
// their own.
bool TFotos::Contiene_Elemento(const TElementoGPS* elem) {
  for (const TFoto* f : Fotos)
    if (f && f == elem) return true;
  for (TFotos* s : Subcarpetas)
    if (s && (s == elem || s->Contiene_Elemento(elem))) return true;
  return false;
}

// Puts the folder's own name before its photos, then does the same for each subfolder in turn.
void TFotos::Lista_Ficheros(Vector<TStringNomFitx>& ficheros) {
  ficheros.Inserta(Fichero);
  for (TFoto* f : Fotos)
    if (f) ficheros.Inserta(f->Fichero);
  for (TFotos* s : Subcarpetas)
    if (s) s->Lista_Ficheros(ficheros);
}

// Derived from the photos at any depth rather than from a mark on the folder, so saving the last
// changed photo is enough to clear it.
bool TFotos::Esta_Modificado() {
  for (TFoto* f : Fotos)
    if (f && f->Esta_Modificado()) return true;
  for (TFotos* s : Subcarpetas)
    if (s && s->Esta_Modificado()) return true;
  return false;
}

bool TFotos::Acepta_Elemento(TElementoGPS* elem, bool soltando) {
  return soltando && elem && elem->Tipo == TIPO_ELEM_VUELO;
}

// Removes a photo or subfolder held directly, and otherwise passes the request down. Each removal
// returns at once, so a loop does not go on over a list that has just changed.
bool TFotos::Quita_Elemento(TElementoGPS* elem) {
  for (int i = Fotos.Num_Elems() - 1; i >= 0; --i) {
    // The list need not start at index 0 and may have gaps, hence the offset and the Existe test
    // before Elem is used.
    const int k = Fotos.Primer_Indice() + i;
    if (Fotos.Existe(k) && &Fotos.Elem(k) == elem) {
      Fotos.Quita_Elem(k);
      return true;
    }
  }
  for (int i = Subcarpetas.Num_Elems() - 1; i >= 0; --i) {
    const int k = Subcarpetas.Primer_Indice() + i;
    if (Subcarpetas.Existe(k) && &Subcarpetas.Elem(k) == elem) {
      Subcarpetas.Quita_Elem(k);
      return true;
    }
  }
  for (TFotos* s : Subcarpetas)
    if (s && s->Quita_Elemento(elem)) return true;
  return false;
}

// Gives the direct children only; a caller that wants the whole tree has to ask each subfolder in
// turn.
void TFotos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TFoto* f : Fotos)
    if (f) lista.Inserta(f);
  for (TFotos* s : Subcarpetas)
    if (s) lista.Inserta(s);
}

bool TFotos::Crea_Menu_Contextual(TVectorComandas& m, int) {
  m.Anyade_Comanda(2351);
  m.Anyade_Comanda(2302);
  return true;
}

void TFotos::Cambia_Datum(int de, int a) {
  for (TFoto* f : Fotos)
    if (f) f->Cambia_Datum(de, a);
  for (TFotos* s : Subcarpetas)
    if (s) s->Cambia_Datum(de, a);
}

// ---------------------------------------------------------------- TCjtoFotos

TCjtoFotos::TCjtoFotos(TElementoGPS* padre) : TElementoGPS(TIPO_ELEM_CJTO_FOTOS, padre) {
  Fichero.Asigna("Fotos");
}

TCjtoFotos::~TCjtoFotos() = default;

void TCjtoFotos::Anyade_Carpeta(TFotos* carpeta) {
  // The parent is set here, so a folder that came from elsewhere points to this collection once it
  // is in the list.
  carpeta->Asigna_Padre(this);
  Carpetas.Inserta(carpeta);
}

void TCjtoFotos::Lista_Fotos_Modificadas(VectorP<TElementoGPS>& lista) {
  for (TFotos* c : Carpetas)
    if (c) c->Lista_Fotos_Modificadas(lista);
}

// No visibility test is needed, since TFotos::Pinta makes its own; Busca_Foto below has to make it
// because the folder's search does not.
void TCjtoFotos::Pinta_Fotos(IDC_Senderix& dc) {
  for (TFotos* c : Carpetas)
    if (c) c->Pinta(dc, 0, 0);
}

TFoto* TCjtoFotos::Busca_Foto(IDC_Senderix& dc, const TPointIG& punto) {
  for (TFotos* c : Carpetas)
    if (c && c->Es_Visible())
      if (TFoto* f = c->Busca_Foto(dc, punto)) return f;
  return nullptr;
}

bool TCjtoFotos::Anyade_Limites(TRectCoord& rect) {
  bool hay = false;
  for (TFotos* c : Carpetas)
    if (c && c->Anyade_Limites(rect)) hay = true;
  return hay;
}

bool TCjtoFotos::Contiene_Elemento(const TElementoGPS* elem) {
  // Unlike the folders, the collection counts itself as contained.
  if (elem == this) return true;
  for (TFotos* c : Carpetas)
    if (c && (c == elem || c->Contiene_Elemento(elem))) return true;
  return false;
}

void TCjtoFotos::Cambia_Datum(int de, int a) {
  for (TFotos* c : Carpetas)
    if (c) c->Cambia_Datum(de, a);
}

void TCjtoFotos::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (TFotos* c : Carpetas)
    if (c) lista.Inserta(c);
}

// Takes in folders of photos only. With 1 the element now belongs to this tree; with 0 nothing has
// changed and it stays with the caller.
int TCjtoFotos::Anyade_Elemento(TElementoGPS* elem, int) {
  auto* c = dynamic_cast<TFotos*>(elem);
  if (!c || elem->Tipo != TIPO_ELEM_FOTOS) return 0;
  Anyade_Carpeta(c);
  return 1;
}

// Looks for elem among the folders, then among their direct subfolders, and then inside those
// subfolders. A photo held directly by a top folder gives false here, while one inside a subfolder
// is removed.
bool TCjtoFotos::Quita_Elemento(TElementoGPS* elem) {
  for (int i = Carpetas.Num_Elems() - 1; i >= 0; --i) {
    const int k = Carpetas.Primer_Indice() + i;
    if (Carpetas.Existe(k) && &Carpetas.Elem(k) == elem) {
      Carpetas.Quita_Elem(k);
      return true;
    }
  }
  // Photos lying directly in a folder are that folder's to take out.
  for (TFotos* c : Carpetas) {
    if (!c) continue;
    for (int i = c->Subcarpetas.Num_Elems() - 1; i >= 0; --i) {
      const int k = c->Subcarpetas.Primer_Indice() + i;
      if (c->Subcarpetas.Existe(k) && &c->Subcarpetas.Elem(k) == elem) {
        c->Subcarpetas.Quita_Elem(k);
        return true;
      }
    }
    for (TFotos* s : c->Subcarpetas)
      if (s && s->Quita_Elemento(elem)) return true;
  }
  return false;
}

bool TCjtoFotos::Crea_Menu_Contextual(TVectorComandas& m, int) {
  m.Anyade_Comanda(2301);
  return true;
}
