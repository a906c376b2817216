#pragma once
// The about box: the edition's picture with the version, the release date,
// the maker, the product's web address, the contact address and, for users
// of language 5, the distributor's page. Borderless and dragged by its
// picture; where the desktop composites, the picture shows with its own
// translucency (the "Blend" button switches it), unless "noblend.dat" lies in
// the program folder.
#include <QDialog>

#include <memory>

class QImage;
class QLabel;
class QPushButton;
class TLayeredQORWin;

class TForm_YoAbout : public QDialog {
 public:
  static constexpr const char* Web_Producto = "https://senderix.example.org";
  static constexpr const char* Email_Contacto = "contact@senderix.example.org";
  static constexpr const char* Web_Distribuidor = "https://senderix.example.org/jp";

  explicit TForm_YoAbout(QWidget* owner);
  ~TForm_YoAbout() override;

  // The texts, the picture and the layered display; on every activation.
  void FormActivate();
  void ButtonBlendClick();
  // The drag answer: true over the picture (not over a label or button).
  bool Arrastra_En(const QPoint& p) const;
  bool Blend_Activo() const;
  // The picture as read, null when it could not be.
  const QImage* Imagen() const;

  QLabel* ImageFondoSenderix;
  QLabel* LabelVersion;
  QLabel* LabelFecha;
  QLabel* Label_Yo;
  QLabel* Label_WEB;
  QLabel* LabelEmail;
  QLabel* Label_WEB_JP;
  QLabel* LabelError;
  QPushButton* BotOk;
  QPushButton* ButtonBlend;

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  std::unique_ptr<QImage> imagen_;
  std::unique_ptr<TLayeredQORWin> capa_;
  QPoint arrastre_;
  bool arrastrando_ = false;
};
