// The score text rows of the score window and the score panel: one row per STRINGEX
// element of the window "CScoreWnd", a label and the value it stands for (a score or the
// grade pictures), and how both windows draw them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/ui_definition.h"

namespace kvgdi {
class Bitmap;
class Graphics;
}  // namespace kvgdi

// What a row's id shows after its label.
enum ScoreTextId { kScoreTextEmotion = 1, kScoreTextPitch = 2, kScoreTextBeat = 3, kScoreTextTotal = 4, kScoreTextGrade = 5 };

struct ScoreTextDef {
    std::wstring label;       // CONTENT
    int id = 0;               // id; any other value draws the label alone
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int fontSize = 0;         // pixels
    std::uint32_t color = 0xFF000000;   // ARGB
    std::wstring fontFamily;
};

// Four decimal numbers A, R, G and B between separators as 0xAARRGGBB, each cut to its low
// byte: A is 255 when the first separator is missing or first; R and G are 0 when empty or
// unclosed; B is the rest after the third separator, else the whole text.
std::uint32_t ParseColorText(wchar_t separator, std::wstring_view text);

// The rows of the window's elements, in order. With a client size the coordinates are
// design pixels of a 1280 x 800 layout scaled to it (the score window); without, they
// are taken as written (the panel).
std::vector<ScoreTextDef> ReadScoreTextDefs(const UIDefinitionTable::Definition& elements, int clientWidth,
                                            int clientHeight);
std::vector<ScoreTextDef> ReadScoreTextDefs(const UIDefinitionTable::Definition& elements);

// The design size the score window and the pitch curve lay themselves out from.
inline constexpr int kScoreDesignWidth = 1280;
inline constexpr int kScoreDesignHeight = 800;
// value x client / design in 64 bits, truncated and held to the int range.
int ScaleToClient(long long value, int client, int design);

struct ScoreValues {
    int emotion = 0;
    int pitch = 0;
    int beat = 0;
    int total = 0;
};

// The three grade pictures ("grading\sun", "grading\moon", "grading\sun") and the size of
// the first, which every one is drawn at (0 x 0 without it).
struct GradePictures {
    kvgdi::Bitmap* pictures[3] = {nullptr, nullptr, nullptr};
    int width = 0;
    int height = 0;

    static GradePictures FromStore();
    // At (x, y) for the grade: 1 the first picture, 2 the second, 3 the third twice side by
    // side, 4 the third once, anything else nothing.
    void Draw(kvgdi::Graphics& graphics, int grade, int x, int y) const;
};

// How the two windows differ in drawing the same rows.
struct ScoreTextStyle {
    // The window puts the value 15 pixels after the measured label; the panel one font
    // size per label character after the label's left edge.
    bool measureLabel = true;
    std::uint32_t valueColor = 0xFEFFFF00;
    // The panel draws nothing of a grade row whose total earns no grade.
    bool hideUngradedLabel = false;
};
inline constexpr ScoreTextStyle kScoreWindowTextStyle{true, 0xFEFFFF00, false};
inline constexpr ScoreTextStyle kScorePanelTextStyle{false, 0xFFFFFF00, true};

// The grade pictures' place on a grade row, from the row's left.
inline constexpr int kGradePictureOffset = 160;

// Draws the first `shown` rows (at most every row).
void DrawScoreTexts(kvgdi::Graphics& graphics, const std::vector<ScoreTextDef>& rows, std::size_t shown,
                    const ScoreValues& scores, const GradePictures& grades, const ScoreTextStyle& style);
