#include "cut_wmv_video.h"

#include <algorithm>

#include "karvo/media/wmv_sample_copy.h"

HRESULT CutWmvVideo(const std::wstring& source, const std::wstring& destination, LONGLONG endTime) {
    karvo::media::WmvSampleReader reader;
    HRESULT hr = reader.Open(source);
    if (FAILED(hr)) return hr;
    karvo::media::WmvSampleWriter writer;
    hr = writer.Open(destination, reader);
    if (FAILED(hr)) return hr;

    karvo::media::WmvSample sample;
    HRESULT read = reader.ReadNext(&sample);
    REFERENCE_TIME offset = 0;
    // Each pass moves the offset by the source's length, at least one frame; a source
    // that somehow does not move it is still copied no more often than its frames fit.
    const REFERENCE_TIME frame = std::max<REFERENCE_TIME>(1, reader.FrameDuration());
    const LONGLONG passLimit = std::max<LONGLONG>(0, endTime) / frame + 2;
    if (read == S_OK && sample.time <= endTime) {
        for (LONGLONG pass = 0; pass < passLimit; ++pass) {
            REFERENCE_TIME lastTime = sample.time;
            REFERENCE_TIME lastDuration = sample.duration;
            while (read == S_OK && offset + sample.time <= endTime) {
                hr = writer.Write(sample, offset + sample.time);
                if (FAILED(hr)) return hr;
                read = reader.ReadNext(&sample);
                if (read == S_OK) {
                    lastTime = sample.time;
                    lastDuration = sample.duration;
                }
            }
            // The pass is over: at the source's end, at a read failure, or at a frame past
            // the end time.
            offset += lastTime;
            if (offset > endTime) break;
            offset += lastDuration;
            if (lastTime + lastDuration <= 0) break;
            reader.Rewind();
            read = reader.ReadNext(&sample);
            if (read != S_OK || offset + sample.time > endTime) break;
        }
    }
    return writer.End();
}
