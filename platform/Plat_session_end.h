#pragma once
// The end of the session without appeal (SIGTERM), as the message boxes see it:
// nobody is left to answer them.

namespace plat {

// The answer of a box left without a button pressed: its refusal (Cancel, else
// No; Abort of Abort/Retry/Ignore; OK of a lone OK), never a Yes that would act
// for the user.
int Refusal_Answer(unsigned flags);

// From then on boxes are no longer shown and answer their refusal (Message_Box,
// Plat_dialogs.h). Set by the termination handler for the program's life.
void Set_Session_Ending(bool ending = true);
bool Session_Ending();

}  // namespace plat
