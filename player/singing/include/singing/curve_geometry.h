// Where the pitch curve puts a sample: its layouts (live over the main dialog, result and
// panel from the main dialog's size), the octave folding of sung notes and the scales.
// Notes and volumes come from the engine or from a file, so every step is done in 64
// bits or floating point.
#pragma once

// The drawing area's layout; all values truncated to whole pixels.
struct CurveLayout {
    int width = 0;
    int height = 0;
    int xStart = 0;
    int pitchBaseline = 0;
    int volumeBaseline = 0;
    int pitchBandHeight = 0;
    int volumeBandHeight = 0;
    int columnWidth = 10;       // live mode: the pen's step per sample
    int xRange = 0;
    int columnsPerView = 50;
    int legendFontSize = 20;
    int legendX = 40;
};

// The layout a window of cx x cy makes for itself.
CurveLayout LayoutForWindow(int cx, int cy);
// The result layout over the main dialog's client width W and height H; the width and
// height become W and H only when the result background exists.
CurveLayout LayoutForResult(CurveLayout layout, int mainWidth, int mainHeight, bool hasBackground);

// The sung note moved towards the melody note by whole octaves until it lies within 6
// semitones of it (6 above stays, 7 below goes up); a sung note of 0 is no voice and stays.
long long FoldSungNote(long long sung, long long melody);

// Band height over the note range; equal notes count as a range of 1.
double PitchScale(int bandHeight, long long highest, long long lowest);
// Band height over the largest melody volume; 0 when that is 0 or less.
double MelodyVolumeScale(int bandHeight, long long largest);
// Band height over the largest sung volume, never less than 500.
double SungVolumeScale(int bandHeight, long long largest);

// y of a note and of a volume.
double NoteY(const CurveLayout& layout, long long note, long long lowest, double pitchScale);
double VolumeY(const CurveLayout& layout, long long volume, double volumeScale);
