/*
 * Opens, closes and changes the speed of a device's serial port, along with optional auxiliary
 * input and output ports. The USB slot bypasses the serial steps, both when opening and when
 * changing speed. Closing also drops the auxiliary ports and the USB object.
 */
#include "Puerto_com.h"

#include <chrono>
#include <thread>

#include "Config_gps.h"
#include "Error_prot.h"

TPuertoCom::~TPuertoCom() { Cierra(); }

bool TPuertoCom::Abre(int baudios, int puerto, int baudios_configurados, const TConfigPuerto& configuracion) {
  Puerto_En_Uso = puerto;
  if (puerto == PUERTO_USB) return true;
  Baudios_Configurados = baudios_configurados;
  // An already open port keeps its speed, configuration and auxiliary ports; the new configuracion
  // is not applied.
  if (Esta_Abierto()) return true;
  try {
    if (!TRscombase::Abre(puerto, baudios, false)) return false;
    Pon_Timeout_Intervalo(::config ? ::config->Comm_Timeout_Chars2.Valor() : 100);
  } catch (const TXErrorRScom& e) {
    DString texto;
    e.Texto(texto);
    Lanza_ErrorPr(true, texto.Texto(), "");
  }
  Config = configuracion;
  // The stored copy does not keep the caller's owner pointer.
  Config.Propietario = nullptr;
  Ajustes.Datum = Config.Datum;
  Ajustes.Offset_Altitud = Config.Ajuste_Vertical;
  Ajustes.Corrige_Geoide = Config.Alturas_Elipsoidales;
  Aux_In.reset();
  Aux_Out.reset();
  if (Config.Puerto_Aux_Entrada >= 0) {
    auto aux = std::make_unique<TRscombase>();
    bool ok = false;
    try {
      ok = aux->Abre(Config.Puerto_Aux_Entrada, baudios, false);
    } catch (const TXErrorRScom&) {
    }
    // The auxiliary input is mandatory once configured, so failing to open it is an error. A
    // failed auxiliary output just leaves Aux_Out null.
    if (!ok) Lanza_ErrorPr(true, "Error opening auxiliar IN COM port", "");
    Aux_In = std::move(aux);
  }
  if (Config.Puerto_Aux_Salida >= 0) {
    auto aux = std::make_unique<TRscombase>();
    bool ok = false;
    try {
      ok = aux->Abre(Config.Puerto_Aux_Salida, baudios, false);
    } catch (const TXErrorRScom&) {
    }
    if (ok) Aux_Out = std::move(aux);
  }
  return true;
}

// Also runs from the destructor, where an escaping exception would end the program.
void TPuertoCom::Cierra() {
  try {
    TRscombase::Cierra();
  } catch (const TXErrorRScom&) {
    // a port that went away is closed all the same
  }
  Aux_In.reset();
  Aux_Out.reset();
  Garmin_USB.reset();
  Bulk_Pendiente = 0;
}

bool TPuertoCom::Cambia_Baudios(int baudios, bool lanza) {
  if (Puerto_En_Uso == PUERTO_USB) return true;
  // The index is read before closing, so the same port is reopened.
  const int indice = Esta_Abierto() ? Indice_Puerto() : Puerto_En_Uso;
  try {
    if (Esta_Abierto()) Purga(true);
  } catch (const TXErrorRScom&) {
  }
  try {
    TRscombase::Cierra();
  } catch (const TXErrorRScom&) {
  }
  if (baudios == 4800) std::this_thread::sleep_for(std::chrono::milliseconds(ESPERA_REABRE_4800_MS));
  return TRscombase::Abre(indice, baudios, lanza);
}
