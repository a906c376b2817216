#pragma once
// The join-tracks dialog: the data of a second recording (another track, or
// a heart-rate file) merged into a track point by point by time, after the
// second recording's times are aligned: synchronised, at the start, at the
// end, or as they are.
#include <QDialog>

class QLabel;
class QPushButton;
class TVolGPS;

class TForm_Unir_Tracks : public QDialog {
 public:
  // Mode 1: the other recording is a track; 2: a heart-rate file.
  enum { Modo_Track = 1, Modo_Pulso = 2 };

  explicit TForm_Unir_Tracks(QWidget* padre = nullptr);

  // Sets the texts and shows the dialog modally; a, the track that receives
  // the data, is changed when a join runs; b never is.
  void Une_Tracks(TVolGPS& a, TVolGPS& b, int modo);
  // Sets the texts without showing the dialog.
  void Prepara(TVolGPS& a, TVolGPS& b, int modo);

  QLabel* LabelDescripcion;
  QPushButton* BotonUnirSincronizado;
  QPushButton* BotonUnirInicio;
  QPushButton* BotonUnirFinal;
  QPushButton* BotonUnirTalCual;
  QPushButton* BotCancel;

  void BotonUnirSincronizadoClick();
  void BotonUnirInicioClick();
  void BotonUnirFinalClick();
  void BotonUnirTalCualClick();

 private:
  // Merges a copy of B shifted by the alignment; the copy keeps B untouched
  // until the merge really runs, so a cancelled question leaves nothing moved.
  void Une(TVolGPS& b_alineada);
  // B shifted so that both flights start (or end) together, then merged.
  void Une_Alineado(bool al_final);
  // A copy of every point of the track.
  static void Copia_Completa(TVolGPS& origen, TVolGPS& copia);

  TVolGPS* a_ = nullptr;
  TVolGPS* b_ = nullptr;
  int modo_ = Modo_Track;
};
