#pragma once
// E-mail through the desktop's mail program: one message with an optional
// sender, an optional recipient, a subject, a body and an optional attached
// file is handed to xdg-email, which opens the mail program's compose window
// for the user to complete and send.
//
// xdg-email cannot set the sender: the mail program's own account sends it.
// Its answer counts: 0 (the compose window took the message, or the user
// closed it) is success; it cannot tell a sent message from a dropped one.
#include <functional>

#include "Dstring.h"

// The sender behind Envia_Email_MAPI: sender, recipient (empty: the mail
// program asks), subject, body and attachment; false with a text.
using TEnviaEmail = std::function<bool(const char* remitente, const char* destinatario, const char* asunto,
                                       const char* texto, const char* adjunto, DString& error)>;

// Installs a sender (an empty one restores xdg-email).
void Pon_Envia_Email(TEnviaEmail envia);

// Each text may be null or empty. False with "Error: xdg-email not found"
// when the program is missing (every attempt looks again), or with its
// answer when it failed.
bool Envia_Email_MAPI(const char* remitente, const char* destinatario, const char* asunto, const char* texto,
                      const char* adjunto, DString& error);
