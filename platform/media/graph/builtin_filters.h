// Makers of the built-in filters, each with one reference (null when memory ran out).
#pragma once

#include "karvo/media/interfaces.h"

namespace karvo::media {

IBaseFilter* CreateColourConverter();
IBaseFilter* CreateSmartTee();

}  // namespace karvo::media
