// The landscape's triangulation run: its lines through crossings, altitudes,
// contours and triangles, with the fixed parameters of TParamTriangulacion.
#include <memory>

#include "Contornos.h"
#include "Idc_senderix.h"
#include "Idioma_gps.h"
#include "Intersecciones.h"
#include "Polilineas.h"
#include "Polilineas_3d.h"
#include "Proyeccion.h"
#include "Stopper_relieve.h"
#include "Tin.h"
#include "Triangulacion.h"

// Runs the stages on local sets and replaces the stored triangles only near the end, so an
// exception in an earlier stage leaves the previous triangles in place. Contornos, in contrast, is
// emptied before the contours are computed.
void Ttin::Triangula(IDCcoord& contexto) {
  const TProyeccion* proyeccion = contexto.Get_Proyeccion();
  if (Formato_Antiguo || !proyeccion) return;
  const TParamTriangulacion params;
  const int limite = Lineas.Pol_Editada;
  Hay_Error = 0;
  Contornos.Errores.clear();
  TCjtoPolilineas3D polilineas;
  TCjtoTriangulos3D triangulos;
  try {
    for (int i = 0; i < Lineas.Num_Polilineas(); ++i) {
      if (!Lineas.Polilineas.Existe(i)) continue;
      auto p = std::make_unique<TPolilinea3Drel>();
      Lineas.Polilinea(i).A_Polilinea3D(*p, proyeccion->Proyeccion(), params.Distancia_Minima_Puntos);
      // The line being edited, if any, acts as the limit of the run; a negative index means there
      // is none.
      if (i == limite) p->Limite = true;
      polilineas.Anyade(p.release());
      Stopper_Relieve.Comprueba();
    }
    polilineas.Parte_Cerradas(&contexto);
    polilineas.Comprueba_Autocruces();
    TCjtoIntersecciones cruces(&polilineas);
    Calcula_Intersecciones(polilineas, cruces, &contexto, false, params.Tolerancia_Intersecciones);
    cruces.Comprueba_Distancia_Minima(params.Distancia_Minima_Intersecciones);
    polilineas.Inserta_Intersecciones(&contexto, params.Tolerancia_Insercion);
    polilineas.Simplifica(params.Espaciado_Simplificacion);
    // Checked a second time because inserting the crossings and simplifying have changed the lines
    // since the first check.
    polilineas.Comprueba_Autocruces();
    cruces.Alturas_Cruces_Rios();
    cruces.Alturas_Cruces_Mixtos();
    cruces.Alturas_Cruces_Aristas();
    cruces.Comprueba_Alturas();
    cruces.Interpola_Alturas_Polilineas();
    Contornos.Vacia();
    Calcula_Contornos(polilineas, cruces, Contornos, &contexto, limite >= 0);
    if (limite < 0) Contornos.Comprueba_Aislados();
    Contornos.Comprueba_Cruces();
    if (!Contornos.Errores.empty()) {
      DString texto(Idioma_Relieves.Texto(57));
      texto.Anade(Contornos.Error);
      // This is not a TErrorTriang, so the handler below does not see it: Hay_Error stays 0 and
      // the contour errors remain in Contornos.Errores.
      throw texto;
    }
    for (int j = 0; j < Contornos.Num(); ++j) {
      try {
        Contornos.Contorno(j).Pinta(contexto, j, TColorIG::TColorIG_RGB(40, 65, 123));
        triangulos.Triangula_Contorno(Contornos.Contorno(j), &contexto);
      } catch (...) {
        // Whatever was thrown, the regeneration stop included, the contour's index is recorded and
        // text 143 goes out in its place.
        Contornos.Errores.push_back(j);
        throw Idioma_Relieves.Texto(143);
      }
    }
    triangulos.Calcula_Normales();
    Con_Normales = 1;
    Triangulos.Vacia();
    Puntos.Vacia();
    for (int i = 0; i < triangulos.Num(); ++i) Anyade_Triangulo3D(triangulos.Triangulo(i), *proyeccion);
    Invalida_Indice();
    Marca_Modificado();
    Lineas_Modificadas = 0;
  } catch (const TErrorTriang& e) {
    Hay_Error = 1;
    TPuntoCoord c;
    // Pos_Error changes only if the position converts to degrees; the text is thrown on either
    // way.
    if (proyeccion->Proyeccion_a_Grados(vector3D(e.Posicion.x, e.Posicion.y, 0), c, -1)) Pos_Error = c;
    throw DString(e.Texto);
  }
}
