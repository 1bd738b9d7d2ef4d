// Build step: draws the program's SVG icon as PNG pictures of the given sizes, so that the
// window can take its icon from them at start without loading Qt's SVG engine.
//
//   render_icon SVG_FILE OUT_FOLDER SIZE...   writes OUT_FOLDER/tavisto-SIZE.png for each size
//
// Exit status 1, with the reason on standard error, when the SVG cannot be drawn (Qt's SVG
// plugin missing, or no picture in the file) or a picture cannot be written.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: render_icon SVG_FILE OUT_FOLDER SIZE...\n");
    return 1;
  }
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  const QString svgFile = QString::fromLocal8Bit(argv[1]);
  const QDir folder(QString::fromLocal8Bit(argv[2]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "render_icon: cannot make the folder %s\n", argv[2]);
    return 1;
  }
  const QIcon icon(svgFile);
  for (int i = 3; i < argc; ++i) {
    bool isNumber = false;
    const int size = QString::fromLatin1(argv[i]).toInt(&isNumber);
    if (!isNumber || size <= 0) {
      std::fprintf(stderr, "render_icon: not a size: %s\n", argv[i]);
      return 1;
    }
    const QImage picture = icon.pixmap(size, size).toImage();
    if (picture.isNull() || picture.size() != QSize(size, size)) {
      std::fprintf(stderr, "render_icon: cannot draw %s at %d pixels (is Qt's SVG plugin installed?)\n", argv[1], size);
      return 1;
    }
    const QString out = folder.filePath(QStringLiteral("tavisto-%1.png").arg(size));
    if (!picture.save(out, "PNG")) {
      std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(out));
      return 1;
    }
  }
  return 0;
}
