// The batch conversion of maps to ECW or RMAP under one waiting window, and
// the question for the ECW compression ratio that every ECW-writing command
// of the viewer asks. Unreadable maps are skipped; the first failed write
// stops the batch and the maps converted before it stay converted.
#include <charconv>
#include <string>

#include "Config_gps.h"
#include "Idioma_gps.h"
#include "Monitor_proc.h"
#include "Plat_dialogs.h"
#include "Proceso_lento.h"
#include "Visor_senderix.h"

namespace {

struct TDatosGuardarTodosECW {
  const Vector<TStringNomFitx>* Ficheros;
  double Compresion;
  DString Formato;
};

bool Tarea_Guardar_Todos(void* dato, DString& error, TMonitorProc* monitor) {
  auto* d = static_cast<TDatosGuardarTodosECW*>(dato);
  const Vector<TStringNomFitx>& lista = *d->Ficheros;
  for (int i = lista.Primer_Indice(); i < lista.Primer_Indice() + lista.Num_Elems(); ++i) {
    const TStringNomFitx& fichero = lista.Elem_Const(i);
    TMapa mapa(nullptr);
    DString e;
    if (!mapa.Abre(fichero.Texto(), e, monitor)) continue;
    if (monitor) {
      DString t("Loading map ");
      t.Anade(fichero.Nombre());
      monitor->Pon_Texto(t.Texto());
    }
    bool falta = false;
    if (!mapa.Carga(0, e, falta, false, monitor) || !mapa.Imagen) continue;
    if (d->Formato == "ECW") {
      TStringNomFitx salida = fichero;
      salida.Cambia_Extension("ECW");
      if (monitor) {
        DString t("Saving ECW: ");
        t.Anade(salida.Nombre());
        monitor->Pon_Texto(t.Texto());
      }
      bool calibrado = false;
      if (!mapa.Guarda_ECW_Calibrado(salida.Texto(), d->Compresion, calibrado, error, monitor)) return false;
      if (!calibrado) {
        mapa.Fichero_Imagen = salida;
        salida.Cambia_Extension("IMP");
        if (!mapa.Gravate_Como(salida.Texto(), error, monitor)) return false;
      }
    } else if (d->Formato == "RMAP") {
      TStringNomFitx salida = fichero;
      salida.Cambia_Extension("RMAP");
      if (monitor) monitor->Pon_Texto("");
      if (!mapa.Gravate_Como(salida.Texto(), error, monitor)) return false;
    }
  }
  return true;
}

}  // namespace

double TDatos_Senderix::Pide_Compresion_ECW() {
  const double actual = config ? double(config->ECW_Compresion.Valor()) : 30.0;
  std::string valor = std::to_string(static_cast<long long>(actual));
  if (!plat::Input_Query(Idioma_DorodEDE.Texto(1), Idioma_Mapas.Texto(97), valor)) return -1.0;
  // Always a point as the decimal separator, whatever the locale.
  double ratio = 0.0;
  std::from_chars(valor.data(), valor.data() + valor.size(), ratio);
  if (config) config->ECW_Compresion.Set_Valor(float(ratio));
  return ratio;
}

bool TDatos_Senderix::Guarda_Todos_ECW(const Vector<TStringNomFitx>& ficheros, const char* formato) {
  TDatosGuardarTodosECW datos{&ficheros, 0.0, DString(formato ? formato : "")};
  datos.Formato.Mayusculas();
  if (datos.Formato == "ECW") {
    datos.Compresion = Pide_Compresion_ECW();
    if (datos.Compresion < 0) return false;
  }
  DString error;
  const bool ok = Ejecuta_Proceso_Lento(Tarea_Guardar_Todos, &datos, error, Idioma_Mapas.Texto(66),
                                        Idioma_DorodEDE.Texto(1));
  if (!ok) Mensaje(error.Texto(), Idioma_DorodEDE.Texto(1), plat::MB_ICONERROR);
  return ok;
}
