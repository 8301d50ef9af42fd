// The four settings objects a graph manager is made under, owned together: the background
// video player and the media preview each keep one set for their graphs.
#pragma once

#include <memory>

#include "karvo/media/graph_host.h"

struct GraphSettings {
    // Makes the objects in their order and enters each under its type name.
    GraphSettings();
    GraphSettings(const GraphSettings&) = delete;
    GraphSettings& operator=(const GraphSettings&) = delete;

    std::unique_ptr<CRenderSets> render = std::make_unique<CRenderSets>();
    std::unique_ptr<CSubPicSets> subPictures = std::make_unique<CSubPicSets>();
    std::unique_ptr<CAudioSets> audio = std::make_unique<CAudioSets>();
    std::unique_ptr<CFilterSets> filters = std::make_unique<CFilterSets>();
    SetsMap map;
};
