// Build tool: renders an SVG picture to a PNG (or, by the name, a JPEG) of its own size, or
// of the size given (render_svg IN.svg OUT.png|OUT.jpg [WIDTH HEIGHT]). Pictures are kept
// as text in the repository.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: render_svg IN.svg OUT.png|OUT.jpg [WIDTH HEIGHT]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");   // text needs the font database, not a display
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render_svg: %s is not a readable SVG picture\n", argv[1]);
        return 1;
    }
    QSize size = argc == 5 ? QSize(std::atoi(argv[3]), std::atoi(argv[4])) : renderer.defaultSize();
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 4096 || size.height() > 4096) {
        std::fprintf(stderr, "render_svg: size out of range\n");
        return 1;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter);
    painter.end();
    const QString out = QString::fromLocal8Bit(argv[2]);
    const bool jpeg = out.endsWith(".jpg", Qt::CaseInsensitive) || out.endsWith(".jpeg", Qt::CaseInsensitive);
    // A JPEG has no alpha: what is transparent becomes black.
    if (jpeg) image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(out, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "render_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
