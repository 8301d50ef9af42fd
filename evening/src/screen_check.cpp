/*
 * Each check clips the asked area to the picture, walks the pixels that are left and compares a
 * count of them with a share; an empty string means the check holds. The shares are of the clipped
 * part, so an area half off the screen is judged by its visible half alone, while the reason still
 * names the area as it was asked for. The checks keep no state between calls, so they can run in
 * any order.
 */
#include "screen_check.h"

#include <cstdlib>
#include <sstream>
#include <unordered_map>

namespace evening {
namespace {

std::string Where(const QRect& area) {
    std::ostringstream text;
    text << "(" << area.x() << ", " << area.y() << ", " << area.width() << " x " << area.height() << ")";
    return text.str();
}

}  // namespace

std::string NotBlank(const QImage& screen, const QRect& area, int colours, double maxShare) {
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty()) return "the area " + Where(area) + " is off the screen";
    std::unordered_map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The mask drops the alpha byte, so pixels that differ only in alpha count as one colour.
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[screen.pixel(x, y) & 0xFFFFFF];
    }
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    // The area is not empty here, so the divisor is at least 1. With 950 of 1000 pixels in one
    // colour the share is 0.95, which is over the default 0.9: blank, however many colours the
    // rest has.
    const double share = double(most) / double(inside.width() * inside.height());
    if (int(counts.size()) >= colours && share <= maxShare) return {};
    std::ostringstream reason;
    reason << "the area " << Where(area) << " is blank: " << counts.size() << " colours, one of them on "
           << int(share * 100) << "% of it";
    return reason.str();
}

std::string Shows(const QImage& screen, const QRect& area, QColor colour, double share, int tolerance) {
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty()) return "the area " + Where(area) + " is off the screen";
    int near = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen = screen.pixelColor(x, y);
            // All three channels must be near at once: with a tolerance of 40, a red of 200 takes
            // 160 to 240.
            if (std::abs(seen.red() - colour.red()) <= tolerance && std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance)
                ++near;
        }
    }
    const double seenShare = double(near) / double(inside.width() * inside.height());
    if (seenShare >= share) return {};
    std::ostringstream reason;
    // Both percentages are cut, not rounded: 0.899 is told as 89%.
    reason << "the area " << Where(area) << " shows " << colour.name().toStdString() << " on " << int(seenShare * 100)
           << "% of it, not " << int(share * 100) << "%";
    return reason.str();
}

std::string WearsHue(const QImage& screen, const QRect& area, QColor colour, double share) {
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty()) return "the area " + Where(area) + " is off the screen";
    const int hue = colour.hsvHue();
    int near = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen = screen.pixelColor(x, y);
            const int apart = std::abs(seen.hsvHue() - hue);
            // Hue is a circle: 355 and 5 are 350 apart one way but 10 the other, so they match. A
            // grey pixel has the hue -1 in Qt and must be refused by itself, or it would pass as
            // close to red.
            if (seen.hsvHue() >= 0 && std::min(apart, 360 - apart) <= 15 && seen.hsvSaturation() >= 90 && seen.value() >= 80) ++near;
        }
    }
    const double seenShare = double(near) / double(inside.width() * inside.height());
    if (seenShare >= share) return {};
    std::ostringstream reason;
    reason << "the area " << Where(area) << " wears the hue of " << colour.name().toStdString() << " on "
           << int(seenShare * 100) << "% of it, not " << int(share * 100) << "%";
    return reason.str();
}

}  // namespace evening
