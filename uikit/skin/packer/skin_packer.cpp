// Builds the skin package at build time: renders every picture the image list names from
// its SVG source and writes the package and its index.
//   kvskin_pack --pictures DIR [--pictures DIR2 ...] --image-list ImageRes.xml [--image-list List2.xml ...]
//               --out KarvoSkin.kvsk [--export ENTRY=FILE ...]
// One package serves every program of the suite, so it takes each program's image list and
// pictures folder. The entry "name.png" of an Image's Path (its first character dropped) is
// rendered from "name.svg" of the first folder that has it, at the SVG's own size.
// --export also writes an entry's PNG to a file, byte for byte the picture the package
// holds, for data that must show the same picture as the skin.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "karvo/text_codec.h"
#include "uikit/skin_package_writer.h"
#include "uikit/xml_document.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "kvskin_pack: %s\n", message.c_str());
    return 1;
}

bool RenderPicture(const QString& source, std::string* png, std::string* error) {
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        *error = "not a valid SVG: " + source.toStdString();
        return false;
    }
    const QSize size = renderer.defaultSize();
    if (size.isEmpty()) {
        *error = "SVG without a size: " + source.toStdString();
        return false;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
        *error = "cannot encode " + source.toStdString();
        return false;
    }
    png->assign(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// Into the file's folder, made when missing; the file is replaced whole.
bool WriteExport(const QString& path, const std::string& png) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(png.data(), qint64(png.size())) != qint64(png.size())) return false;
    return file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList pictureFolders;
    QStringList imageLists;
    QString out;
    std::map<std::string, QString> exports;   // entry -> file
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--pictures") pictureFolders << QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--image-list") imageLists << QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--out") out = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--export") {
            const std::string value = argv[i + 1];
            const size_t equals = value.find('=');
            if (equals == std::string::npos) return Fail("--export wants ENTRY=FILE: " + value);
            exports[value.substr(0, equals)] = QString::fromLocal8Bit(value.substr(equals + 1).c_str());
        }
        else return Fail("unknown option " + option);
    }
    if (pictureFolders.isEmpty() || imageLists.isEmpty() || out.isEmpty()) {
        return Fail("usage: kvskin_pack --pictures DIR --image-list ImageRes.xml ... --out KarvoSkin.kvsk");
    }
    std::vector<uikit::XmlElement> images;
    std::vector<uikit::XmlDocument> lists;
    for (const QString& imageList : imageLists) {
        lists.push_back(uikit::XmlDocument::LoadFile(imageList.toStdWString()));
        if (!lists.back().IsLoaded()) return Fail("cannot read " + imageList.toStdString());
        for (const uikit::XmlElement& image : lists.back().ElementsNamed("Image")) images.push_back(image);
    }

    std::vector<SkinPackageEntry> entries;
    std::set<std::string> packed;
    for (const uikit::XmlElement& image : images) {
        const std::optional<std::wstring> path = image.Attribute("Path");
        if (!path || path->size() < 2) return Fail("an Image without a Path");
        const std::string entry = karvo::WideToUtf8(path->substr(1));
        if (!packed.insert(entry).second) continue;   // two names may share one picture
        const QString entryName = QString::fromStdString(entry);
        if (!entryName.endsWith(".png")) return Fail("entry is not a .png: " + entry);
        QString source = pictureFolders.front() + "/" + entryName.chopped(4) + ".svg";
        for (const QString& folder : pictureFolders) {
            if (!QFile::exists(folder + "/" + entryName.chopped(4) + ".svg")) continue;
            source = folder + "/" + entryName.chopped(4) + ".svg";
            break;
        }
        std::string png;
        std::string error;
        if (!RenderPicture(source, &png, &error)) return Fail(error);
        const auto exported = exports.find(entry);
        if (exported != exports.end()) {
            if (!WriteExport(exported->second, png)) return Fail("cannot write " + exported->second.toStdString());
            exports.erase(exported);
        }
        entries.push_back({entry, std::move(png)});
    }
    if (!exports.empty()) return Fail("no such entry to export: " + exports.begin()->first);
    std::string error;
    if (!WriteSkinPackage(out.toStdString(), entries, &error)) return Fail(error);
    std::printf("kvskin_pack: %zu pictures into %s\n", entries.size(), out.toStdString().c_str());
    return 0;
}
