#pragma once
// The calls of the friends service that the friends wizard makes, as an
// interface: the tracking-server protocol of the device links implements it,
// and the device links install the program's object, so that the wizard does
// not depend on them. Each call blocks until its request has ended and gives
// false with a text for the user.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Dstring.h"

class TServicioAmigos {
 public:
  virtual ~TServicioAmigos() = default;
  // The service answers (its status page and the tracking host).
  virtual bool Comprueba_Servicio(DString& error) = 0;
  // Friends login: the device id, stored in [GPRS] GPRS_User_Name.
  virtual bool Login_Amigos(DString& error, uint32_t& id) = 0;
  virtual bool Agrega_Amigo(const char* amigo, DString& error) = 0;
  virtual bool Borra_Amigo(const char* amigo, DString& error) = 0;
  // The friends' nicks, in the service's order.
  virtual bool Lista_Amigos(std::vector<std::string>& nicks, DString& error) = 0;
};

// How the program's friends service is found (null: there is none).
using TBuscaServicioAmigos = std::function<TServicioAmigos*()>;
void Pon_Servicio_Amigos(TBuscaServicioAmigos busca);
TServicioAmigos* Servicio_Amigos();
