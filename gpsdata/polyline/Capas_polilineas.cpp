#include "Capas_polilineas.h"

#include "Binario_le.h"
#include "Idioma_gps.h"

using namespace binario_le;

// ---------------------------------------------------------------- layer

TCapaPolilineas::TCapaPolilineas(TElementoGPS* padre, bool fija) : TElementoGPS(TIPO_ELEM_CAPA, padre), Fija(fija) {
  // A new layer draws solid one-pixel lines without fill.
  Atributos.Ancho_Pixels = 1;
  Atributos.Ancho_Metros = 0;
  Atributos.Estilo_Linea = 0;
}

TCapaPolilineas::~TCapaPolilineas() = default;

void TCapaPolilineas::Nombre(DString& texto) { texto = Nombre_Capa; }

void TCapaPolilineas::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  if (Subcapas) Subcapas->Lista_Hijos(lista);
}

bool TCapaPolilineas::Visible_En_Escala(double m) const {
  if (!Tiene_Flag(FLAG_ELEM_VISIBLE)) return false;
  if (Zoom_Superior > 0 && Zoom_Superior < m) return false;
  if (Zoom_Inferior > 0 && m < Zoom_Inferior) return false;
  const TElementoGPS* conjunto = Padre();
  const TElementoGPS* arriba = conjunto ? conjunto->Padre() : nullptr;
  if (arriba && arriba->Tipo == TIPO_ELEM_CAPA) return static_cast<const TCapaPolilineas*>(arriba)->Visible_En_Escala(m);
  return true;
}

bool TCapaPolilineas::Graba_Binario(TFicheroQOR& f, int v) const {
  const TAttrLines& a = Atributos;
  bool ok = Graba_I32(f, Id) && Graba_U32(f, a.Color_Linea) && Graba_U32(f, a.Color_Relleno) &&
            Graba_U8(f, Tiene_Flag(FLAG_ELEM_VISIBLE) ? 1 : 0) && Graba_F64(f, Zoom_Superior);
  if (v > 1) ok = ok && Graba_Txt(f, Nombre_Capa.Texto());
  if (v > 2) ok = ok && Graba_F64(f, a.Opacidad);
  if (v > 3) ok = ok && Graba_U8(f, uint8_t(a.Estilo_Relleno));
  if (v > 4) ok = ok && Graba_U8(f, uint8_t(a.Ancho_Pixels)) && Graba_F64(f, a.Ancho_Metros);
  if (v > 5) ok = ok && Graba_I16(f, a.Estilo_Linea);
  if (v > 6) ok = ok && Graba_F64(f, Zoom_Inferior) && Graba_Txt(f, Fichero_Simbolo.Texto());
  if (v > 7) ok = ok && Graba_U8(f, Rutable);
  if (v > 8) ok = ok && Graba_F32(f, Velocidad);
  if (v > 10) ok = ok && Graba_I32(f, Tipo_Global);
  if (v > 11) {
    ok = ok && Graba_U8(f, Subcapas ? 1 : 0);
    if (Subcapas) ok = ok && Subcapas->Graba_Capas_Binario(f);
  }
  return ok;
}

bool TCapaPolilineas::Lee_Binario(TFicheroQOR& f, int v, DString& error) {
  Lector l{f, error, "layer"};
  TAttrLines& a = Atributos;
  Id = l.I32("id");
  a.Color_Linea = l.U32("line colour");
  a.Color_Relleno = l.U32("fill colour");
  Pon_Flag(FLAG_ELEM_VISIBLE, l.U8("visible flag") != 0);
  Zoom_Superior = l.F64("upper zoom limit");
  if (v > 1) l.Txt(Nombre_Capa, "name");
  if (v > 2) a.Opacidad = float(l.F64("opacity"));
  if (v > 3) a.Estilo_Relleno = int8_t(l.U8("fill style"));
  if (v > 4) {
    a.Ancho_Pixels = l.U8("width");
    a.Ancho_Metros = float(l.F64("width in metres"));
  }
  if (v > 5) a.Estilo_Linea = l.I16("pen style");
  if (v > 6) {
    Zoom_Inferior = l.F64("lower zoom limit");
    l.Txt(Fichero_Simbolo, "symbol");
  }
  if (v > 7) Rutable = l.U8("routing flag");
  if (v > 8) Velocidad = l.F32("speed");
  if (v > 10) Tipo_Global = l.I32("global type");
  if (v > 11 && l.U8("sub-layer flag") != 0) {
    if (!l.ok) return false;
    Subcapas = std::make_unique<TCapasPolilineas>(this, 0, false);
    return Subcapas->Lee_Capas_Binario(f, error);
  }
  return l.ok;
}

// ---------------------------------------------------------------- set of layers

TCapasPolilineas::TCapasPolilineas(TElementoGPS* padre, int tipo, bool fija)
    : TElementoGPS(TIPO_ELEM_CAPAS, padre), Capas(50, 50, true), Tipo_Capas(tipo), Fija(fija) {}

TCapasPolilineas::~TCapasPolilineas() = default;

void TCapasPolilineas::Vacia() { Capas.Vacia(); }

void TCapasPolilineas::Lista_Hijos(VectorP<TElementoGPS>& lista) {
  for (int i = 0; i < Num_Capas(); ++i) lista.Inserta(&Capa(i));
}

int TCapasPolilineas::Opciones_Campo(int, VectorP<TValCampo>& opciones) {
  for (int i = 0; i < Num_Capas(); ++i) {
    auto* v = new TValCampo;
    v->Pon_Valor(Capa(i).Id);
    Capa(i).Nombre(v->Texto);
    v->Data = &Capa(i);
    opciones.Inserta(v);
  }
  return 1;
}

TCapaPolilineas* TCapasPolilineas::Busca_Capa(int id) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Id == id) return &c;
    if (c.Subcapas)
      if (TCapaPolilineas* s = c.Subcapas->Busca_Capa(id)) return s;
  }
  return nullptr;
}

int TCapasPolilineas::Id_Capa_Activa() {
  for (int i = 0; i < Num_Capas(); ++i)
    if (Capa(i).Activa) return Capa(i).Id;
  return Num_Capas() > 0 ? Capa(0).Id : 0;
}

void TCapasPolilineas::Activa_Capa(TCapaPolilineas* capa) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    c.Activa = &c == capa ? 1 : 0;
    if (c.Activa) c.Pon_Flag(FLAG_ELEM_VISIBLE, true);
  }
}

int TCapasPolilineas::Id_Capa_Por_Nombre(const char* nombre) {
  for (int i = 0; i < Num_Capas(); ++i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Nombre_Capa == (nombre ? nombre : "")) return c.Id;
    if (c.Subcapas)
      if (int id = c.Subcapas->Id_Capa_Por_Nombre(nombre)) return id;
  }
  return 0;
}

int TCapasPolilineas::Id_Capa_Libre() {
  for (int id = 20000;; ++id) {
    bool usado = false;
    for (int i = 0; i < Num_Capas() && !usado; ++i) usado = Capa(i).Id == id;
    if (!usado) return id;
  }
}

TCapaPolilineas* TCapasPolilineas::Anyade_Capa(int id, bool visible, double zoom_superior,
                                               const uint32_t* color_linea, const uint32_t* color_relleno,
                                               double opacidad) {
  auto* c = new TCapaPolilineas(this, false);
  c->Id = id;
  c->Pon_Flag(FLAG_ELEM_VISIBLE, visible);
  c->Zoom_Superior = zoom_superior;
  if (color_linea) c->Atributos.Color_Linea = *color_linea;
  if (color_relleno) c->Atributos.Color_Relleno = *color_relleno;
  c->Atributos.Opacidad = float(opacidad);
  c->Atributos.Estilo_Relleno = -1;
  Capas.Inserta(c);
  return c;
}

int TCapasPolilineas::Anyade_Capa_Nombre(const char* nombre, bool visible, double zoom_superior,
                                         const uint32_t* color_linea, const uint32_t* color_relleno,
                                         double opacidad, int id) {
  if (int existente = Id_Capa_Por_Nombre(nombre)) return existente;
  if (id < 0) id = Num_Capas() + 1;
  Anyade_Capa(id, visible, zoom_superior, color_linea, color_relleno, opacidad)->Nombre_Capa = nombre;
  return id;
}

bool TCapasPolilineas::Quita_Capa(TCapaPolilineas* capa) {
  for (int i = 0; i < Num_Capas(); ++i)
    if (&Capa(i) == capa) {
      Capas.Borra_Elem(i);
      return true;
    }
  return false;
}

void TCapasPolilineas::Quita_Capas_Vacias() {
  for (int i = Num_Capas() - 1; i >= 0; --i) {
    TCapaPolilineas& c = Capa(i);
    if (c.Subcapas) {
      c.Subcapas->Quita_Capas_Vacias();
      if (c.Subcapas->Num_Capas() == 0) c.Subcapas.reset();
    }
    if (!c.Subcapas && c.Usos == 0) Capas.Borra_Elem(i);
  }
}

bool TCapasPolilineas::Visible_Categoria(double m, int categoria, TAttrLines* atributos) {
  TCapaPolilineas* c = Busca_Capa(categoria);
  if (c == nullptr) return true;
  if (atributos) *atributos = c->Atributos;
  return c->Visible_En_Escala(m);
}

bool TCapasPolilineas::Graba_Capas_Binario(TFicheroQOR& f) const {
  const int n = Capas.Num_Elems();
  bool ok = Graba_I32(f, Version_Binario) && Graba_I32(f, n);
  for (int i = 0; i < n && ok; ++i) ok = Capas.Elem_Const(i).Graba_Binario(f, Version_Binario);
  return ok && Graba_I32(f, const_cast<TCapasPolilineas*>(this)->Id_Capa_Activa());
}

bool TCapasPolilineas::Lee_Capas_Binario(TFicheroQOR& f, DString& error) {
  Lector l{f, error, "layers"};
  const int32_t v = l.I32("version");
  if (!l.ok) return false;
  if (v >= 13) {
    error = " _c1 ";
    error.Anade_Texto(Idioma_DorodEDE.Texto(49));
    return false;
  }
  const int32_t n = l.I32("count");
  if (!l.ok) return false;
  Vacia();
  if (n < 0 || n > 100000) {
    error = "";
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto capa = std::make_unique<TCapaPolilineas>(this, Fija != 0);
    if (!capa->Lee_Binario(f, v, error)) return false;
    Capas.Inserta(capa.release());
  }
  if (v > 9) {
    const int32_t activa = l.I32("active id");
    if (!l.ok) return false;
    if (TCapaPolilineas* c = Busca_Capa(activa)) Activa_Capa(c);
  }
  return true;
}
