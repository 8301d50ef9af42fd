/*
 * Reads the score rows from a window's UI definition and paints them with their values and grade
 * pictures. ReadScoreTextDefs filters the definition's elements into rows, keeping their order,
 * and one overload also scales the rows to a client size. DrawScoreTexts then walks the first rows
 * of that list, so the order in the definition is also the order in which a caller can reveal
 * them. Label, value and grade picture all hang on the row's id, and ScoreTextStyle settles the
 * details in which callers differ.
 */
#include "singing/score_texts.h"

#include <algorithm>
#include <climits>
#include <string>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/graphics.h"
#include "kvgdi/string_format.h"
#include "singing/score_records.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/skin_names.h"
#include "uikit/ui_numbers.h"

namespace {

constexpr const wchar_t* kScoreTextElement = L"STRINGEX";
constexpr float kWindowValueGap = 15.0f;

// Keeps the low eight bits, so a component that parses as 300 becomes 44 and cannot spill into its
// neighbour when ParseColorText joins the four.
std::uint32_t LowByte(std::wstring_view number) { return static_cast<std::uint8_t>(uikit::ReadDecimal(number)); }

ScoreTextDef ReadRow(const UIElement& element) {
    ScoreTextDef row;
    row.label = element.Text(L"CONTENT");
    row.id = element.Number(L"id");
    row.left = element.Number(L"LEFT");
    row.top = element.Number(L"TOP");
    row.width = element.Number(L"WIDTH");
    row.height = element.Number(L"HEIGHT");
    row.fontSize = element.Number(L"FONT_SIZE");
    // A row without a COLOR is opaque black.
    row.color = element.Has(L"COLOR") ? ParseColorText(L',', element.Text(L"COLOR")) : 0xFF000000;
    row.fontFamily = element.Text(L"FONT_FAMILY");
    return row;
}

// The leading space is part of the drawn value. An id without a case here, the grade row's
// included, gives an empty string, which DrawScoreTexts takes as "label only".
std::wstring ValueText(const ScoreTextDef& row, const ScoreValues& scores) {
    switch (row.id) {
    case kScoreTextEmotion: return L" " + std::to_wstring(scores.emotion);
    case kScoreTextPitch: return L" " + std::to_wstring(scores.pitch);
    case kScoreTextBeat: return L" " + std::to_wstring(scores.beat);
    case kScoreTextTotal: return L" " + std::to_wstring(scores.total);
    default: return {};
    }
}

}  // namespace

// Packs the text as 0xAARRGGBB. With ',' as separator, "255,10,20,30" has separators at 3, 6 and 9
// and gives 0xFF0A141E. An empty first part, or no separator at all, means alpha 255. Each search
// starts from the previous hit, and npos is passed along so that a missing separator is not
// searched past.
std::uint32_t ParseColorText(wchar_t separator, std::wstring_view text) {
    const std::size_t first = text.find(separator);
    const std::size_t second = first == std::wstring_view::npos ? first : text.find(separator, first + 1);
    const std::size_t third = second == std::wstring_view::npos ? second : text.find(separator, second + 1);
    const std::uint32_t alpha = (first == std::wstring_view::npos || first == 0) ? 255 : LowByte(text.substr(0, first));
    const std::uint32_t red = second == std::wstring_view::npos ? 0 : LowByte(text.substr(first + 1, second - first - 1));
    const std::uint32_t green = third == std::wstring_view::npos ? 0 : LowByte(text.substr(second + 1, third - second - 1));
    const std::uint32_t blue = LowByte(third == std::wstring_view::npos ? text : text.substr(third + 1));
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Multiplies before dividing, in 64 bits, so the fraction is lost only once: 133 at client 500 and
// design 1000 is 66500 / 1000 = 66. The result is clamped before it is narrowed to int. The design
// size must not be zero.
int ScaleToClient(long long value, int client, int design) {
    const long long scaled = value * client / design;
    return static_cast<int>(std::clamp<long long>(scaled, INT_MIN, INT_MAX));
}

// Scales position and size by axis. The font size stays as written in the definition.
std::vector<ScoreTextDef> ReadScoreTextDefs(const UIDefinitionTable::Definition& elements, int clientWidth,
                                            int clientHeight) {
    std::vector<ScoreTextDef> rows = ReadScoreTextDefs(elements);
    for (ScoreTextDef& row : rows) {
        row.left = ScaleToClient(row.left, clientWidth, kScoreDesignWidth);
        row.top = ScaleToClient(row.top, clientHeight, kScoreDesignHeight);
        row.width = ScaleToClient(row.width, clientWidth, kScoreDesignWidth);
        row.height = ScaleToClient(row.height, clientHeight, kScoreDesignHeight);
    }
    return rows;
}

std::vector<ScoreTextDef> ReadScoreTextDefs(const UIDefinitionTable::Definition& elements) {
    std::vector<ScoreTextDef> rows;
    for (const UIElement& element : elements)
        if (element.tag == kScoreTextElement) rows.push_back(ReadRow(element));
    return rows;
}

GradePictures GradePictures::FromStore() {
    GradePictures grades;
    CImageResManager* store = CImageResManager::GetInstance();
    // The pictures stay the store's: this struct keeps plain pointers and frees nothing.
    grades.pictures[0] = store->GetImage(uikit::kPictureGradeSun);
    grades.pictures[1] = store->GetImage(uikit::kPictureGradeMoon);
    grades.pictures[2] = store->GetImage(uikit::kPictureGradeSun);
    // The first picture's size is used for every slot, so Draw stretches the others to it.
    if (grades.pictures[0] != nullptr) {
        grades.width = static_cast<int>(grades.pictures[0]->GetWidth());
        grades.height = static_cast<int>(grades.pictures[0]->GetHeight());
    }
    return grades;
}

void GradePictures::Draw(kvgdi::Graphics& graphics, int grade, int x, int y) const {
    // A picture the store could not supply is skipped, and the rest of the row still draws.
    auto draw = [&](kvgdi::Bitmap* picture, int at) {
        if (picture != nullptr) graphics.DrawImage(picture, at, y, width, height);
    };
    switch (grade) {
    case 1: draw(pictures[0], x); break;
    case 2: draw(pictures[1], x); break;
    case 3:
        draw(pictures[2], x);
        // The second picture starts exactly one picture width further right, so the two touch
        // without overlapping.
        draw(pictures[2], x + width);
        break;
    case 4: draw(pictures[2], x); break;
    default: break;
    }
}

void DrawScoreTexts(kvgdi::Graphics& graphics, const std::vector<ScoreTextDef>& rows, std::size_t shown,
                    const ScoreValues& scores, const GradePictures& grades, const ScoreTextStyle& style) {
    // The caller's count may run past the list, so it is cut to the number of rows.
    shown = std::min(shown, rows.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const ScoreTextDef& row = rows[i];
        const std::wstring value = ValueText(row, scores);
        if (row.id == kScoreTextGrade) {
            const int grade = ScoreToGrade(scores.total);
            grades.Draw(graphics, grade, row.left + kGradePictureOffset, row.top);
            // This leaves out the row's label as well. Grade 0, a total below 60, has no picture,
            // so with this style the row draws nothing.
            if (grade == 0 && style.hideUngradedLabel) continue;
        }
        // A row that names no family draws in the application's rather than not at all.
        const std::wstring& family = row.fontFamily.empty() ? uikit::GetApplicationFontName() : row.fontFamily;
        const kvgdi::Font font(family.c_str(), static_cast<float>(row.fontSize), kvgdi::FontStyleRegular,
                               kvgdi::UnitPixel);
        const kvgdi::SolidBrush labelBrush{kvgdi::Color(row.color)};
        const kvgdi::PointF at(static_cast<float>(row.left), static_cast<float>(row.top));
        graphics.DrawString(row.label.c_str(), static_cast<int>(row.label.size()), &font, at, &labelBrush);
        if (value.empty()) continue;
        // The value follows the label in one of two ways. Measured, a label at 100 that is 62 wide
        // puts it at 100 + 62 + 15 = 177. Otherwise each character counts as one font size, so
        // four characters at size 20 put it at 100 + 80 = 180.
        float valueX = 0;
        if (style.measureLabel) {
            kvgdi::RectF bounds;
            graphics.MeasureString(row.label.c_str(), static_cast<int>(row.label.size()), &font,
                                   kvgdi::RectF(at.X, at.Y, static_cast<float>(row.width), static_cast<float>(row.height)),
                                   &bounds);
            valueX = static_cast<float>(row.left) + bounds.Width + kWindowValueGap;
        } else {
            valueX = static_cast<float>(row.left) + static_cast<float>(row.label.size()) * static_cast<float>(row.fontSize);
        }
        const kvgdi::SolidBrush valueBrush{kvgdi::Color(style.valueColor)};
        graphics.DrawString(value.c_str(), static_cast<int>(value.size()), &font, kvgdi::PointF(valueX, at.Y), &valueBrush);
    }
}
