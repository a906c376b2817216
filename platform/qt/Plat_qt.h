#pragma once
// Binds the platform layer to Qt: posted messages are delivered on the main
// thread by the Qt event loop, and message boxes, file dialogs, text questions
// and the busy cursor are Qt's. The waiting window of slow processes is the
// program's own form (installed with the slow-process runner), not this layer's.
#include <functional>
#include <map>
#include <string>

#include "Plat_dialogs.h"

class QApplication;
class QFileDialog;
class QWidget;

namespace plat {

// Call once on the main thread after the QApplication exists.
void Install_Qt_Platform(QApplication& app);

// The window that dialogs are shown over (nullptr: none).
void Set_Dialog_Parent(QWidget* parent);
QWidget* Dialog_Parent();

// The texts of the message boxes' buttons by their answer (IDOK, IDYES ...),
// in the program's language; an answer without one keeps Qt's own text.
void Set_Box_Button_Texts(std::map<int, std::string> texts);

// The dialogs the installed handler shows, on the main thread.
bool Qt_File_Dialog(QWidget* parent, const File_Dialog_Request& request, File_Dialog_Result& result);
// The same dialog set up for a request, and its answer once accepted (for
// dialogs that add to Qt's non-native one).
void Qt_Prepara_File_Dialog(QFileDialog& dialogo, const File_Dialog_Request& request);
bool Qt_Resultado_File_Dialog(const QFileDialog& dialogo, File_Dialog_Result& result);
// The program's own text question, which Qt_Input_Query asks through once
// installed (on the main thread; an empty one restores Qt's input dialog).
using Text_Question = std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)>;
void Set_Text_Question(Text_Question question);
bool Qt_Input_Query(QWidget* parent, const std::string& caption, const std::string& prompt,
                    std::string& value);

}  // namespace plat
