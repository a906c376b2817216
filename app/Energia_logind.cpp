/*
 * Listens on the D-Bus system bus for the sleep signal and passes it on as window events, and
 * holds or drops the lock that blocks a suspend. The lock is a file descriptor, and owning it is
 * what keeps the block in place. Without a bound signal no lock is asked for.
 */
#include "Energia_logind.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

constexpr const char* kServicio = "org.freedesktop.login1";
constexpr const char* kRuta = "/org/freedesktop/login1";
constexpr const char* kInterfaz = "org.freedesktop.login1.Manager";

}  // namespace

TEnergiaLogind::TEnergiaLogind(std::function<int(int)> evento, QObject* parent)
    : QObject(parent), evento_(std::move(evento)) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  enlazado_ = bus.connect(kServicio, kRuta, kInterfaz, "PrepareForSleep", this,
                          SLOT(Preparando_Suspension(bool)));
}

void TEnergiaLogind::Preparando_Suspension(bool empieza) {
  if (evento_) evento_(empieza ? 4 : 7);
}

void TEnergiaLogind::Inhibe(bool si) {
  if (!si) {
    // Assigning an empty descriptor closes the held one, and logind lifts the block when it
    // closes.
    inhibidor_ = QDBusUnixFileDescriptor();
    return;
  }
  // A repeated true keeps the lock already held.
  if (!enlazado_ || inhibidor_.isValid()) return;
  QDBusInterface logind(kServicio, kRuta, kInterfaz, QDBusConnection::systemBus());
  QDBusReply<QDBusUnixFileDescriptor> r =
      logind.call("Inhibit", "sleep", "Senderix", "A live link must keep running", "block");
  // On refusal the member stays empty, so Inhibiendo answers false and a later call asks again.
  if (r.isValid()) inhibidor_ = r.value();
}

bool Termina_Sesion_Logind() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  // "auto": the session of the calling process.
  QDBusInterface sesion(kServicio, "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", bus);
  if (!sesion.isValid()) return false;
  const QDBusMessage r = sesion.call("Terminate");
  return r.type() != QDBusMessage::ErrorMessage;
}
