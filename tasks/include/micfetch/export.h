// Marks what libMicFetch.so exports; everything else in the library stays hidden.
#pragma once

#define MICFETCH_API __attribute__((visibility("default")))
