// The reverb of the room modes, in the manner of the classic public-domain design: eight
// damped feedback combs in parallel, then four all-passes in series, mono. Fixed storage,
// no allocation.
#pragma once

#include "mic/room_presets.h"

namespace karvona {

class Reverb {
public:
    Reverb();
    void Configure(const ReverbParams& params);
    // Adds the reverb to `mono` in place.
    void Process(float* mono, int frames);
    void Reset();
    bool Active() const { return m_wet > 0.0f; }

private:
    static constexpr int kCombCount = 8;
    static constexpr int kAllPassCount = 4;
    static constexpr int kLongestComb = 1617;
    static constexpr int kLongestAllPass = 556;

    struct Comb {
        float line[kLongestComb] = {};
        int length = 0;
        int at = 0;
        float damped = 0.0f;
    };
    struct AllPass {
        float line[kLongestAllPass] = {};
        int length = 0;
        int at = 0;
    };

    Comb m_combs[kCombCount];
    AllPass m_allPasses[kAllPassCount];
    float m_feedback = 0.0f;
    float m_damp = 0.0f;
    float m_wet = 0.0f;
};

}  // namespace karvona
