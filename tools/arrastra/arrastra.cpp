// A drag source for the start-up checks: another program, as a file manager
// would be, from which files are dragged onto the program's windows.
//
//   arrastra file...
//
// Shows a small window "arrastra" at the top left of the screen; a left press
// in it starts a drag of the files (as file URLs, copy), and when the drag
// ends it prints "dropped" or "refused". It stays until it is ended: the
// program that took the drop reads the files' names from it afterwards.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class TOrigen : public QLabel {
 public:
  explicit TOrigen(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle("arrastra");
    setText(QString("%1 files").arg(urls_.size()));
    setAlignment(Qt::AlignCenter);
    setStyleSheet("background: #ffcc00; font-size: 18px;");
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* datos = new QMimeData;
    datos->setUrls(urls_);
    auto* arrastre = new QDrag(this);
    arrastre->setMimeData(datos);
    const Qt::DropAction hecho = arrastre->exec(Qt::CopyAction);
    std::printf("%s\n", hecho == Qt::IgnoreAction ? "refused" : "dropped");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QFileInfo(argv[i]).absoluteFilePath()));
  if (urls.isEmpty()) {
    std::fprintf(stderr, "usage: arrastra file...\n");
    return 2;
  }
  TOrigen origen(urls);
  origen.setGeometry(0, 0, 160, 100);
  origen.show();
  return app.exec();
}
