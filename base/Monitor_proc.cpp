/*
 * Tracks the progress and cancellation of tasks as a chain of linked monitors. Percentages and
 * texts are gathered from the child upwards, Cancela travels down the chain, and Cancelado looks
 * up through the parents. Links and texts change under the one lock of Seccion_Monitores, while
 * position, total and flags are atomics that a task can update without it. Methods call each other
 * with the lock held, so it has to stay re-entrant.
 */
#include "Monitor_proc.h"

#include "Dstring.h"
#include "Thread_qor.h"

#include <cmath>

TCriticalSectionQOR& Seccion_Monitores() {
  // Never destroyed: monitors owned by static objects may still use it at exit.
  static TCriticalSectionQOR* seccion = new TCriticalSectionQOR;
  return *seccion;
}

TMonitorProc::TMonitorProc() { Reinicia(); }

TMonitorProc::~TMonitorProc() {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  // A child that outlives its parent must not write into it later.
  if (TMonitorProc* hijo = hijo_.exchange(nullptr)) hijo->Desenlaza_Padre();
  Desenlaza_Padre();
  validez_.store(0);
}

void TMonitorProc::Desenlaza_Padre() {
  TMonitorProc* padre = padre_.exchange(nullptr);
  if (padre) {
    TMonitorProc* yo = this;
    // Clears the parent's link only if it still points here, so a newer child that took the place
    // keeps it.
    padre->hijo_.compare_exchange_strong(yo, nullptr);
  }
}

void TMonitorProc::Enlaza(TMonitorProc* padre, int32_t parte) {
  padre_.store(padre);
  parte_ = parte;
  if (padre) {
    // A sub-task begun under a cancelled parent starts out cancelled.
    Flag_Cancelado.store(padre->Flag_Cancelado.load());
    padre->hijo_.store(this);
  }
}

TMonitorProcHijo* TMonitorProc::Hijo() const { return static_cast<TMonitorProcHijo*>(hijo_.load()); }

void TMonitorProc::Cancela() {
  // Set before waiting for the lock, so a polling task sees the cancellation even while another
  // thread holds it.
  Flag_Cancelado.store(true);
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  if (func_cancela_) func_cancela_(dato_cancela_);
  if (TMonitorProc* hijo = hijo_.load()) hijo->Cancela();
}

void TMonitorProc::Reinicia() {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  Posicion.store(-1);
  Total.store(10);
  texto_.clear();
  Flag_Cancelado.store(false);
  Terminado.store(false);
  if (TMonitorProc* hijo = hijo_.exchange(nullptr)) hijo->Desenlaza_Padre();
  Desenlaza_Padre();
}

double TMonitorProc::Porcentaje() {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  try {
    const int32_t total = Total.load();
    if (total <= 0) return 0.0;
    double parte_hijo = 0.0;
    if (TMonitorProc* hijo = hijo_.load()) {
      // With position 3, total 10 and a child at 50% of a share of 2, the result is (3 + 1) / 10,
      // or 40%.
      double c = hijo->Porcentaje();
      if (!(c >= 0.0)) c = 0.0;  // negative or not a number
      parte_hijo = c * 0.01 * hijo->Parte();
    }
    double r = (Posicion.load() + parte_hijo) / total;
    // The position -1 of a monitor not yet started would give -10% of a total of 10; it shows as
    // 0.
    if (!(r >= 0.0)) r = 0.0;
    return r * 100.0;
  } catch (...) {
    return 0.0;
  }
}

void TMonitorProc::Inicia(int32_t n) {
  Total.store(n);
  Posicion.store(0);
  // This also clears a flag copied from the parent, but Cancelado still finds the parent's own.
  Flag_Cancelado.store(false);
}

void TMonitorProc::Avanza(int32_t n) { Posicion.fetch_add(n); }

bool TMonitorProc::Cancelado() {
  // Each parent asked below refreshes itself as well, so a child of a TMonitorProcEvent notices
  // the outside stop flag.
  Refresca();
  if (Flag_Cancelado.load()) return true;
  TMonitorProc* padre = padre_.load();
  return padre && padre->Cancelado();
}

DString TMonitorProc::Texto() {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  if (TMonitorProc* hijo = hijo_.load()) {
    DString t = hijo->Texto();
    // A child without text lets this monitor's own text show.
    if (t.Longitud() > 0) return t;
  }
  std::string r = texto_;
  if (!texto_detalle_.empty()) r += "  " + texto_detalle_;
  DString t;
  t.Asigna_Texto(r.c_str());
  return t;
}

void TMonitorProc::Pon_Texto(const char* texto) {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  texto_ = texto ? texto : "";
}

void TMonitorProc::Pon_Texto_Detalle(const char* texto) {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  texto_detalle_ = texto ? texto : "";
}

std::string TMonitorProc::Texto_Propio() const {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  return texto_;
}

std::string TMonitorProc::Texto_Detalle() const {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  return texto_detalle_;
}

void TMonitorProc::Pon_Cancelacion(TFuncCancela func, void* dato) {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  // Function and argument change together under the lock, so Cancela never pairs one with the
  // other's old value.
  func_cancela_ = func;
  dato_cancela_ = dato;
}

TMonitorProcHijo::TMonitorProcHijo(TMonitorProc* padre, int32_t parte) {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  Enlaza(padre, parte);
}

TMonitorProcHijo::~TMonitorProcHijo() {
  TCriticalSectionQOREntra lock(&Seccion_Monitores(), true);
  if (TMonitorProc* padre = Padre()) {
    // The whole share is added however far the child got. The link goes under the same lock, so
    // Porcentaje cannot count the share twice.
    padre->Posicion.fetch_add(Parte());
    // A cancellation raised in the child reaches the parent; one already set
    // on the parent stays.
    if (Flag_Cancelado.load()) padre->Flag_Cancelado.store(true);
    Desenlaza_Padre();
  }
}

void TMonitorProcEvent::Refresca() {
  // Only ever sets the flag: lowering the outside one does not undo a cancellation. A null pointer
  // means no outside source.
  if (flag_parar_ && flag_parar_->load()) Flag_Cancelado.store(true);
}
