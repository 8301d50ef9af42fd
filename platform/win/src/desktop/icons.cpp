/*
 * Keeps decoded images in a locked table and hands out their keys as icon handles. Both loaders
 * end in Keep, ImageOfIcon reads the table, and DestroyIcon removes the entry.
 */
#include "desktop/icons.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_iconLock;
std::unordered_map<uintptr_t, QImage> g_icons;   // guarded by g_iconLock
uintptr_t g_nextIcon = 0x30000;                  // guarded by g_iconLock

HICON Keep(const QImage& image) {
    // An image that could not be read or decoded gets a null handle and uses up no key.
    if (image.isNull()) return nullptr;
    std::lock_guard<std::mutex> lock(g_iconLock);
    const uintptr_t key = g_nextIcon++;
    g_icons[key] = image;
    return reinterpret_cast<HICON>(key);
}

}  // namespace

namespace kvwin {

HICON LoadIconFile(const wchar_t* path) {
    if (!path) return nullptr;
    return Keep(QImage(QString::fromWCharArray(path)));
}

HICON LoadIconData(const void* bytes, size_t size) {
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return nullptr;
    // fromRawData does not copy, so the bytes must stay valid until this call returns; the decoded
    // image no longer needs them.
    return Keep(QImage::fromData(QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size))));
}

namespace detail {

QImage ImageOfIcon(HICON icon) {
    std::lock_guard<std::mutex> lock(g_iconLock);
    auto it = g_icons.find(reinterpret_cast<uintptr_t>(icon));
    // The returned QImage shares its pixels by reference count, so it outlives a later
    // DestroyIcon.
    return it == g_icons.end() ? QImage() : it->second;
}

}  // namespace detail

}  // namespace kvwin

BOOL DestroyIcon(HICON icon) {
    std::lock_guard<std::mutex> lock(g_iconLock);
    return g_icons.erase(reinterpret_cast<uintptr_t>(icon)) ? TRUE : FALSE;
}
