#pragma once
// Binds the platform layer to Qt: posted messages are delivered on the main
// thread by the Qt event loop, and message boxes, the busy cursor and the waiting
// window are Qt dialogs.
class QApplication;
class QWidget;

namespace plat {

// Call once on the main thread after the QApplication exists.
void Install_Qt_Platform(QApplication& app);

// The window that dialogs are shown over (nullptr: none).
void Set_Dialog_Parent(QWidget* parent);

}  // namespace plat
